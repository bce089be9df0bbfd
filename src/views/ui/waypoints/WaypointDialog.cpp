/*
 * Runs the modeless entry of a new waypoint or the editing of an existing one. Setup starts an
 * opening: it stores the owner and the mode, builds the coordinate panels and subscribes to
 * settings and map events. The loading methods, a point selected on the map or Restore then fill
 * the fields, and Save passes the result to the owner. Release ends the opening, whether by
 * closing, hiding, destruction or another Setup. While the map box is checked and the map has
 * data, the dialog holds the map state's update lock, which has to be given back exactly once.
 */
#include "views/ui/waypoints/WaypointDialog.h"

#include "core/formats/DisplayFormats.h"
#include "core/formats/PositionEntryPanel.h"
#include "core/geo/PositionEntryData.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/UnitsSettings.h"
#include "gui/CoordSysPanel.h"
#include "gui/PositionEntryControls.h"
#include "gui/ViewWindows.h"
#include "mapview/MapState.h"
#include "platform/ui/Help.h"
#include "platform/user/MessageBox.h"
#include "views/waypoints/WaypointDialogOwner.h"

#include <QHideEvent>
#include <QLineEdit>

#include <iterator>

namespace {

// Text resource numbers for LoadResString. Where there is a New and an Edit variant, Setup chooses
// by its newMode argument.
constexpr int kNewCaption = 5912;
constexpr int kEditCaption = 5913;
constexpr int kIncompleteText = 5916;
constexpr int kSaveChangesText = 5917;
constexpr int kNewCancelText = 5918;
constexpr int kEditCancelText = 5919;
constexpr int kRefusedText = 5927;
constexpr int kNameLabel = 4137;
constexpr int kSaveText = 7656;
constexpr int kMapBoxText = 7653;
constexpr unsigned kHelp = 2515;
constexpr unsigned kEditHelp = 2516;

// Lays the controls out on a grid: row 0 the name, rows 1 to 3 the coordinates, rows 4 to 7 the
// coordinate system, row 8 the map box, row 9 the buttons. The caption, help number and cancel
// text given here are those of a new waypoint; Setup replaces them for the mode it opens in.
plat::ui::DialogTemplate MakeTemplate()
{
    using plat::ui::ControlKind;
    using D = CWaypointDialog;
    plat::ui::DialogTemplate made{D::kTemplateId, LoadResString(kNewCaption), kHelp, {}};
    made.controls.push_back({0, ControlKind::Label, LoadResString(kNameLabel), 0, 0});
    made.controls.push_back({D::kNameEdit, ControlKind::Edit, QString(), 0, 1, 2});
    for (int row = 0; row < 3; ++row) {
        // The captions stay empty here because they depend on the settings; the position panel
        // made in Setup owns their text.
        made.controls.push_back({D::kCaptions[row], ControlKind::Label, QString(), row + 1, 0});
        made.controls.push_back({D::kEdits[row], ControlKind::Edit, QString(), row + 1, 1, 2});
    }
    // The first four ids go in column 0 and the last four beside them, so row 1 of the loop puts
    // kSystemIds[1] and kSystemIds[5] on grid row 5. The array therefore needs at least eight
    // entries.
    for (int row = 0; row < 4; ++row) {
        made.controls.push_back({D::kSystemIds[row], ControlKind::Label, QString(), row + 4, 0});
        made.controls.push_back(
            {D::kSystemIds[row + 4], ControlKind::Label, QString(), row + 4, 1, 2});
    }
    made.controls.push_back(
        {D::kMapBox, ControlKind::CheckBox, LoadResString(kMapBoxText), 8, 0, 3});
    made.controls.push_back({D::kHiddenButton, ControlKind::Button, QString(), 9, 0});
    made.controls.push_back(
        {D::kSaveButton, ControlKind::DefaultButton, LoadResString(kSaveText), 9, 1});
    made.controls.push_back(
        {plat::ui::IDC_CANCEL, ControlKind::Button, LoadResString(kNewCancelText), 9, 2});
    return made;
}

}  // namespace

