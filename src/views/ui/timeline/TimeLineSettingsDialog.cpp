/*
 * Edits the start and the span of the time line's window. The constructor reads both from the
 * window, the start converted to the given zone, and DoDataExchange carries them to and from the
 * controls. The duration text is tried in two written forms, each held by a CDurationEdit that
 * also takes the fit keyword and remembers what it refused. OnOK validates first, then converts
 * the start back and hands start and span to the window.
 */
#include "views/ui/timeline/TimeLineSettingsDialog.h"

#include "core/messages/FormatMessage.h"
#include "core/messages/ResString.h"
#include "gui/DataExchangeHelpers.h"
#include "gui/DialogTemplates.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogTemplate.h"
#include "resources/ResourceIds.h"
#include "views/ui/timeline/TimeLineWindow.h"

#include <QComboBox>

#include <cmath>

namespace {

using plat::ui::ControlKind;
using plat::ui::DialogTemplate;

constexpr int kFitKeyword = 5886;
constexpr int kDurationList = 5887;
constexpr int kDurationMessage = 5884;
constexpr int kTimeOfDayMessage = 5880;
constexpr int kDateMessage = 5882;
constexpr int kCaption = 9690;
constexpr int kDateLabel = 9691;
constexpr int kTimeLabel = 9692;
constexpr int kDurationLabel = 9693;
constexpr int kCancelText = 9415;
constexpr int kHelpText = 9416;

DialogTemplate MakeTemplate()
{
    DialogTemplate made{CTimeLineSettingsDialog::kTemplate,
                        LoadResString(kCaption),
                        CTimeLineSettingsDialog::kHelp,
                        {}};
    made.controls = {
        TemplateLine(0, ControlKind::Label, kDateLabel, 0, 0),
        TemplateLine(CTimeLineSettingsDialog::kDate, ControlKind::Edit, 0, 0, 1, 2),
        TemplateLine(0, ControlKind::Label, kTimeLabel, 1, 0),
        TemplateLine(CTimeLineSettingsDialog::kTimeOfDay, ControlKind::Edit, 0, 1, 1, 2),
        TemplateLine(0, ControlKind::Label, kDurationLabel, 2, 0),
        TemplateLine(CTimeLineSettingsDialog::kDuration, ControlKind::ComboBox, 0, 2, 1, 2),
        TemplateLine(plat::ui::IDC_OK, ControlKind::DefaultButton, str::kButtonOk, 3, 0),
        TemplateLine(plat::ui::IDC_CANCEL, ControlKind::Button, kCancelText, 3, 1),
        TemplateLine(plat::ui::IDC_HELP, ControlKind::Button, kHelpText, 3, 2),
    };
    return made;
}

CtTimeSpanField MakeParser(const QString& pattern)
{
    CtTimeSpanField parser;
    static_cast<void>(parser.SetPattern(pattern));
    return parser;
}

}  // namespace

// --- CDurationEdit

CDurationEdit::CDurationEdit(const CtTimeSpan& defaultDuration, const QString& pattern)
    : m_default(defaultDuration)
{
    static_cast<void>(SetPattern(pattern));
    SetSpan(defaultDuration);
}

// The keyword is tested before the pattern. Other text is read by a separate field with the same
// pattern, so this field's own span changes only once the text has been accepted.
bool CDurationEdit::SetTrimmedText(const QString& trimmed)
{
    if (trimmed.compare(LoadResString(kFitKeyword), Qt::CaseInsensitive) == 0) {
        SetSpan(m_default);
        return true;
    }
    CtTimeSpanField parser = MakeParser(GetPattern());
    m_refused.clear();
    if (!parser.SetText(trimmed)) {
        m_refused = trimmed;
        return false;
    }
    // A text that parses can still be refused: "0h00m" gives no positive span, so the refused text
    // becomes kZeroText instead of what was typed.
    if (parser.GetSpan().IsUnset() || parser.GetSpan().GetTicks() <= 0) {
        m_refused = QString::fromLatin1(kZeroText);
        return false;
    }
    SetSpan(parser.GetSpan());
    return true;
}

// --- CTimeLineSettingsDialog

