#pragma once

#include "comui/time/Date.h"
#include "comui/time/TimeSpan.h"

#include <QString>

class CtAngleField;
class CtDistanceField;
class CtTimeSpanField;
class CtValueField;
class tScaleField;
class tScaleValue;

namespace plat::ui {
class DataExchange;
}

// Exchange of formatted values between edit controls and variables. Each
// helper reads and writes the text through a value field: the one passed,
// or a default one from the display formats (tDefaultFields) made for the
// call. Filling gives the field the variable and sets the control's text
// when it differs (edits take at most 127 characters). Saving reads the text
// and lets the field parse it; text that does not parse shows the helper's
// message (the framework's box, exclamation icon) and fails the exchange,
// so the focus goes back to the control and the dialog stays open.
//
// Helpers that answer a bool answer, while saving, whether the typed text
// differs from the text of the old value (another written form of the same
// value counts as a change); false while filling.

/// A double; the message is formatted with the typed text as insert %1.
/// Default field: the angle field. The variable takes the field's value.
bool DDX_FormattedDouble(plat::ui::DataExchange& dx,
                         int id,
                         double& value,
                         int messageId,
                         CtAngleField* field = nullptr);

/// A time span; message as DDX_FormattedDouble. Default: the span field.
void DDX_FormattedTime(plat::ui::DataExchange& dx,
                       int id,
                       CtTimeSpan& value,
                       int messageId,
                       CtTimeSpanField* field = nullptr);

/// A length in metres shown in a unit; the message is a printf-style format
/// whose one %s is the typed text (%% is a percent sign; nothing else is
/// read).
bool DDX_UnitValue(plat::ui::DataExchange& dx, int id, double& value, int messageId, int unitCode);

/// A span written as a duration; the message id alone is shown.
void DDX_Duration(plat::ui::DataExchange& dx, int id, CtTimeSpan& value, int messageId);

/// A date; the message id alone is shown.
void DDX_Date(plat::ui::DataExchange& dx, int id, CtDate& value, int messageId);

/// A map scale; the message id alone is shown. Default: the scale field.
bool DDX_ScaleValue(plat::ui::DataExchange& dx,
                    int id,
                    tScaleValue& value,
                    int messageId,
                    tScaleField* field = nullptr);

// Range validators: checked only while saving. A value outside [minimum,
// maximum] (bounds pass), or an unset one when unset is not allowed, shows
// message 6813 with both bounds written by the field, as an error box
// without an owner, and fails the exchange at the control.

void DDV_DoubleRange(plat::ui::DataExchange& dx,
                     int id,
                     double value,
                     double minimum,
                     double maximum,
                     CtAngleField* field = nullptr,
                     bool unsetAllowed = false);

/// Bounds in metres; a given field is set to the unit code.
void DDV_UnitValueRange(plat::ui::DataExchange& dx,
                        int id,
                        double value,
                        double minimum,
                        double maximum,
                        int unitCode,
                        CtDistanceField* field = nullptr,
                        bool unsetAllowed = false);

void DDV_TimeRange(plat::ui::DataExchange& dx,
                   int id,
                   const CtTimeSpan& value,
                   const CtTimeSpan& minimum,
                   const CtTimeSpan& maximum,
                   CtTimeSpanField* field = nullptr,
                   bool unsetAllowed = false);

/// The printf-style message form: the first %s becomes the text, %% a
/// percent sign; any other character, a lone % included, is copied.
[[nodiscard]] QString FormatPrintfMessage(const QString& pattern, const QString& text);
