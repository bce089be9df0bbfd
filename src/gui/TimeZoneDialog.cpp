/*
 * Runs the zone list dialog and the smaller dialog that enters a new zone. The list lives twice,
 * in a vector and in a combo box, and each change is made to both at the same index. Changes stay
 * in memory under a modified flag until the dialog closes, and then OK and Cancel both write them.
 * Only OK passes a zone to the time manager, after its offset text has been read back into a span.
 */
#include "gui/TimeZoneDialog.h"

#include "comui/fields/TimeSpanField.h"
#include "core/messages/FormatMessage.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/settings/TimeManager.h"
#include "gui/DataExchangeHelpers.h"
#include "gui/DialogTemplates.h"
#include "platform/ui/DataExchange.h"
#include "platform/user/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>

#include <cstdint>

namespace {

constexpr int kCloseText = 5918;
constexpr int kNoName = 7455;
constexpr int kDeleteQuestion = 7456;
constexpr int kBadOffset = 7457;
constexpr int kColonInName = 7458;

/// A signed span field of a pattern that may stop after any complete part.
CtTimeSpanField MakeOffsetField(const QString& pattern)
{
    CtTimeSpanField field;
    (void)field.SetPattern(pattern);
    field.SetOption(CtTimeSpanField::kSigned);
    field.SetLenient(true);
    return field;
}

}  // namespace

CTimeZoneDialog::CTimeZoneDialog(QWidget* parent, bool firstRun, CTimeManager& manager)
    : Dialog(LoadDialogTemplate(kTemplateId), parent)
    , m_manager(manager)
    , m_firstRun(firstRun)
{
    // The class's own changes to the combo box mostly run under a QSignalBlocker, so this handler
    // is there for the user's choice; Select calls OnSelectZone itself.
    OnNotify(IDC_ZONE, plat::ui::CBN_SELCHANGE, [this] { OnSelectZone(); });
    OnNotify(IDC_NEW_ZONE, plat::ui::BN_CLICKED, [this] { OnNewZone(); });
    OnNotify(IDC_DELETE_ZONE, plat::ui::BN_CLICKED, [this] { OnDeleteZone(); });
}

CTimeZoneDialog::~CTimeZoneDialog() = default;

QComboBox* CTimeZoneDialog::Combo() const
{
    return GetItem<QComboBox>(IDC_ZONE);
}

int CTimeZoneDialog::SelectedIndex() const
{
    const int index = Combo()->currentIndex();
    // An empty combo box reports -1, and the upper bound guards the vector access of the callers,
    // so they need to test only for a negative index.
    return index >= 0 && index < static_cast<int>(m_entries.size()) ? index : -1;
}

bool CTimeZoneDialog::OnInitDialog()
{
    (void)Dialog::OnInitDialog();
    // Starting from an empty list keeps a second initialisation from showing the zones twice.
    ClearList();
    m_modified = false;
    EnableDlgItem(plat::ui::IDC_CANCEL, !m_firstRun);
    // OK and Delete stay disabled until there is a zone to work on; the early return below leaves
    // them so, and AddZone enables them.
    EnableDlgItem(plat::ui::IDC_OK, false);
    EnableDlgItem(IDC_DELETE_ZONE, false);

    // Without a list file the list starts empty, even when a zone is the
    // program's: a zone added with New zone can still be chosen.
    const QString path = TimeZoneListPath();
    if (!QFileInfo::exists(path)) {
        return true;
    }
    std::vector<tZoneListEntry> read;
    (void)ReadTimeZoneList(path, read);  // a file that cannot be read shows what was read
    for (const tZoneListEntry& entry : read) {
        // The vector is filled first: the first item added to an empty QComboBox becomes current,
        // and a handler run by that must find its entry.
        m_entries.push_back(entry);
        Combo()->addItem(entry.name);
    }
    const CtTimeZone zone = m_manager.GetTimeZone();
    int selected = -1;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        // Only the name is compared, and the first match wins. If the list gives that name another
        // offset, the list's offset is shown and OK makes it the program's.
        if (m_entries[i].name == zone.GetName()) {
            selected = static_cast<int>(i);
            break;
        }
    }
    if (selected < 0 && !zone.GetName().isEmpty()) {
        // The program's zone is not in the list: it joins it.
        m_entries.push_back({zone.GetName(), FormatZoneOffset(zone.GetOffset())});
        Combo()->addItem(zone.GetName());
        selected = static_cast<int>(m_entries.size()) - 1;
        // The flag is set without MarkModified, so the Cancel button keeps its text, yet closing
        // by either button writes the added zone.
        m_modified = true;
    } else if (selected < 0) {
        // With no zone set in the program the first entry is preselected; for an empty list the
        // index is not used.
        selected = 0;
    }
    if (!m_entries.empty()) {
        Select(selected);
        EnableDlgItem(plat::ui::IDC_OK, true);
        EnableDlgItem(IDC_DELETE_ZONE, true);
    }
    return true;
}