// Only builds the controls and wires their notices. The dialog has no owner, panels or
// subscriptions until Setup, so the handlers have to cope with that state.
CWaypointDialog::CWaypointDialog(tViewWindows* windows, tMapStateSource mapState, QWidget* parent)
    : CValidatingDialog(MakeTemplate(), parent)
    , m_windows(windows)
    , m_mapStateSource(std::move(mapState))
{
    setModal(false);
    if (auto* edit = GetItem<QLineEdit>(kNameEdit)) {
        edit->setMaxLength(kNameLength);
    }
    OnNotify(kSaveButton, plat::ui::BN_CLICKED, [this] { OnSaveCommand(); });
    OnNotify(kHiddenButton, plat::ui::BN_CLICKED, [] {});
    OnNotify(kMapBox, plat::ui::BN_CLICKED, [this] { OnMapBox(); });
    OnNotify(kNameEdit, plat::ui::EN_CHANGE, [this] { m_modified = true; });
    for (const int id : kEdits) {
        OnNotify(id, plat::ui::EN_CHANGE, [this] { m_modified = true; });
    }
}

CWaypointDialog::~CWaypointDialog()
{
    // A dialog destroyed while still open would otherwise leave the map state locked.
    Release();
}

// Begins an opening. The owner and the flag are kept as plain pointers until Release, so both must
// live that long. The flag may be null; the box's state is then kept in m_ownFlag, which Release
// leaves alone, so it carries over to the next opening of the same dialog.
void CWaypointDialog::Setup(tWaypointDialogOwner& owner, tWaypointSelectionFlag* flag, bool newMode)
{
    // A dialog opened again over an earlier opening starts afresh.
    Release();
    m_owner = &owner;
    m_flag = flag;
    m_newMode = newMode;
    // The record's time is the computer's clock in UTC.
    m_pendingTime = CtTime::GetUtcNow();
    setWindowTitle(LoadResString(newMode ? kNewCaption : kEditCaption));
    plat::ui::SetHelpId(*this, newMode ? kHelp : kEditHelp);
    if (m_windows != nullptr) {
        m_windows->PlaceWindow(newMode ? tViewWindows::kNewWaypoint : tViewWindows::kEditWaypoint,
                               this);
    }
    // Where it was, at the size its controls need.
    resize(sizeHint());
    SetDlgItemText(plat::ui::IDC_CANCEL, LoadResString(newMode ? kNewCancelText : kEditCancelText));
    m_name = tNumberedText();
    SetDlgItemText(kNameEdit, QString());
    tCoordSysSettings& systems = GetCommonSettings().GetCoordSysSettings();
    m_systemPanel = std::make_unique<CCoordSysPanel>(*this, kSystemIds, systems.GetCurrentSystem());
    m_systemPanel->EnableAll(true);
    m_panel = CreatePositionEntryPanel(*this, kCaptions[0], kEdits[0], kCaptions[1], kEdits[1],
                                       kCaptions[2], kEdits[2]);
    m_panel->Clear();
    tCommonSettings& settings = GetCommonSettings();
    m_unitsSubscription =
        settings.GetUnitsSettings().SubscribeScoped(this, &CWaypointDialog::OnUnitsEvent);
    m_styleSubscription =
        settings.GetDisplayStyle().SubscribeScoped(this, &CWaypointDialog::OnStyleEvent);
    m_systemSubscription =
        settings.GetCoordSysSettings().SubscribeScoped(this, &CWaypointDialog::OnSystemEvent);
    // Asked at each opening rather than once at construction, so the dialog works with the map
    // state that exists now.
    m_mapState = m_mapStateSource ? m_mapStateSource() : nullptr;
    if (m_mapState != nullptr) {
        m_mapSubscription = m_mapState->SubscribeScoped(this, &CWaypointDialog::OnMapStateEvent);
    }
    const bool hasData = m_mapState != nullptr && m_mapState->HasData();
    EnableDlgItem(kMapBox, hasData);
    // Without data the box stays disabled and no lock is taken; UpdateMapCheck does both when data
    // arrives.
    if (hasData) {
        const bool checked = m_flag != nullptr ? m_flag->IsPositionFromSelection() : m_ownFlag;
        CheckDlgButton(kMapBox, checked);
        SetLocked(checked);
    }
    m_panel->FocusEdit(0);
    if (QWidget* hidden = GetDlgItem(kHiddenButton)) {
        hidden->hide();
    }
    // Must come last: filling and clearing the fields above can raise change notices, which would
    // count as the user's edits and make Close ask about saving.
    m_modified = false;
}

