#pragma once

#include "comui/fields/AreaField.h"
#include "core/formats/BearingField.h"
#include "core/formats/PositionEntryPanel.h"
#include "core/formats/TimeField.h"
#include "core/notify/Notifier.h"
#include "core/text/DefaultFields.h"
#include "core/text/ValueFormats.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <memory>

class CtFormatSettings;
class tCommonSettings;

/// The one place that turns the current settings into value fields: each
/// Create operation makes a new field, owned by the caller and configured
/// from the settings of that moment; a field does not follow later changes.
/// It also keeps the date and time patterns of the user's locale, in the
/// fields' pattern language ("tt" the day-half mark, "nnn" milliseconds).
///
/// The application makes it after the settings hub, runs LoadLocalePatterns
/// and InstallSymbols at once, and FollowDisplayStyle once the settings are
/// loaded. User-interface thread.
class tDisplayFormats : public tDefaultFields
{
public:
    /// The patterns start as "hh:mm:sstt" (time), "dd-MM-yyyy" (date) and
    /// "dd-MM-yyyy hh:mm:sstt"; the short one drops ":ss", the precise one
    /// adds the locale's decimal separator and "nnn" to it.
    explicit tDisplayFormats(tCommonSettings& settings, const QLocale& locale = QLocale::system());
    ~tDisplayFormats() override;

    tDisplayFormats(const tDisplayFormats&) = delete;
    tDisplayFormats& operator=(const tDisplayFormats&) = delete;

    /// Latitude and longitude in the display style's angle format, with 5, 7
    /// or 9 decimals for formats 0, 1 and 2; unset.
    [[nodiscard]] virtual std::unique_ptr<tLatitudeField> CreateLatitudeField();
    [[nodiscard]] virtual std::unique_ptr<tLongitudeField> CreateLongitudeField();
    /// Lengths in the "Distance" units, 3 decimals to significant digits.
    [[nodiscard]] virtual std::unique_ptr<CtDistanceField> CreateDistanceField();
    /// A span written as a clock with milliseconds (precise time pattern).
    [[nodiscard]] virtual std::unique_ptr<CtDateTimeField> CreatePreciseSpanField();
    /// Lengths in the offset units, 1 decimal to significant digits.
    [[nodiscard]] virtual std::unique_ptr<CtDistanceField> CreateOffsetField();
    /// Lengths in the precision units, 1 decimal to significant digits.
    [[nodiscard]] virtual std::unique_ptr<CtDistanceField> CreatePrecisionField();
    /// Bearings in decimal degrees with 1 decimal, relative to the user's
    /// north: true (mode 0), magnetic worked out at a position (mode 1) or
    /// magnetic with the stored declination (mode 2).
    [[nodiscard]] virtual std::unique_ptr<tBearingField> CreateBearingField();
    /// Scale format 0: the ratio field, 1: the inch-feet field, over 1:1 and
    /// normalised to paper 1; null for any other stored format.
    [[nodiscard]] std::unique_ptr<tScaleField> CreateScaleField() override;
    /// Lengths in the unit of the code with its own unit text, 3 decimals.
    [[nodiscard]] std::unique_ptr<CtDistanceField> CreateUnitField(int unitCode) override;
    /// A time at 1601-01-01 written with the date-and-time pattern.
    [[nodiscard]] virtual std::unique_ptr<CtDateTimeField> CreateDateTimeField();
    /// An unset date written with the date pattern.
    [[nodiscard]] std::unique_ptr<CtDateTimeField> CreateDateField() override;
    /// Unit fields in the "Coordinates" units (both are the same).
    [[nodiscard]] virtual std::unique_ptr<CtDistanceField> CreateCoordinateField();
    [[nodiscard]] virtual std::unique_ptr<CtDistanceField> CreateCoordinateField2();
    /// A unit field in the "Height" units.
    [[nodiscard]] virtual std::unique_ptr<CtDistanceField> CreateHeightField();
    /// Angles in the display style's angle format with 2 decimals; unset.
    [[nodiscard]] std::unique_ptr<CtAngleField> CreateAngleField() override;
    /// A zero span in the time-span field's own form.
    [[nodiscard]] std::unique_ptr<CtTimeSpanField> CreateSpanField() override;
    /// A zero span written with the time pattern.
    [[nodiscard]] std::unique_ptr<CtDateTimeField> CreateDurationField() override;
    /// A time of day written with the time pattern; unset.
    [[nodiscard]] std::unique_ptr<tTimeField> CreateTimeField() const;
    /// Areas in the "Area" units; unset.
    [[nodiscard]] virtual std::unique_ptr<CtAreaField> CreateAreaField();