void CTimeZoneDialog::ClearList()
{
    // The offset text is not touched here, so a caller that leaves the list empty has to clear it,
    // as OnDeleteZone does.
    const QSignalBlocker block(Combo());
    Combo()->clear();
    m_entries.clear();
}

void CTimeZoneDialog::Select(int index)
{
    {
        // The signal is blocked and the handler called by hand because QComboBox stays silent when
        // the index is already current. After the first zone is deleted the box may already stand
        // at 0, and the offset of the deleted zone would stay on show.
        const QSignalBlocker block(Combo());
        Combo()->setCurrentIndex(index);
    }
    OnSelectZone();
}

void CTimeZoneDialog::OnSelectZone()
{
    const int index = SelectedIndex();
    SetDlgItemText(IDC_OFFSET,
                   index >= 0 ? m_entries[static_cast<std::size_t>(index)].offsetText : QString());
}

void CTimeZoneDialog::MarkModified()
{
    m_modified = true;
    // Cancel gets another text because OnCancel keeps the changes to the list instead of dropping
    // them.
    SetDlgItemText(plat::ui::IDC_CANCEL, LoadResString(kCloseText));
}

void CTimeZoneDialog::AddZone(const QString& name, const QString& offsetText)
{
    // The entry must be in the vector before Select runs, since SelectedIndex rejects an index
    // beyond its end.
    m_entries.push_back({name, offsetText});
    {
        const QSignalBlocker block(Combo());
        Combo()->addItem(name);
    }
    Select(static_cast<int>(m_entries.size()) - 1);
    MarkModified();
    EnableDlgItem(plat::ui::IDC_OK, true);
    EnableDlgItem(IDC_DELETE_ZONE, true);
}

void CTimeZoneDialog::OnNewZone()
{
    CNewTimeZoneDialog dialog(this);
    if (dialog.DoModal() == plat::ui::IDC_OK) {
        AddZone(dialog.GetName(), dialog.GetOffsetText());
    }
}

void CTimeZoneDialog::OnDeleteZone()
{
    const int index = SelectedIndex();
    if (index < 0) {
        return;
    }
    const QString name = m_entries[static_cast<std::size_t>(index)].name;
    // Any answer but Yes keeps the zone.
    if (CMessage::WarningQuestion(FormatMessage(LoadResString(kDeleteQuestion), {name}), this)
            .Show()
        != plat::IDYES) {
        return;
    }
    // Both copies lose the same index, or later selections would show another zone's offset. The
    // time manager is not told: the program's zone changes only on OK.
    m_entries.erase(m_entries.begin() + index);
    {
        const QSignalBlocker block(Combo());
        Combo()->removeItem(index);
    }
    MarkModified();
    if (!m_entries.empty()) {
        Select(0);
        return;
    }
    // With nothing left to choose, OK is disabled. Cancel can still store the empty list, but in
    // first-run mode the user has to add a zone to get on.
    ClearList();
    EnableDlgItem(plat::ui::IDC_OK, false);
    EnableDlgItem(IDC_DELETE_ZONE, false);
    SetDlgItemText(IDC_OFFSET, QString());
}

void CTimeZoneDialog::OnOK()
{
    const int index = SelectedIndex();
    // These checks leave the dialog open, so that the user can choose or add another zone.
    if (index < 0 || m_entries[static_cast<std::size_t>(index)].name.isEmpty()) {
        QApplication::beep();
        return;
    }
    const tZoneListEntry& entry = m_entries[static_cast<std::size_t>(index)];
    CtTimeSpanField field;
    (void)field.SetPattern(QStringLiteral("hh':'mm"));
    field.SetOption(CtTimeSpanField::kSigned);
    if (!field.SetText(entry.offsetText) || field.GetSpan().IsUnset()) {
        // An offset that does not read is never made the program's.
        QApplication::beep();
        return;
    }
    // The offset handed over is the span parsed from the entry's text, not the text itself.
    m_manager.SetTimeZone(CtTimeZone(entry.name, field.GetSpan()));
    WriteList();
    EndDialog(plat::ui::IDC_OK);
}