void CWaypointDialog::LoadName(const QString& name)
{
    m_name.SetText(name);
    SetDlgItemText(kNameEdit, m_name.GetText());
    m_modified = false;
}

// Fills the fields from a stored waypoint. Both x and y must be set or the coordinates are
// cleared; the height is passed on without a test.
void CWaypointDialog::LoadWaypoint(const tPositionEntryData& waypoint)
{
    LoadName(waypoint.name);
    if (m_panel != nullptr) {
        if (IsSet(waypoint.point.x) && IsSet(waypoint.point.y)) {
            m_panel->SetLatLongHeightPoint(waypoint.point.x, waypoint.point.y, waypoint.point.z);
        } else {
            m_panel->Clear();
        }
    }
    // LoadName has already reset this, but filling the coordinate fields after it can set it
    // again.
    m_modified = false;
}

// Takes over a point selected on the map. An unset point leaves what was typed untouched. Unlike
// the loading methods this counts as an edit, so closing afterwards asks about saving.
void CWaypointDialog::OnSelectedPoint(const CtPosition& point)
{
    if (m_panel == nullptr || !point.IsSet()) {
        return;
    }
    CtPosition copy = point;
    copy.SetCoordinateSystem(m_panel->GetStoredPosition().GetCoordinateSystem());
    m_panel->SetPosition(copy);
    m_modified = true;
}

// Keeps BeginUpdate and EndUpdate paired: a call that asks for the present state does nothing, so
// repeated notices cannot lock twice or unlock twice.
void CWaypointDialog::SetLocked(bool locked)
{
    if (m_mapState == nullptr || locked == m_locked) {
        return;
    }
    if (locked) {
        m_mapState->BeginUpdate();
    } else {
        m_mapState->EndUpdate();
    }
    m_locked = locked;
}

// Brings the box and the lock in line with the map's data. If the data goes while the box is
// checked, the box is disabled and the lock given back, though the check mark stays; when data
// returns, the box is set from the flag again and the lock follows it. Returns whether there is
// data.
bool CWaypointDialog::UpdateMapCheck()
{
    const bool hasData = IsSetUp() && m_mapState != nullptr && m_mapState->HasData();
    const QWidget* box = GetDlgItem(kMapBox);
    if (hasData && box != nullptr && !box->isEnabled()) {
        // Enabled again, the box shows the flag as it stands now.
        CheckDlgButton(kMapBox, m_flag != nullptr ? m_flag->IsPositionFromSelection() : m_ownFlag);
    }
    EnableDlgItem(kMapBox, hasData);
    SetLocked(hasData && IsDlgButtonChecked(kMapBox));
    return hasData;
}

void CWaypointDialog::OnMapBox()
{
    if (!IsSetUp()) {
        return;
    }
    const bool checked = IsDlgButtonChecked(kMapBox);
    if (m_flag == nullptr || m_mapState == nullptr) {
        m_ownFlag = checked;
        SetLocked(checked);
        return;
    }
    // The manager's flag takes or gives back the lock itself; the dialog
    // answers for it from now on (and gives it back when it goes).
    if (m_flag->IsPositionFromSelection() != checked) {
        m_flag->SetPositionFromSelection(checked);
        // Only the record is changed here. Going through SetLocked would call BeginUpdate or
        // EndUpdate a second time for the same click.
        m_locked = checked;
    } else {
        SetLocked(checked);
    }
}

// Ends the opening and may run several times for one closing, for instance from hideEvent and then
// from CloseUnasked; m_locked is false after the first run, so the lock is returned once.
// EndUpdate has to come before m_mapState is cleared.
void CWaypointDialog::Release()
{
    if (m_locked && m_mapState != nullptr) {
        m_mapState->EndUpdate();
    }
    m_locked = false;
    m_owner = nullptr;
    m_flag = nullptr;
    m_mapSubscription.Reset();
    m_unitsSubscription.Reset();
    m_styleSubscription.Reset();
    m_systemSubscription.Reset();
    m_mapState = nullptr;
    m_panel.reset();
    m_systemPanel.reset();
}

