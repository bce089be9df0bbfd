#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

class CtFormatSettings;
class CtRegistry;
class tDisplayStyle;

/// The display-style dialog: the angle format, the scale format, the
/// coordinate order (not offered for a geographic coordinate system), the
/// text of an empty value and the first letter of waypoint file names;
/// saved on OK.
///
/// Made, it loads the style again from the registry through its setters, so
/// that a change another program of the suite made reaches the views even
/// when the dialog is cancelled. OK sets each value through its setter (only
/// real changes notify), gives the empty-value text to the display symbols as
/// their symbol of kind 0, then saves. User-interface thread.
class CDisplayStyleDialog : public plat::ui::Dialog
{
public:
    CDisplayStyleDialog(tDisplayStyle& style,
                        CtRegistry& registry,
                        bool geographic,
                        CtFormatSettings& symbols,
                        QWidget* parent = nullptr);
    ~CDisplayStyleDialog() override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(plat::ui::DataExchange& dx) override;

private:
    void TakeValues(const tDisplayStyle& style);
    void OnDefaults();

    tDisplayStyle& m_style;
    CtRegistry& m_registry;
    bool m_geographic;
    CtFormatSettings& m_symbols;

    int m_angleFormat = 0;
    int m_scaleFormat = 0;
    int m_order = 0;  // 1: swapped
    QString m_nullString;
    qintptr m_letter = 'W';
};
