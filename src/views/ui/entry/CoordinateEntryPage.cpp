/*
 * Logs positions into the feature being captured, either typed in a panel or picked on the map.
 * Both ways end in LogEnteredPosition, which reads the panel, so a map point is first shown there.
 * The map box chooses the way: UpdateMapCheck passes its state to the capture controller and sets
 * the log button, while SetLocked pairs the map state's BeginUpdate and EndUpdate. The
 * subscriptions start in the constructor but the panel exists only after OnInitDialog, so the
 * methods that use it check for null. Changes of units, coordinate system or display style only
 * set the panel up again.
 */
#include "views/ui/entry/CoordinateEntryPage.h"

#include "core/formats/DisplayFormats.h"
#include "core/formats/PositionEntryPanel.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/TimeManager.h"
#include "core/settings/UnitsSettings.h"
#include "data/entries/CapturePosition.h"
#include "data/features/FeatureManager.h"
#include "data/features/OpenFeature.h"
#include "data/features/Position.h"
#include "data/selection/SelectionManager.h"
#include "gui/PositionEntryControls.h"
#include "mapview/MapState.h"
#include "mapview/capture/CaptureController.h"
#include "platform/kernel/Services.h"

#include <QAbstractButton>

namespace {

constexpr int kLogText = 8036;
constexpr int kDeleteLastText = 8037;
constexpr int kMapBoxText = 8038;

// Rows 0 to 2 each pair a caption with an edit, both made without text; OnInitDialog hands their
// ids to the panel. The box takes row 3 and the two buttons share row 4.
plat::ui::DialogTemplate MakeTemplate()
{
    using plat::ui::ControlKind;
    plat::ui::DialogTemplate made{CCoordinateEntryPage::kTemplate, QString(), 0, {}};
    for (int row = 0; row < 3; ++row) {
        made.controls.push_back(
            {CCoordinateEntryPage::kCaptions[row], ControlKind::Label, QString(), row, 0});
        made.controls.push_back(
            {CCoordinateEntryPage::kEdits[row], ControlKind::Edit, QString(), row, 1, 2});
    }
    made.controls.push_back({CCoordinateEntryPage::kMapBox, ControlKind::CheckBox,
                             LoadResString(kMapBoxText), 3, 0, 3});
    made.controls.push_back(
        {CCoordinateEntryPage::kLogButton, ControlKind::Button, LoadResString(kLogText), 4, 1});
    made.controls.push_back({CCoordinateEntryPage::kDeleteLastButton, ControlKind::Button,
                             LoadResString(kDeleteLastText), 4, 2});
    return made;
}

}  // namespace

CCoordinateEntryPage::CCoordinateEntryPage(QWidget* parent,
                                           tCoordinateEntrySheet& sheet,
                                           tCaptureController& controller,
                                           CFeatureManager& features,
                                           tMapState* mapState,
                                           CSelectionManager* selection)
    : CValidatingDialog(MakeTemplate(), parent)
    , m_sheet(sheet)
    , m_controller(controller)
    , m_features(features)
    , m_mapState(mapState)
    , m_selection(selection)
{
    // Without a selection manager or a map state the matching subscription is left out, and typed
    // entry works all the same.
    if (m_selection != nullptr) {
        m_selectionSubscription = m_selection->GetSelectionNotifier().SubscribeScoped(
            this, &CCoordinateEntryPage::OnSelectionChanged);
    }
    OnNotify(kMapBox, plat::ui::BN_CLICKED, [this] { OnMapBox(); });
    OnNotify(kLogButton, plat::ui::BN_CLICKED, [this] { (void)LogEnteredPosition(true); });
    OnNotify(kDeleteLastButton, plat::ui::BN_CLICKED, [this] { DeleteLastPosition(); });
    if (m_mapState != nullptr) {
        m_mapSubscription =
            m_mapState->SubscribeScoped(this, &CCoordinateEntryPage::OnMapStateEvent);
    }
    tCommonSettings& settings = GetCommonSettings();
    // The scoped subscriptions are kept in members, so that they last as long as the page.
    m_unitsSubscription =
        settings.GetUnitsSettings().SubscribeScoped(this, &CCoordinateEntryPage::OnUnitsEvent);
    m_systemSubscription =
        settings.GetCoordSysSettings().SubscribeScoped(this, &CCoordinateEntryPage::OnSystemEvent);
    m_styleSubscription =
        settings.GetDisplayStyle().SubscribeScoped(this, &CCoordinateEntryPage::OnStyleEvent);
}