void CWaypointDialog::hideEvent(QHideEvent* event)
{
    // The window going (not the desktop minimising it) ends this opening.
    if (!event->spontaneous()) {
        Release();
    }
    CValidatingDialog::hideEvent(event);
}

void CWaypointDialog::ShowError(int textId)
{
    (void)plat::MessageBox(this, LoadResString(textId), windowTitle(),
                           plat::MB_OK | plat::MB_ICONSTOP);
}

// Checks the entry and hands it to the owner; false means nothing was stored and the fields remain
// as typed. After a successful save a new-waypoint dialog is made ready for the next record, while
// an edit leaves the closing to the caller.
bool CWaypointDialog::Save()
{
    if (!IsSetUp() || m_panel == nullptr) {
        return false;
    }
    m_name.SetKeepNumber(GetDlgItemText(kNameEdit));
    const QString name = m_name.GetFullText();
    const bool swapped = GetCommonSettings().GetDisplayStyle().IsCoordinateOrderSwapped();
    // Validate returns true when the entry is wrong.
    if (m_panel->Validate(swapped, true)) {
        return false;  // the panel has said what is wrong
    }
    const CtPosition position = m_panel->GetPosition();
    // Starting from unset values, a coordinate that the conversion does not fill in is caught by
    // the tests below.
    tPoint3 point(kUnset, kUnset, kUnset);
    (void)position.GetLatLongHeight(point.x, point.y, point.z);
    if (m_owner->IsPositionUnset(position) || !IsSet(point.x) || !IsSet(point.y)
        || !IsSet(point.z)) {
        ShowError(kIncompleteText);
        return false;
    }
    if (m_newMode) {
        tPositionEntryData record;
        record.name = name;
        record.point = point;
        // The time entry began; a refused waypoint keeps it for the next try.
        record.time = m_pendingTime.IsSet() ? m_pendingTime : CtTime::GetUtcNow();
        if (!m_owner->AddWaypoint(record)) {
            ShowError(kRefusedText);
            return false;
        }
        LoadName(m_owner->MakeDefaultWaypointName());
        m_pendingTime = CtTime::GetUtcNow();
        m_panel->Clear();
        GotoDlgCtrl(kNameEdit);
        if (auto* edit = GetItem<QLineEdit>(kNameEdit)) {
            edit->selectAll();
        }
    } else {
        // Saved before the update: the waypoint it changes is selected, and
        // the reselection closes this dialog, which then has nothing to ask.
        m_modified = false;
        (void)m_owner->UpdateCurrentWaypoint(name, position);
    }
    // Needed in new mode too: clearing the panel after LoadName can mark the dialog as modified
    // again.
    m_modified = false;
    return true;
}

// Returns false when the dialog stays open: the user cancelled, or chose to save and Save refused.
// Answering no drops the edits and closes.
bool CWaypointDialog::Close()
{
    if (!IsSetUp()) {
        EndDialog(plat::ui::IDC_CANCEL);
        return true;
    }
    if (m_modified) {
        const int answer = CMessage::Question(LoadResString(kSaveChangesText), this, true).Show();
        if (answer == plat::IDCANCEL) {
            return false;
        }
        if (answer == plat::IDYES && !Save()) {
            return false;
        }
    }
    // The question's loop may have seen the program end this opening.
    if (IsSetUp()) {
        CloseUnasked();
    }
    return true;
}

void CWaypointDialog::CloseUnasked()
{
    // Copied first because Release clears m_owner, and the owner is to refresh after this opening
    // has ended.
    tWaypointDialogOwner* owner = m_owner;
    EndDialog(plat::ui::IDC_CANCEL);
    Release();
    (void)owner->RefreshAfterDialog();
}

