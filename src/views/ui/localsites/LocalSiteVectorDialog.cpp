/*
 * Lets the user type or pick on the map a named pair of positions, From and To, and hands it to an
 * owner to be added or changed. Setup starts an opening: it builds the two panels, subscribes to
 * the settings and the map, and must run before Load, which fills the fields. Map picks go to the
 * panel whose edit last had the focus. While picking is ticked and the map has data, the dialog
 * holds an update lock on the map state. Release undoes all of Setup and runs on finishing,
 * hiding, setting up again and destruction.
 */
#include "views/ui/localsites/LocalSiteVectorDialog.h"

#include "core/formats/DisplayFormats.h"
#include "core/formats/PositionEntryPanel.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/UnitsSettings.h"
#include "gui/PositionEntryControls.h"
#include "gui/ViewWindows.h"
#include "mapview/MapState.h"
#include "platform/ui/Help.h"
#include "views/localsites/LocalSiteManager.h"

#include <QAbstractButton>
#include <QHideEvent>
#include <QLineEdit>

namespace {

constexpr int kAddCaption = 7636;
constexpr int kEditCaption = 7635;
constexpr int kAddButtonText = 7637;
constexpr int kOkText = 9414;
constexpr int kCancelText = 9415;
constexpr int kNameLabel = 4137;
constexpr int kDefaultNameText = 7633;
constexpr int kMapBoxText = 7653;
constexpr int kFromTitle = 7654;
constexpr int kToTitle = 7655;
// First of three consecutive strings, one per row: From uses 7642 to 7644, To 7645 to 7647.
constexpr int kFromCaptions = 7642;
constexpr int kToCaptions = 7645;
constexpr unsigned kAddHelp = 110;
constexpr unsigned kEditHelp = 3519;

plat::ui::DialogTemplate MakeTemplate()
{
    using plat::ui::ControlKind;
    using D = CLocalSiteVectorDialog;
    // Built with the add mode's caption and help; Setup replaces both, and the OK text, to suit
    // its mode.
    plat::ui::DialogTemplate made{D::kTemplateId, LoadResString(kAddCaption), kAddHelp, {}};
    made.controls.push_back({0, ControlKind::Label, LoadResString(kNameLabel), 0, 0});
    made.controls.push_back({D::kNameEdit, ControlKind::Edit, QString(), 0, 1, 3});
    made.controls.push_back({0, ControlKind::Label, LoadResString(kFromTitle), 1, 0, 2});
    made.controls.push_back({0, ControlKind::Label, LoadResString(kToTitle), 1, 2, 2});
    for (std::size_t i = 0; i < 3; ++i) {
        // The id arrays alternate label and edit, so row i takes entries 2i and 2i + 1: i = 1 puts
        // entries 2 and 3 on grid row 3. The constructor and Setup rely on the same order.
        const int row = static_cast<int>(i) + 2;
        made.controls.push_back({D::kFromIds[2 * i], ControlKind::Label, QString(), row, 0});
        made.controls.push_back({D::kFromIds[2 * i + 1], ControlKind::Edit, QString(), row, 1});
        made.controls.push_back({D::kToIds[2 * i], ControlKind::Label, QString(), row, 2});
        made.controls.push_back({D::kToIds[2 * i + 1], ControlKind::Edit, QString(), row, 3});
    }
    made.controls.push_back(
        {D::kMapBox, ControlKind::CheckBox, LoadResString(kMapBoxText), 5, 0, 4});
    made.controls.push_back(
        {plat::ui::IDC_OK, ControlKind::DefaultButton, LoadResString(kOkText), 6, 2});
    made.controls.push_back(
        {plat::ui::IDC_CANCEL, ControlKind::Button, LoadResString(kCancelText), 6, 3});
    return made;
}

/// The panel's position as WGS 84 latitude, longitude and ellipsoidal height.
tPoint3 StoredPoint(CPositionEntryPanel& panel)
{
    tPoint3 point(kUnset, kUnset, kUnset);
    // An incomplete place gives what it has; the rest stays unset.
    (void)panel.GetPosition().GetLatLongHeight(point.x, point.y, point.z);
    return point;
}

// Latitude and longitude are both needed to show a place; the height may be unset. With either one
// missing the panel is emptied, so values of an earlier pair don't linger.
void ShowPoint(CPositionEntryPanel& panel, const tPoint3& point)
{
    if (IsSet(point.x) && IsSet(point.y)) {
        panel.SetLatLongHeightPoint(point.x, point.y, point.z);
    } else {
        panel.Clear();
    }
}

}  // namespace