CCoordinateEntryPage::~CCoordinateEntryPage()
{
    // The map state's lock goes with the page.
    SetLocked(false);
}

bool CCoordinateEntryPage::OnInitDialog()
{
    (void)CValidatingDialog::OnInitDialog();
    m_panel = CreatePositionEntryPanel(*this, kCaptions[0], kEdits[0], kCaptions[1], kEdits[1],
                                       kCaptions[2], kEdits[2]);
    m_panel->FocusEdit(0);
    // The controller remembers the choice between pages, so a page opened while positions come
    // from the map checks its box and takes its lock at once.
    if (m_mapState != nullptr && m_mapState->HasData()) {
        CheckDlgButton(kMapBox, m_controller.IsFromMap());
        SetLocked(m_controller.IsFromMap());
    }
    // Must follow the restored check: it writes the box's state back to the controller, and a box
    // not yet restored would switch the map entry off.
    UpdateMapCheck();
    UpdateCount();
    return true;
}

tOpenFeature* CCoordinateEntryPage::OpenFeature() const
{
    return m_features.GetOpenFeature();
}

// m_locked makes repeated calls harmless: opening with the box checked calls BeginUpdate once, a
// second true does nothing, and the destructor's false calls EndUpdate once. An unpaired call
// would leave the map state's updates out of balance.
void CCoordinateEntryPage::SetLocked(bool locked)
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

void CCoordinateEntryPage::UpdateMapCheck()
{
    const bool hasData = m_mapState != nullptr && m_mapState->HasData();
    // With data but no open feature the box is only disabled and keeps its check. Without data it
    // is also cleared and the lock released, before the controller is told the new state.
    EnableDlgItem(kMapBox, hasData && OpenFeature() != nullptr);
    if (!hasData) {
        CheckDlgButton(kMapBox, false);
        SetLocked(false);
    }
    m_controller.SetFromMap(IsDlgButtonChecked(kMapBox));
    EnableDlgItem(kLogButton, !IsDlgButtonChecked(kMapBox) && OpenFeature() != nullptr);
}

void CCoordinateEntryPage::OnMapBox()
{
    SetLocked(IsDlgButtonChecked(kMapBox));
    UpdateMapCheck();
}

void CCoordinateEntryPage::UpdateCount()
{
    tOpenFeature* open = OpenFeature();
    // Without an open feature the sheet shows 0 and both buttons are disabled.
    const int count = open != nullptr ? open->GetNextPositionNumber() : 0;
    m_sheet.SetCountText(count);
    // A point feature has its position replaced by the next log, so there is no last one to
    // delete.
    EnableDlgItem(kDeleteLastButton, open != nullptr && count != 0 && !open->IsPointFeature());
    EnableDlgItem(kLogButton, open != nullptr && !IsDlgButtonChecked(kMapBox));
}

bool CCoordinateEntryPage::LogEnteredPosition(bool clearAfter)
{
    const bool swapped = GetCommonSettings().GetDisplayStyle().IsCoordinateOrderSwapped();
    // Validate answers true on a fault, hence the reversed sense here. The coordinate order is
    // read at each log, so a change of style needs no copy kept in the page.
    if (m_panel == nullptr || m_panel->Validate(swapped, true)) {
        return false;
    }
    tOpenFeature* open = OpenFeature();
    if (open == nullptr) {
        return false;
    }
    const CtPosition position = m_panel->GetPosition();
    tCapturePosition record;
    (void)position.GetLatLongHeight(record.x, record.y, record.z);
    record.time = plat::Services::Get<CTimeManager>().GetNow();
    // Set for points from the map as well, since they are logged through this method too.
    record.manualFlag = 1;
    // The block left by the last ShowPosition goes into the record. It is dropped only after a
    // successful log with clearAfter or by the next ShowPosition, so a refused log can be tried
    // again with the same data.
    if (m_extraBlock) {
        record.hasQuality = 1;
        record.quality = *m_extraBlock;
    }
    // A point keeps one position: the new one replaces it, but only once the
    // capture has taken it.
    if (!m_controller.LogPosition(record, open->IsPointFeature())) {
        return false;
    }
    if (clearAfter) {
        m_panel->Clear();
        m_extraBlock.reset();
    }
    UpdateCount();
    return true;
}