// Closes without asking and returns the unsaved entry, or nothing if there were no edits. The
// coordinates are kept as raw text, so a half-typed value that would fail validation survives
// until Restore.
std::optional<tKeptWaypoint> CWaypointDialog::CloseUnattended()
{
    if (!IsSetUp()) {
        EndDialog(plat::ui::IDC_CANCEL);
        return std::nullopt;
    }
    std::optional<tKeptWaypoint> kept;
    if (m_modified) {
        kept.emplace();
        kept->newWaypoint = m_newMode;
        kept->name = GetDlgItemText(kNameEdit);
        for (std::size_t i = 0; i < std::size(kEdits); ++i) {
            kept->coordinates[i] = GetDlgItemText(kEdits[i]);
        }
        kept->time = m_pendingTime;
    }
    // The texts have to be read before this, as it releases the panel.
    CloseUnasked();
    return kept;
}

// Puts a kept entry back after Setup. The time matters only in new mode, since Save does not use
// it when editing.
void CWaypointDialog::Restore(const tKeptWaypoint& kept)
{
    if (!IsSetUp()) {
        return;
    }
    SetDlgItemText(kNameEdit, kept.name);
    for (std::size_t i = 0; i < std::size(kEdits); ++i) {
        SetDlgItemText(kEdits[i], kept.coordinates[i]);
    }
    if (m_newMode && kept.time.IsSet()) {
        m_pendingTime = kept.time;
    }
    // The restored entry is still unsaved, so closing must ask about it again.
    m_modified = true;
}

void CWaypointDialog::OnSaveCommand()
{
    // A new-waypoint dialog stays open for the next entry. After an edit Close has no question to
    // ask, because Save cleared m_modified, and it also copes with an opening that the update has
    // already ended.
    if (Save() && !m_newMode) {
        (void)Close();
    }
}

void CWaypointDialog::OnCancel()
{
    (void)Close();
}

// Settings notices come through here to renew the captions and format of the coordinate fields;
// the panel is null between openings.
void CWaypointDialog::LabelPanel()
{
    if (m_panel != nullptr) {
        GetDisplayFormats().ConfigurePositionPanel(*m_panel);
        m_panel->UpdateCaptions();
    }
}

void CWaypointDialog::OnCoordSysChanged()
{
    LabelPanel();
    if (m_systemPanel != nullptr) {
        m_systemPanel->SetCoordSys(GetCommonSettings().GetCoordSysSettings().GetCurrentSystem());
    }
}

void CWaypointDialog::OnUnitsChanged()
{
    LabelPanel();
}

void CWaypointDialog::OnDisplayStyleChanged()
{
    LabelPanel();
}

void CWaypointDialog::OnMapStateEvent(std::uint16_t event)
{
    if ((event & tMapState::kDataChanged) != 0) {
        (void)UpdateMapCheck();
    }
}

void CWaypointDialog::OnUnitsEvent(std::uint16_t bits)
{
    constexpr std::uint16_t kWatched = tUnitsSettings::kCoordinateUnitsChanged
                                       | tUnitsSettings::kHeightUnitsChanged
                                       | tUnitsSettings::kAltitudeReferenceChanged;
    // The event is a set of bits, so one notice can report several changes; one watched bit is
    // enough to relabel.
    if ((bits & kWatched) != 0) {
        OnUnitsChanged();
    }
}

void CWaypointDialog::OnStyleEvent(std::uint16_t bits)
{
    if ((bits & (tDisplayStyle::kAngleFormatChanged | tDisplayStyle::kCoordinateOrderChanged))
        != 0) {
        OnDisplayStyleChanged();
    }
}

void CWaypointDialog::OnSystemEvent(std::uint8_t /*event*/)
{
    OnCoordSysChanged();
}

void RegisterWaypointDialogs(
    tViewWindows& windows,
    const std::function<void(int kind, std::function<std::unique_ptr<QDialog>()>)>& registerDialog)
{
    // The factories outlive this call, so they hold a pointer to the windows object, which must
    // exist as long as they can be called. Both kinds create the same class; Setup later decides
    // the mode.
    tViewWindows* shown = &windows;
    for (const int kind : {tViewWindows::kNewWaypoint, tViewWindows::kEditWaypoint}) {
        registerDialog(kind, [shown]() -> std::unique_ptr<QDialog> {
            return std::make_unique<CWaypointDialog>(shown, [] { return GetMapState(); });
        });
    }
}
