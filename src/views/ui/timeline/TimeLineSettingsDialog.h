#pragma once

#include "comui/fields/TimeSpanField.h"
#include "comui/time/Date.h"
#include "comui/time/TimeSpan.h"
#include "comui/time/TimeZone.h"
#include "gui/ValidatingDialog.h"

#include <QString>

#include <memory>

class CTimeLineWindow;

/// A duration field that reads one written form of a span, takes the
/// keyword of string 5886 (in any letter case) for its default duration,
/// and refuses a duration of zero or less with the text "zero has been
/// entered".
class CDurationEdit : public CtTimeSpanField
{
public:
    static constexpr const char* kLongPattern = "h'h'mm'm'";
    static constexpr const char* kShortPattern = "h':'mm";
    static constexpr const char* kZeroText = "zero has been entered";

    CDurationEdit(const CtTimeSpan& defaultDuration, const QString& pattern);

    /// What the last refused text was, for the message: the text itself, or
    /// kZeroText for a duration of zero or less.
    [[nodiscard]] const QString& GetRefusedText() const { return m_refused; }

protected:
    [[nodiscard]] bool SetTrimmedText(const QString& trimmed) override;

private:
    CtTimeSpan m_default;
    QString m_refused;
};

/// The Time Window dialog (template 100, help 57): the start of the time
/// line's window onto time as a date and a time of day in the program's time
/// zone, and the span it shows, typed or picked from a list. OK moves the
/// window; a span other than the proposed one becomes the window's custom
/// span. User-interface thread.
class CTimeLineSettingsDialog : public CValidatingDialog
{
public:
    static constexpr int kTemplate = 100;
    static constexpr unsigned kHelp = 57;
    static constexpr int kDuration = 101;
    static constexpr int kTimeOfDay = 106;
    static constexpr int kDate = 107;

    /// The zone is the program's; the window outlives the dialog.
    CTimeLineSettingsDialog(CTimeLineWindow& window, const CtTimeZone& zone, QWidget* parent);
    ~CTimeLineSettingsDialog() override;

    [[nodiscard]] const CtTimeSpan& GetDuration() const { return m_duration; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(plat::ui::DataExchange& exchange) override;
    void OnOK() override;

private:
    CTimeLineWindow& m_window;
    CtTimeZone m_zone;
    CtTimeSpan m_timeOfDay;
    CtDate m_date;
    CtTimeSpan m_duration;
    std::unique_ptr<CDurationEdit> m_longForm;
    std::unique_ptr<CDurationEdit> m_shortForm;
};