CTimeLineSettingsDialog::CTimeLineSettingsDialog(CTimeLineWindow& window,
                                                 const CtTimeZone& zone,
                                                 QWidget* parent)
    : CValidatingDialog(MakeTemplate(), parent)
    , m_window(window)
    , m_zone(zone)
{
    // The start as the program's zone writes it, as the axis labels do.
    const CtTime start = m_zone.ToZone(window.GetViewStart());
    m_timeOfDay = start.GetTimeOfDay();
    m_date = start.GetDate();
    // Both patterns write hours and minutes only, so the fitted span is rounded up to a whole
    // minute: 3601 seconds become 61 minutes, or 3660 seconds. Rounding up keeps the whole fitted
    // range in view.
    const double fitted = std::ceil(window.GetFitSpan() / 60.0) * 60.0;
    m_duration = CtTimeSpan::FromSeconds(fitted);
    // Both fields are built while m_duration still holds the fitted span, so the keyword gives
    // that span even when the window has a custom one.
    m_longForm = std::make_unique<CDurationEdit>(m_duration,
                                                 QString::fromLatin1(CDurationEdit::kLongPattern));
    m_shortForm = std::make_unique<CDurationEdit>(
        m_duration, QString::fromLatin1(CDurationEdit::kShortPattern));
    if (window.HasCustomSpan()) {
        m_duration = CtTimeSpan::FromSeconds(window.GetCustomSpan());
    } else {
        // The proposal is stored in the window with the flag false, which gives OnOK a value to
        // compare the confirmed duration with.
        window.SetCustomSpan(fitted, false);
    }
}

CTimeLineSettingsDialog::~CTimeLineSettingsDialog() = default;

bool CTimeLineSettingsDialog::OnInitDialog()
{
    const bool answer = CValidatingDialog::OnInitDialog();
    if (auto* list = GetItem<QComboBox>(kDuration)) {
        list->clear();
        // One string holds all the entries, separated by newlines.
        list->addItems(LoadResString(kDurationList).split(u'\n'));
        // The list's first entry does not replace the proposed duration.
        m_longForm->SetSpan(m_duration);
        list->setEditText(m_longForm->GetText());
    }
    return answer;
}

// On saving, m_duration changes only when one of the forms has accepted the text. "1:30" is
// refused by the long form and then read by the short one; if both refuse, the exchange fails and
// the time of day and the date are not read.
void CTimeLineSettingsDialog::DoDataExchange(plat::ui::DataExchange& exchange)
{
    CValidatingDialog::DoDataExchange(exchange);
    if (!exchange.IsSaving()) {
        m_longForm->SetSpan(m_duration);
        exchange.WriteText(kDuration, m_longForm->GetText());
    } else {
        // The long form first: "1h30m" also reads in the short form's
        // free reading, but not the other way round.
        const QString typed = exchange.ReadText(kDuration);
        CDurationEdit* form = m_longForm.get();
        if (!form->SetText(typed)) {
            form = m_shortForm.get();
            if (!form->SetText(typed)) {
                // A zero in either form is named as such; else the text.
                const QString zero = QString::fromLatin1(CDurationEdit::kZeroText);
                // Blank input is excluded, so it is reported as typed and not as a zero.
                const bool isZero = !typed.trimmed().isEmpty()
                                    && (m_longForm->GetRefusedText() == zero
                                        || m_shortForm->GetRefusedText() == zero);
                const QString refused = isZero ? zero : typed.trimmed();
                exchange.Fail(kDuration, FormatMessage(LoadResString(kDurationMessage), {refused}));
                return;
            }
        }
        m_duration = form->GetSpan();
    }
    DDX_Duration(exchange, kTimeOfDay, m_timeOfDay, kTimeOfDayMessage);
    DDX_Date(exchange, kDate, m_date, kDateMessage);
}

void CTimeLineSettingsDialog::OnOK()
{
    // A failed exchange leaves the dialog open and the window untouched.
    if (!UpdateData(true)) {
        return;
    }
    const double seconds = static_cast<double>(m_duration.GetTicks()) / CtTimeSpan::kTicksPerSecond;
    // The proposed span confirmed unchanged leaves the window fitting.
    if (seconds != m_window.GetCustomSpan()) {
        m_window.SetCustomSpan(seconds, true);
    }
    // The inverse of the conversion in the constructor: the fields hold zone time, while the
    // window takes its start unconverted.
    const CtTime start = m_zone.FromZone(CtTime::FromDateAndTimeOfDay(m_date, m_timeOfDay));
    // Called even when the span is unchanged, since the start may have been edited.
    m_window.SetStartAndSpan(start, seconds);
    EndDialog(plat::ui::IDC_OK);
}