void CTimeZoneDialog::OnCancel()
{
    // The button is disabled in this mode, and the test here also stops a cancel that arrives by
    // another way.
    if (m_firstRun) {
        return;
    }
    WriteList();
    EndDialog(plat::ui::IDC_CANCEL);
}

void CTimeZoneDialog::WriteList() const
{
    // The list is the suite's: it is rewritten only where it was installed.
    const QString path = TimeZoneListPath();
    if (!m_modified || !QFileInfo::exists(path)) {
        return;
    }
    (void)WriteTimeZoneList(path, m_entries);  // an error leaves the old list, silently
}

CNewTimeZoneDialog::CNewTimeZoneDialog(QWidget* parent)
    : Dialog(LoadDialogTemplate(kTemplateId), parent)
{}

CNewTimeZoneDialog::~CNewTimeZoneDialog() = default;

void CNewTimeZoneDialog::DoDataExchange(plat::ui::DataExchange& dx)
{
    dx.Text(IDC_NAME, m_name);
    // Whole hours through the first field, hours and minutes through the
    // second: the first one that reads the typed text exchanges it.
    CtTimeSpanField hours = MakeOffsetField(QStringLiteral("h'h'"));
    CtTimeSpanField hoursMinutes = MakeOffsetField(QStringLiteral("h':'mm'h'"));
    // Hours and minutes are the default: they show the offset when the dialog is filled, and they
    // handle text that the whole-hours field cannot read.
    CtTimeSpanField* field = &hoursMinutes;
    if (dx.IsSaving()) {
        // The trial uses a copy, so the field that does the exchange starts without the probed
        // text. "5" is read as whole hours; "5:45" is left to the second field.
        CtTimeSpanField probe = hours;
        if (probe.SetText(dx.ReadText(IDC_ZONE_OFFSET))) {
            field = &hours;
        }
    }
    DDX_FormattedTime(dx, IDC_ZONE_OFFSET, m_offset, kBadOffset, field);
    DDV_TimeRange(dx, IDC_ZONE_OFFSET, m_offset, CtTimeSpan::FromParts(0, -12, 0, 0),
                  CtTimeSpan::FromParts(0, 13, 0, 0), field, true);
}

bool CNewTimeZoneDialog::CheckOffset(const CtTimeSpan& offset, CtTimeSpan& accepted)
{
    if (offset.IsUnset()) {
        return false;
    }
    // Rounding works on the magnitude, so negative offsets round like positive ones: -5:44:58
    // becomes -5:45.
    const CtTimeSpan magnitude = offset.Abs();
    std::int64_t minutes = magnitude.GetWholeMinutes();
    const int seconds = magnitude.GetSecondsOfMinute();
    // 5:44:58 counts as 345 minutes, a multiple of 15, and is accepted as 5:45; 5:45:02 loses its
    // two seconds. 5:40 gives 340, which leaves 10, and is refused with `accepted` untouched.
    if (seconds >= 58) {
        ++minutes;
    } else if (seconds >= 3) {
        return false;
    }
    if (minutes % 15 != 0) {
        return false;
    }
    const CtTimeSpan whole = CtTimeSpan::FromParts(0, 0, minutes, 0);
    accepted = offset.GetTicks() < 0 ? -whole : whole;
    return true;
}

void CNewTimeZoneDialog::OnOK()
{
    // This runs DoDataExchange, which fills m_name and m_offset; when it fails, the dialog stays
    // open.
    if (!UpdateData(true)) {
        return;
    }
    // Trimming comes before the test, so a name made of blanks counts as empty.
    m_name = m_name.trimmed();
    if (m_name.isEmpty()) {
        (void)CMessage::Error(LoadResString(kNoName), this).Show();
        GotoDlgCtrl(IDC_NAME);
        return;
    }
    if (m_name.contains(QLatin1Char(':'))) {
        (void)CMessage::Error(LoadResString(kColonInName), this).Show();
        GotoDlgCtrl(IDC_NAME);
        return;
    }
    CtTimeSpan accepted;
    if (!CheckOffset(m_offset, accepted)) {
        (void)CMessage::Error(LoadResString(kBadOffset), this).Show();
        GotoDlgCtrl(IDC_ZONE_OFFSET);
        return;
    }
    // The text is rebuilt from the accepted offset, not taken from the typing: "5" and "5h" both
    // come out as "5:00".
    CtTimeSpanField field(accepted);
    (void)field.SetPattern(QStringLiteral("h':'mm"));
    field.SetOption(CtTimeSpanField::kSigned);
    m_offsetText = field.GetText();
    EndDialog(plat::ui::IDC_OK);
}