CLocalSiteVectorDialog::CLocalSiteVectorDialog(tViewWindows* windows,
                                               tMapStateSource mapState,
                                               QWidget* parent)
    : CValidatingDialog(MakeTemplate(), parent)
    , m_windows(windows)
    , m_mapStateSource(std::move(mapState))
{
    setModal(false);
    OnNotify(kMapBox, plat::ui::BN_CLICKED, [this] { OnMapBox(); });
    // Odd entries are the edits. Moving to the name or the map box leaves the flag alone, so a
    // pick still goes to the side last edited.
    for (int i = 1; i < 6; i += 2) {
        OnNotify(kFromIds[i], plat::ui::EN_SETFOCUS, [this] { m_fromActive = true; });
        OnNotify(kToIds[i], plat::ui::EN_SETFOCUS, [this] { m_fromActive = false; });
    }
}

// A map lock still held here would otherwise outlast the dialog.
CLocalSiteVectorDialog::~CLocalSiteVectorDialog()
{
    Release();
}

// Starts an opening for the owner, which must stay alive until Release drops the pointer.
void CLocalSiteVectorDialog::Setup(tLocalSiteVectorOwner& owner, bool addMode)
{
    // A dialog opened again over an earlier opening starts afresh.
    Release();
    m_owner = &owner;
    m_addMode = addMode;
    const int kind =
        addMode ? CLocalSiteManager::kAddVectorKind : CLocalSiteManager::kEditVectorKind;
    setWindowTitle(LoadResString(addMode ? kAddCaption : kEditCaption));
    plat::ui::SetHelpId(*this, addMode ? kAddHelp : kEditHelp);
    if (m_windows != nullptr) {
        m_windows->PlaceWindow(kind, this);
    }
    // Where it was, at the size its controls need.
    resize(sizeHint());
    SetDlgItemText(plat::ui::IDC_OK, LoadResString(addMode ? kAddButtonText : kOkText));
    m_fromActive = true;
    m_fromPanel = CreatePositionEntryPanel(*this, kFromIds[0], kFromIds[1], kFromIds[2],
                                           kFromIds[3], kFromIds[4], kFromIds[5]);
    m_toPanel = CreatePositionEntryPanel(*this, kToIds[0], kToIds[1], kToIds[2], kToIds[3],
                                         kToIds[4], kToIds[5]);
    LabelPanels();
    tCommonSettings& settings = GetCommonSettings();
    m_unitsSubscription =
        settings.GetUnitsSettings().SubscribeScoped(this, &CLocalSiteVectorDialog::OnUnitsEvent);
    m_styleSubscription =
        settings.GetDisplayStyle().SubscribeScoped(this, &CLocalSiteVectorDialog::OnStyleEvent);
    m_systemSubscription = settings.GetCoordSysSettings().SubscribeScoped(
        this, &CLocalSiteVectorDialog::OnSystemEvent);
    // The source is asked anew at each opening and may be empty or give null; the dialog then
    // works by typing alone.
    m_mapState = m_mapStateSource ? m_mapStateSource() : nullptr;
    if (m_mapState != nullptr) {
        m_mapSubscription =
            m_mapState->SubscribeScoped(this, &CLocalSiteVectorDialog::OnMapStateEvent);
    }
    EnableDlgItem(kMapBox, false);
    // The tick comes from the manager, where OnMapBox keeps it between openings. If it is set and
    // the map has data, UpdateMapCheck takes the lock at once.
    CheckDlgButton(kMapBox, owner.GetLocalSiteManager().GetPickFromMap());
    (void)UpdateMapCheck();
    m_fromPanel->FocusEdit(0);
}