    /// A position entry panel over a dialog's controls, with fields of the
    /// current units (grid: "Coordinates", height: "Height" units, with
    /// their unit texts; latitude and longitude without marks), caption
    /// texts 7353 to 7359, then ConfigurePositionPanel.
    [[nodiscard]] std::unique_ptr<CPositionEntryPanel> CreatePositionEntryPanel(
        CPositionEntryPanel::tControls controls);
    /// Brings a panel to the settings: height captions (7360/7361, or
    /// 7362/7363 for altitude reference other than 0) and height kind, the
    /// current coordinate system, form 2 (geographic) or 6 (projected), and
    /// the display style's coordinate order. Dialogs that hold a panel run it
    /// again when settings change.
    void ConfigurePositionPanel(CPositionEntryPanel& panel);

    [[nodiscard]] virtual QString GetShortTimePattern() const { return m_shortTimePattern; }
    virtual void SetShortTimePattern(const QString& pattern) { m_shortTimePattern = pattern; }
    [[nodiscard]] virtual QString GetPreciseTimePattern() const { return m_preciseTimePattern; }
    virtual void SetPreciseTimePattern(const QString& pattern) { m_preciseTimePattern = pattern; }
    [[nodiscard]] QString GetDatePattern() const { return m_datePattern; }
    void SetDatePattern(const QString& pattern) { m_datePattern = pattern; }
    [[nodiscard]] QString GetDateTimePattern() const { return m_dateTimePattern; }
    void SetDateTimePattern(const QString& pattern) { m_dateTimePattern = pattern; }
    [[nodiscard]] QString GetTimePattern() const { return m_timePattern; }
    void SetTimePattern(const QString& pattern) { m_timePattern = pattern; }

    /// Builds the patterns from the locale's decimal separator, short time
    /// format (leading zero of the hour, time separator, 12- or 24-hour
    /// clock) and short date format; the date-and-time pattern puts the time
    /// first. Values that cannot be read take ".", a leading zero, ":" and
    /// the 12-hour clock; a date letter the fields do not know is kept as
    /// quoted text.
    virtual void LoadLocalePatterns();

    /// Gives the display symbols their texts from the library's string table
    /// (kinds 0 to 10: 4070 to 4080, 12: 4082, 13: 4083; the accepted
    /// separators stay) and makes them the library's current symbols. The
    /// symbols must outlive this object.
    virtual void InstallSymbols(CtFormatSettings& symbols);
    /// The symbols installed last; null before InstallSymbols.
    [[nodiscard]] CtFormatSettings* GetInstalledSymbols() const { return m_symbols; }

    /// Gives the display style's empty-value text to the installed symbols
    /// now and whenever it changes, so that unset values show the stored
    /// text from the start. Run once the settings are loaded.
    void FollowDisplayStyle();

private:
    void OnDisplayStyleChanged(std::uint16_t bits);
    void TakeEmptyValueText();
    [[nodiscard]] std::unique_ptr<CtDistanceField> MakeDistance(int decimals, int units) const;
    template <class Field>
    [[nodiscard]] std::unique_ptr<Field> MakeCoordinateAngle() const;
    [[nodiscard]] int GetAngleFormat() const;

    tCommonSettings& m_settings;
    QLocale m_locale;
    QString m_shortTimePattern;
    QString m_preciseTimePattern;
    QString m_datePattern = QStringLiteral("dd-MM-yyyy");
    QString m_dateTimePattern = QStringLiteral("dd-MM-yyyy hh:mm:sstt");
    QString m_timePattern = QStringLiteral("hh:mm:sstt");
    CtFormatSettings* m_symbols = nullptr;
    tNotifier::tSubscription m_styleSubscription;
};

/// The program's display formats (plat::Services).
[[nodiscard]] tDisplayFormats& GetDisplayFormats();

/// The locale's short date format in the fields' pattern language: the
/// letters d, M and y are taken over ("y" runs of other than two letters
/// become "yyyy"), quoted text is kept, any other letter becomes quoted
/// text; blanks at both ends go.
[[nodiscard]] QString TranslateDatePattern(const QString& localeFormat);