void CCoordinateEntryPage::ShowPosition(const CtPosition& position, const tPrecision* block)
{
    if (m_panel != nullptr) {
        m_panel->SetPosition(position);
    }
    // Cleared first, so a point without a block does not inherit that of an earlier vertex. The
    // block is stored as a copy and does not depend on the vertex afterwards.
    m_extraBlock.reset();
    if (block != nullptr) {
        m_extraBlock = *block;
    }
}

// The argument is not used; the point is read from the selection manager. Nothing happens unless
// the controller takes positions from the map and a set point is selected.
void CCoordinateEntryPage::OnSelectionChanged(tSelection* /*selection*/)
{
    if (m_selection == nullptr || !m_controller.IsFromMap()) {
        return;
    }
    const CtPosition* point = m_selection->GetSelectedPoint();
    if (point == nullptr || !point->IsSet()) {
        return;
    }
    // A vertex of a feature brings its precision block along.
    const tPrecision* block = nullptr;
    if (tFeature* feature = m_selection->GetSelectedFeature()) {
        if (tPosition* vertex = feature->GetPosition(m_selection->GetSelectedVertexIndex())) {
            block = vertex->GetQuality();
        }
    }
    // The pointer leads into the selection, so a copy keeps the position steady while it is shown
    // and logged.
    const CtPosition copy = *point;
    ShowPosition(copy, block);
    // Logged without clearing, so the panel goes on showing the point just taken.
    if (IsDlgButtonChecked(kMapBox)) {
        (void)LogEnteredPosition(false);
    }
}

void CCoordinateEntryPage::DeleteLastPosition()
{
    tOpenFeature* open = OpenFeature();
    if (open == nullptr || open->IsPointFeature()) {
        return;
    }
    const std::int32_t count = open->GetNextPositionNumber();
    if (count == 0) {
        return;
    }
    // The next position number is one past the last index: with 5 positions the search starts at
    // 4. A negative answer means there is nothing to delete.
    const std::int32_t index = open->FindNextSegmentStart(count - 1);
    if (index < 0) {
        return;
    }
    open->DeletePosition(index, false, true);
    // Brings the sheet's count up to date and disables the button once nothing is left.
    UpdateCount();
}

// The panel is configured before its captions are updated, so that they match the new settings.
void CCoordinateEntryPage::RefreshPanelLabels()
{
    if (m_panel != nullptr) {
        GetDisplayFormats().ConfigurePositionPanel(*m_panel);
        m_panel->UpdateCaptions();
    }
}

void CCoordinateEntryPage::OnMapStateEvent(std::uint16_t event)
{
    if (event == tMapState::kDataChanged) {
        UpdateMapCheck();
    }
}

void CCoordinateEntryPage::OnUnitsEvent(std::uint16_t bits)
{
    constexpr std::uint16_t kWatched = tUnitsSettings::kCoordinateUnitsChanged
                                       | tUnitsSettings::kHeightUnitsChanged
                                       | tUnitsSettings::kAltitudeReferenceChanged;
    // One event may carry several changes as bits, so a single watched bit among others is enough;
    // other unit changes leave the panel alone.
    if ((bits & kWatched) != 0) {
        RefreshPanelLabels();
    }
}

// Any event of the coordinate system sets the panel up again, with no choice by kind.
void CCoordinateEntryPage::OnSystemEvent(std::uint8_t /*event*/)
{
    RefreshPanelLabels();
}

void CCoordinateEntryPage::OnStyleEvent(std::uint16_t bits)
{
    if ((bits & (tDisplayStyle::kAngleFormatChanged | tDisplayStyle::kCoordinateOrderChanged))
        != 0) {
        RefreshPanelLabels();
    }
}