// Runs at setup and again after each relevant settings change. The general configuration comes
// first, so that the height kind, form and captions set here are applied on top of it.
void CLocalSiteVectorDialog::LabelPanels()
{
    tDisplayFormats& formats = GetDisplayFormats();
    for (const auto& [panel, first] :
         {std::pair{m_fromPanel.get(), kFromCaptions}, std::pair{m_toPanel.get(), kToCaptions}}) {
        if (panel == nullptr) {
            continue;
        }
        formats.ConfigurePositionPanel(*panel);
        // Plane coordinates and the height of the grid triple, the values the
        // calibration works on.
        panel->SetHeightKind(1);
        panel->SetCoordinateForm(6);
        for (int i = 0; i < 3; ++i) {
            panel->SetCaptionText(6 + i, LoadResString(first + i));
        }
        panel->UpdateCaptions();
    }
}

// Shows a pair, with a default name if none is given. In add mode the default also advances the
// index: Load(4, "") shows number 5 and keeps 5, so the Load after a successful add shows 6. In
// edit mode the index stays as passed, since OnOK gives it back to the owner.
void CLocalSiteVectorDialog::Load(int index, const QString& name, const tControlPair& pair)
{
    m_index = index;
    QString shown = name;
    if (shown.isEmpty()) {
        shown = LoadResString(kDefaultNameText) + QString::number(index + 1);
        if (m_addMode) {
            ++m_index;
        }
    }
    SetDlgItemText(kNameEdit, shown);
    GotoDlgCtrl(kNameEdit);
    if (m_fromPanel != nullptr && m_toPanel != nullptr) {
        ShowPoint(*m_fromPanel, pair.from);
        ShowPoint(*m_toPanel, pair.to);
    }
}

// Takes a position picked on the map into the active panel. It is ignored when the dialog is not
// set up, the box is not ticked or the point is unset.
void CLocalSiteVectorDialog::OnSelectedPoint(const CtPosition& point)
{
    if (!IsSetUp() || !IsDlgButtonChecked(kMapBox) || !point.IsSet()) {
        return;
    }
    CPositionEntryPanel* panel = m_fromActive ? m_fromPanel.get() : m_toPanel.get();
    if (panel != nullptr) {
        CtPosition copy = point;
        // The copy takes the coordinate system of the panel's stored position; the caller's point
        // stays as it was.
        copy.SetCoordinateSystem(panel->GetStoredPosition().GetCoordinateSystem());
        panel->SetPosition(copy);
    }
}

// Enables the box only while the map has data. The tick itself is kept, so when data goes the lock
// is given back, and when data returns picking resumes.
bool CLocalSiteVectorDialog::UpdateMapCheck()
{
    const bool hasData = IsSetUp() && m_mapState != nullptr && m_mapState->HasData();
    EnableDlgItem(kMapBox, hasData);
    SyncLock();
    return hasData;
}

void CLocalSiteVectorDialog::OnMapBox()
{
    if (!IsSetUp()) {
        return;
    }
    m_owner->GetLocalSiteManager().SetPickFromMap(IsDlgButtonChecked(kMapBox));
    SyncLock();
}

// Brings the lock in line with the box. m_locked records whether this dialog holds it, so repeated
// calls don't nest: two calls with the box ticked make one BeginUpdate, and unticking makes one
// EndUpdate.
void CLocalSiteVectorDialog::SyncLock()
{
    if (m_mapState == nullptr) {
        return;  // no map, no lock: Release gave back the one it held
    }
    const QWidget* box = GetDlgItem(kMapBox);
    const bool wanted =
        IsSetUp() && box != nullptr && box->isEnabled() && IsDlgButtonChecked(kMapBox);
    if (wanted == m_locked) {
        return;
    }
    if (wanted) {
        m_mapState->BeginUpdate();
    } else {
        m_mapState->EndUpdate();
    }
    m_locked = wanted;
}

// Can run repeatedly, as when EndDialog hides the window and Finish then calls it too: the second
// run finds nothing held. The lock must go back before m_mapState is cleared, and the
// subscriptions end before the panels their handlers use are destroyed.
void CLocalSiteVectorDialog::Release()
{
    if (m_locked && m_mapState != nullptr) {
        m_mapState->EndUpdate();
    }
    m_locked = false;
    m_owner = nullptr;
    m_mapSubscription.Reset();
    m_unitsSubscription.Reset();
    m_styleSubscription.Reset();
    m_systemSubscription.Reset();
    m_mapState = nullptr;
    m_fromPanel.reset();
    m_toPanel.reset();
}

void CLocalSiteVectorDialog::hideEvent(QHideEvent* event)
{
    // The window going (not the desktop minimising it) ends this opening.
    if (!event->spontaneous()) {
        Release();
    }
    CValidatingDialog::hideEvent(event);
}

void CLocalSiteVectorDialog::OnOK()
{
    if (!IsSetUp() || m_fromPanel == nullptr || m_toPanel == nullptr) {
        return;
    }
    const bool swapped = GetCommonSettings().GetDisplayStyle().IsCoordinateOrderSwapped();
    // Validate returns true when the input is refused. From is checked first, and To is not
    // checked until From passes, so one problem is reported at a time.
    if (m_fromPanel->Validate(swapped, true) || m_toPanel->Validate(swapped, true)) {
        return;  // the panel has said what is wrong and has the focus
    }
    const QString name = GetDlgItemText(kNameEdit);
    const tPoint3 from = StoredPoint(*m_fromPanel);
    const tPoint3 to = StoredPoint(*m_toPanel);
    if (m_addMode) {
        (void)m_owner->OnAddPair(name, from, to);
        // Adding keeps the dialog open for the next pair: the panels are emptied, the default name
        // moves on by one and picks start again at From, although the focus is in the name.
        tControlPair empty;
        empty.from = tPoint3(kUnset, kUnset, kUnset);
        empty.to = empty.from;
        Load(m_index, QString(), empty);
        m_fromActive = true;
        return;
    }
    (void)m_owner->OnEditPair(m_index, name, from, to);
    Finish(plat::ui::IDC_OK);
}

void CLocalSiteVectorDialog::OnCancel()
{
    // Read before Finish, which clears the owner. A cancelled opening leads back to the local site
    // window; a dialog that was not set up just closes.
    const bool wasSetUp = IsSetUp();
    Finish(plat::ui::IDC_CANCEL);
    if (wasSetUp && m_windows != nullptr) {
        (void)m_windows->Open(CLocalSiteManager::kLocalSiteKind);
    }
}

void CLocalSiteVectorDialog::Finish(int result)
{
    // The owner is told while the dialog is still set up, because EndDialog can hide the window
    // and so release everything, the owner pointer included.
    if (tLocalSiteVectorOwner* owner = m_owner) {
        (void)owner->OnDialogClosed();
    }
    EndDialog(result);
    Release();
}

void CLocalSiteVectorDialog::OnUnitsChanged()
{
    LabelPanels();
}

void CLocalSiteVectorDialog::OnDisplayStyleChanged()
{
    LabelPanels();
}

void CLocalSiteVectorDialog::OnMapStateEvent(std::uint16_t event)
{
    if ((event & tMapState::kDataChanged) != 0) {
        (void)UpdateMapCheck();
    }
}

void CLocalSiteVectorDialog::OnUnitsEvent(std::uint16_t bits)
{
    // Only these changes affect how the panels show coordinates and heights; an event with none of
    // the bits leaves the panels alone.
    constexpr std::uint16_t kWatched = tUnitsSettings::kCoordinateUnitsChanged
                                       | tUnitsSettings::kHeightUnitsChanged
                                       | tUnitsSettings::kAltitudeReferenceChanged;
    if ((bits & kWatched) != 0) {
        OnUnitsChanged();
    }
}

void CLocalSiteVectorDialog::OnStyleEvent(std::uint16_t bits)
{
    if ((bits & (tDisplayStyle::kAngleFormatChanged | tDisplayStyle::kCoordinateOrderChanged))
        != 0) {
        OnDisplayStyleChanged();
    }
}

// Any change of the coordinate system can alter the plane coordinates shown, so the event's value
// is not examined.
void CLocalSiteVectorDialog::OnSystemEvent(std::uint8_t /*event*/)
{
    LabelPanels();
}
