/*
 * Keeps a panel for one selected position in step with the document and turns button and menu
 * commands into selection changes or position edits. Stepping commands do not redraw: they change
 * the selection, whose notification runs UpdateFromSelection and then RefreshAll. The held
 * features m_current, m_first and m_last, with m_index, decide which buttons are enabled and where
 * a step leads. OnCreate has to run before OnInitialUpdate, because it makes the formatters that
 * UpdateFromSelection uses. File events drop and rebuild the held features, so that none of them
 * outlives the file's data.
 */
#include "views/ui/query/QueryPositionView.h"

#include "comui/ui/TabSheet.h"
#include "core/formats/PrecisionValue.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/TimeManager.h"
#include "core/settings/UnitsSettings.h"
#include "data/features/FeatureIterator.h"
#include "data/features/FeatureManager.h"
#include "data/features/Position.h"
#include "data/features/TypedFeature.h"
#include "data/file/RVXDataFile.h"
#include "data/selection/SelectionManager.h"
#include "mapview/MapState.h"
#include "mapview/ui/DropDownButton.h"
#include "mapview/ui/MapDocument.h"
#include "platform/kernel/Unset.h"
#include "platform/ui/Dialog.h"
#include "platform/user/MessageEvent.h"
#include "views/ui/query/QueryTemplates.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Decides which features count for navigation. StepFeature skips features that fail this test and
// AddToEnds ignores them, so a feature held as an end had at least one position when it was taken.
bool HasPositions(tFeature* feature)
{
    return feature != nullptr && feature->GetKind() != tFeature::kOpen
           && feature->GetPositionCount() > 0;
}

}  // namespace

CQueryPositionView::CQueryPositionView(tMapDocument& document, tMapState* mapState)
    : m_document(document)
    , m_mapState(mapState)
{
    m_form = new plat::ui::Dialog(LoadQueryTemplate(kFormId), this);
    // Qt::Widget takes away the dialog's window type, so the form is embedded in this view's
    // layout instead of opening as a window of its own. The tab pages get the same treatment
    // below.
    m_form->setWindowFlags(Qt::Widget);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_form);
    m_tabs = std::make_unique<CTabSheet>(m_form->GetItem<QTabWidget>(kTabs), m_form);
    // The pages are children of the tabs from the start.
    QTabWidget* tabs = m_tabs->GetControl();
    m_pages[kDetailsTab] = new plat::ui::Dialog(LoadQueryTemplate(28352), tabs);
    m_pages[kPrecisionTab] = new plat::ui::Dialog(LoadQueryTemplate(28353), tabs);
    m_pages[kQualityTab] = new plat::ui::Dialog(LoadQueryTemplate(28354), tabs);
    for (plat::ui::Dialog* page : m_pages) {
        page->setWindowFlags(Qt::Widget);
    }
    using plat::ui::BN_CLICKED;
    // Relies on the ten button ids being consecutive, 29101 to 29110. The id is captured by value,
    // so a click runs the command with the same number. GetToolTipText gives an empty string for
    // the four second buttons.
    for (int id = kFirstPosition; id <= kFeatureEnd2; ++id) {
        m_form->OnNotify(id, BN_CLICKED, [this, id] { RunCommand(static_cast<unsigned>(id)); });
        if (QWidget* button = m_form->GetDlgItem(id)) {
            button->setToolTip(GetToolTipText(id));
        }
    }
    // The second buttons repeat the first ones for the keyboard.
    for (const int id : {kFeatureStart2, kPreviousPosition2, kNextPosition2, kFeatureEnd2}) {
        if (QWidget* button = m_form->GetDlgItem(id)) {
            // Hidden buttons keep the click handlers set above, and UpdateNavigation enables and
            // disables them together with their visible twins.
            button->hide();
        }
    }
    // The drop-down's commands reach the form.
    m_form->Messages().On(plat::WM_COMMAND, [this](quintptr command, qintptr) {
        // The low 16 bits of a WM_COMMAND parameter hold the command id and the high bits a
        // notification code. For example, 0x00011F2B gives 0x1F2B, which is 7979, kDeletePosition.
        RunCommand(static_cast<unsigned>(command & 0xFFFFU));
        return qintptr{0};
    });
    // Key presses that a focused child leaves unhandled climb to the form, where eventFilter sees
    // them before the dialog does.
    m_form->installEventFilter(this);
    setFocusProxy(m_form);
    // The pages and the drop-down are there before the frame fits the view.
    for (plat::ui::Dialog* page : m_pages) {
        (void)page->Create();
    }
    const tUnitsSettings& units = GetCommonSettings().GetUnitsSettings();
    (void)m_tabs->AddPage(m_pages[kDetailsTab], LoadResString(5774));
    (void)m_tabs->AddPage(m_pages[kPrecisionTab], LoadResString(units.GetConfidenceTextId()));
    (void)m_tabs->AddPage(m_pages[kQualityTab], LoadResString(5781));
    // The drop-down button takes the place kept for it.
    m_dropDown = new CDropDownButton();
    QWidget* place = m_form->GetDlgItem(kDropDownPlace);
    if (m_dropDown->Create(LoadResString(7977), place ? place->geometry() : QRect(), m_form,
                           kDropDown)) {
        // Puts the button into the placeholder's grid cell with the same span, so it follows the
        // layout when the form is resized. The placeholder is hidden because both now share that
        // cell.
        if (auto* grid = qobject_cast<QGridLayout*>(m_form->layout()); grid && place) {
            const int index = grid->indexOf(place);
            int row = 0;
            int column = 0;
            int rows = 1;
            int columns = 1;
            grid->getItemPosition(index, &row, &column, &rows, &columns);
            place->hide();
            grid->addWidget(m_dropDown, row, column, rows, columns);
        }
    }
}

// Unsubscribes first, so no notification can make the view take new references while it gives up
// the old ones. The map state lock ends here and not in OnDestroyView. m_locked pairs EndUpdate
// with the BeginUpdate in OnCreate, so a view destroyed without OnCreate leaves the map state's
// count alone.
CQueryPositionView::~CQueryPositionView()
{
    Unsubscribe();
    ReleaseAll();
    if (m_locked && m_mapState != nullptr) {
        m_mapState->EndUpdate();
        m_locked = false;
    }
}

CFeatureManager& CQueryPositionView::Features() const
{
    return m_document.GetFeatureManager();
}

CSelectionManager& CQueryPositionView::Selection() const
{
    return m_document.GetSelectionManager();
}

bool CQueryPositionView::IsFileOpen() const
{
    return Features().GetDataFile().IsOpen();
}

plat::ui::Dialog& CQueryPositionView::GetPage(int tab) const
{
    // A tab number out of range is brought to the nearest page: -1 gives the details page and 7
    // the quality page.
    return *m_pages[std::clamp(tab, 0, 2)];
}

QString CQueryPositionView::GetToolTipText(int id)
{
    // The texts have consecutive ids in button order: kNextPosition, 29104, gives 7971 + 3 = 7974.
    // An id outside the first six buttons gives an empty string.
    return id >= kFirstPosition && id <= kLastPosition ? LoadResString(7971 + id - kFirstPosition)
                                                       : QString();
}

// Looks on the form first and then on the pages in tab order, so the form wins if an id exists in
// both. An unknown id gives an empty string.
QString CQueryPositionView::GetItemText(int id) const
{
    if (m_form->GetDlgItem(id) != nullptr) {
        return m_form->GetDlgItemText(id);
    }
    for (const plat::ui::Dialog* page : m_pages) {
        if (page->GetDlgItem(id) != nullptr) {
            return page->GetDlgItemText(id);
        }
    }
    return {};
}

// Searches in the same order as GetItemText and writes to the first control found. An id that
// exists nowhere is ignored.
void CQueryPositionView::SetText(int id, const QString& text)
{
    if (m_form->GetDlgItem(id) != nullptr) {
        m_form->SetDlgItemText(id, text);
        return;
    }
    for (plat::ui::Dialog* page : m_pages) {
        if (page->GetDlgItem(id) != nullptr) {
            page->SetDlgItemText(id, text);
            return;
        }
    }
}

bool CQueryPositionView::OnCreate()
{
    // The formatters come before the subscriptions, so a notification that leads to a redraw finds
    // them in place.
    CreateFormatters();
    m_selectionSubscription = Selection().GetSelectionNotifier().SubscribeScoped(
        this, &CQueryPositionView::OnSelectionChanged);
    m_fileSubscription =
        Features().GetDataFile().SubscribeScoped(this, &CQueryPositionView::OnFileEvent);
    SubscribeFeatures();
    tCommonSettings& settings = GetCommonSettings();
    m_unitsSubscription =
        settings.GetUnitsSettings().SubscribeScoped(this, &CQueryPositionView::OnUnitsChanged);
    m_styleSubscription = settings.GetDisplayStyle().SubscribeScoped(
        this, &CQueryPositionView::OnDisplayStyleChanged);
    m_timeSubscription = GetTimeManager().SubscribeScoped(this, &CQueryPositionView::OnTimeChanged);
    m_systemSubscription = settings.GetCoordSysSettings().SubscribeScoped(
        this, &CQueryPositionView::OnCoordinateSystemChanged);
    if (m_mapState != nullptr) {
        m_mapState->BeginUpdate();
        m_locked = true;
    }
    return true;
}

void CQueryPositionView::SubscribeFeatures()
{
    // Reached from OnCreate and again after a file has been read. The test keeps a subscription
    // that is still active from being replaced.
    if (!m_featureSubscription.IsActive()) {
        m_featureSubscription =
            Features().SubscribeScoped(this, &CQueryPositionView::OnFeatureEvent);
    }
}

// Ends the subscriptions in the reverse order of OnCreate.
void CQueryPositionView::Unsubscribe()
{
    m_systemSubscription.Reset();
    m_timeSubscription.Reset();
    m_styleSubscription.Reset();
    m_unitsSubscription.Reset();
    m_featureSubscription.Reset();
    m_fileSubscription.Reset();
    m_selectionSubscription.Reset();
}

void CQueryPositionView::OnInitialUpdate()
{
    CVelmorView::OnInitialUpdate();
    // The ends must be known before RefreshAll, since UpdateNavigation compares the current
    // feature with them. The selection is read here as well because it may have been made before
    // the view subscribed to its changes.
    ResetEnds();
    UpdateFromSelection();
    RefreshAll();
    // The first button is disabled when the selection is already on the file's first position, so
    // the focus then goes to the last button. If both are disabled, the focus is left where it is.
    if (m_form->GetDlgItem(kFirstPosition)->isEnabled()) {
        m_form->GotoDlgCtrl(kFirstPosition);
    } else if (m_form->GetDlgItem(kLastPosition)->isEnabled()) {
        m_form->GotoDlgCtrl(kLastPosition);
    }
    m_tabs->ShowPage(kDetailsTab);
}

// Gives up the references while the document is still in use by the view. The lock on the map
// state stays until the destructor.
void CQueryPositionView::OnDestroyView()
{
    Unsubscribe();
    ReleaseAll();
    CVelmorView::OnDestroyView();
}

bool CQueryPositionView::eventFilter(QObject* watched, QEvent* event)
{
    // Escape does not close the window.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
    }
    return CVelmorView::eventFilter(watched, event);
}

// Also called when the units or the angle format change, replacing the whole set, so callers
// redraw afterwards.
void CQueryPositionView::CreateFormatters()
{
    tDisplayFormats& formats = GetDisplayFormats();
    m_latitude = formats.CreateLatitudeField();
    m_longitude = formats.CreateLongitudeField();
    m_height = formats.CreateHeightField();
    m_easting = formats.CreateCoordinateField();
    m_northing = formats.CreateCoordinateField2();
    // Eastings and northings are shown with a fixed three decimals instead of a number of
    // significant digits.
    for (CtDistanceField* field : {m_easting.get(), m_northing.get()}) {
        field->SetSignificantDigits(false);
        field->SetDecimals(3);
    }
    m_date = formats.CreateDateField();
    m_time = formats.CreateTimeField();
    m_precision = formats.CreatePrecisionField();
    m_bearing = formats.CreateBearingField();
}

// --- Notifications

void CQueryPositionView::OnSelectionChanged(tSelection* /*previous*/)
{
    UpdateFromSelection();
    RefreshAll();
}

void CQueryPositionView::OnFileEvent(std::int32_t code, std::int32_t /*value*/)
{
    switch (code) {
    case tRVXDataFile::kEventOpened:
        // Without this subscription no feature events arrive while the file is being read.
        // kEventRead subscribes again and finds the ends in one scan.
        m_featureSubscription.Reset();
        break;
    case tRVXDataFile::kEventRead:
        SubscribeFeatures();
        ResetEnds();
        RefreshAll();
        break;
    case tRVXDataFile::kEventClosing:
    case tRVXDataFile::kEventDropped:
        // The references go before the file's data does. With m_first and m_last empty, RefreshAll
        // disables the navigation buttons, and the index of -1 means no selected position.
        ReleaseAll();
        m_index = -1;
        m_vertex = -1;
        m_point.Clear();
        RefreshAll();
        break;
    case tRVXDataFile::kEventSettled:
        RefreshAll();
        break;
    default:
        break;
    }
}

void CQueryPositionView::OnFeatureEvent(std::int32_t code, tFeature* feature, std::int32_t)
{
    if (feature == nullptr) {
        return;
    }
    switch (code) {
    case 0:
    case 1:
        // Scans again only if the feature is an end, lies outside the ends, or an end is missing.
        // With ends at entries 2 and 9, an event for entry 5 is ignored, while one for entry 1, 2
        // or 12 leads to a scan.
        if (feature == m_first || feature == m_last || m_first == nullptr || m_last == nullptr
            || ComesBefore(feature, m_first) || ComesBefore(m_last, feature)) {
            ResetEnds();
            UpdateNavigation();
        }
        break;
    case 4:
    case 10:
        if (feature == m_current) {
            RefreshAll();
        }
        break;
    case 5:
        // The current feature may have just received its first position, so it is offered to
        // AddToEnds as well as redrawn.
        if (feature == m_current && feature->GetKind() == tFeature::kNotInFeature) {
            RefreshAll();
            AddToEnds(feature);
        }
        break;
    case 7:
        AddToEnds(feature);
        break;
    default:
        break;
    }
}

void CQueryPositionView::OnUnitsChanged(std::uint16_t /*bits*/)
{
    if (QTabWidget* tabs = m_tabs->GetControl()) {
        tabs->setTabText(
            kPrecisionTab,
            LoadResString(GetCommonSettings().GetUnitsSettings().GetConfidenceTextId()));
    }
    // New formatters are needed before the redraw, or the values would still appear in the old
    // units.
    CreateFormatters();
    RefreshAll();
}

void CQueryPositionView::OnDisplayStyleChanged(std::uint16_t bits)
{
    // A changed angle format needs new formatters; a changed coordinate order or null string only
    // needs a redraw. Other style bits are ignored.
    if ((bits & tDisplayStyle::kAngleFormatChanged) != 0) {
        CreateFormatters();
    }
    if ((bits
         & (tDisplayStyle::kAngleFormatChanged | tDisplayStyle::kCoordinateOrderChanged
            | tDisplayStyle::kNullStringChanged))
        != 0) {
        RefreshAll();
    }
}

void CQueryPositionView::OnTimeChanged(std::uint8_t /*change*/)
{
    RefreshAll();
}

void CQueryPositionView::OnCoordinateSystemChanged(std::uint8_t /*change*/)
{
    // Without a current system the point keeps the one it has. Only the coordinates are redrawn,
    // as navigation does not depend on the system.
    if (const CtCoordinateSystem* system =
            GetCommonSettings().GetCoordSysSettings().GetCurrentSystem()) {
        m_point.SetCoordinateSystem(*system);
    }
    ShowCoordinates();
}

// --- Selection and ends

void CQueryPositionView::ReleaseAll()
{
    CFeatureManager& features = Features();
    // Goes through the addresses of the members so that ReleaseFeature gets the member itself and
    // not a copy. Later code relies on a released member being null, as UpdateNavigation does when
    // it tests the ends.
    for (tFeature** held : {&m_current, &m_first, &m_last}) {
        if (*held != nullptr) {
            features.ReleaseFeature(*held);
        }
    }
}

void CQueryPositionView::UpdateFromSelection()
{
    CFeatureManager& features = Features();
    if (m_current != nullptr) {
        features.ReleaseFeature(m_current);
    }
    tFeature* selected = Selection().GetSelectedFeature();
    // A feature of kind kOpen is not held. m_index then becomes -1, so SelectedPosition finds
    // nothing, although m_vertex still takes the index from the selection.
    if (selected != nullptr && selected->GetKind() != tFeature::kOpen) {
        m_current = features.AddRefFeature(selected);
        m_index = Selection().GetSelectedVertexIndex();
    } else {
        m_index = -1;
    }
    m_vertex = Selection().GetSelectedVertexIndex();
    if (const CtPosition* point = Selection().GetSelectedPoint()) {
        // The point is copied, so it can be redrawn and given another coordinate system without
        // touching the selection.
        m_point = *point;
        double latitude = kUnset;
        double longitude = kUnset;
        double height = kUnset;
        // The bearing field gets a place only if the point can be given as latitude, longitude and
        // height; otherwise it keeps the previous one.
        if (m_point.GetLatLongHeight(latitude, longitude, height)) {
            m_bearing->SetPosition(tPoint3(latitude, longitude, height));
        }
    } else {
        m_point.Clear();
    }
}

// Returns the nearest feature with positions after (direction above 0) or before `from`, or null
// at the end of the file. If entry 4 has no positions and entry 5 is of kind kOpen, a step forward
// from entry 3 returns entry 6. A null `from` begins at the file's start or end, which ResetEnds
// uses. The result carries a counted reference that the caller has to release.
tFeature* CQueryPositionView::StepFeature(tFeature* from, int direction)
{
    CFeatureManager& features = Features();
    tFeatureIterator walk(features);
    walk.Start(from);
    tFeature* feature = direction > 0 ? walk.Next() : walk.Previous();
    while (feature != nullptr && !HasPositions(feature)) {
        feature = direction > 0 ? walk.Next() : walk.Previous();
    }
    return feature != nullptr ? features.AddRefFeature(feature) : nullptr;
}

// Drops both ends and finds them again by walking in from either side of the file. With no file
// open they stay empty. If just one feature has positions, it becomes both ends and is held with
// two references.
void CQueryPositionView::ResetEnds()
{
    CFeatureManager& features = Features();
    if (m_first != nullptr) {
        features.ReleaseFeature(m_first);
    }
    if (m_last != nullptr) {
        features.ReleaseFeature(m_last);
    }
    if (IsFileOpen()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_first = StepFeature(nullptr, 1);
        m_last = StepFeature(nullptr, -1);
        QApplication::restoreOverrideCursor();
    }
}

// Extends the ends without a scan. m_last moves only forward and m_first is filled only when
// empty, so a feature that lies before m_first changes nothing here.
void CQueryPositionView::AddToEnds(tFeature* feature)
{
    if (!HasPositions(feature)) {
        return;
    }
    CFeatureManager& features = Features();
    if (m_first == nullptr) {
        m_first = features.AddRefFeature(feature);
    }
    if (m_last == nullptr || (feature != m_last && ComesBefore(m_last, feature))) {
        if (m_last != nullptr) {
            features.ReleaseFeature(m_last);
        }
        m_last = features.AddRefFeature(feature);
    }
    UpdateNavigation();
}

bool CQueryPositionView::ComesBefore(const tFeature* a, const tFeature* b) const
{
    // The order is that of the file's entries. The comparison is strict, so a feature does not
    // come before itself, and a null on either side gives false.
    return a != nullptr && b != nullptr && a->GetEntryIndex() < b->GetEntryIndex();
}

tPosition* CQueryPositionView::SelectedPosition() const
{
    return m_current != nullptr && m_index >= 0 ? m_current->GetPosition(m_index) : nullptr;
}

// --- Commands

void CQueryPositionView::RunCommand(unsigned command)
{
    if (command == kDeletePosition) {
        DeleteOrRestorePosition(0);
        return;
    }
    if (command == kDeleteRun) {
        DeleteOrRestorePosition(1);
        return;
    }
    CFeatureManager& features = Features();
    CSelectionManager& selection = Selection();
    // Count and index are taken before anything is selected, because a selection change comes back
    // through OnSelectionChanged and overwrites m_current and m_index.
    const std::int32_t n = m_current != nullptr ? m_current->GetPositionCount() : 0;
    const std::int32_t i = m_index;
    // Uses up the reference it is given, whether from StepFeature or from hold. A null feature
    // leaves the selection as it is.
    const auto selectIn = [&](tFeature* feature, bool last) {
        if (feature != nullptr) {
            const std::int32_t count = feature->GetPositionCount();
            selection.SelectFeature(feature, last ? count - 1 : 0);
            features.ReleaseFeature(feature);
        }
    };
    // Takes an extra reference on an end for selectIn to release; without it, selectIn would give
    // away the one that m_first or m_last stands for.
    const auto hold = [&features](tFeature* feature) {
        return feature != nullptr ? features.AddRefFeature(feature) : nullptr;
    };
    switch (static_cast<int>(command)) {
    case kFirstPosition:
        selectIn(hold(m_first), false);
        break;
    case kFeatureStart:
    case kFeatureStart2:
        // Goes to the start of the current feature, or from there to the start of the preceding
        // one. From index 3 the first press selects 0 and the second selects position 0 of the
        // feature before.
        if (m_current != nullptr && i != 0 && n > 0) {
            selection.SelectVertex(0);
        } else {
            selectIn(StepFeature(m_current, -1), false);
        }
        break;
    case kPreviousPosition:
    case kPreviousPosition2:
        // From index 0 the step leads to the last position of the preceding feature, so stepping
        // back runs through the file without a gap.
        if (m_current != nullptr && i > 0) {
            selection.SelectVertex(i - 1);
        } else {
            selectIn(StepFeature(m_current, -1), true);
        }
        break;
    case kNextPosition:
    case kNextPosition2:
        // With 5 positions, index 3 steps to 4, and index 4 steps to position 0 of the next
        // feature.
        if (m_current != nullptr && i >= 0 && i < n - 1) {
            selection.SelectVertex(i + 1);
        } else {
            selectIn(StepFeature(m_current, 1), false);
        }
        break;
    case kFeatureEnd:
    case kFeatureEnd2:
        // Mirrors kFeatureStart: first the end of the current feature, then the end of the next
        // one.
        if (m_current != nullptr && n > 0 && i != n - 1) {
            selection.SelectVertex(n - 1);
        } else {
            selectIn(StepFeature(m_current, 1), true);
        }
        break;
    case kLastPosition:
        selectIn(hold(m_last), true);
        break;
    default:
        return;
    }
    // A button that became disabled hands the focus on.
    QWidget* pressed = m_form->GetDlgItem(static_cast<int>(command));
    // The selection change has already run UpdateNavigation, so the button's state is the new one.
    // After a jump to the first position, for example, that button is disabled and the focus moves
    // to kNextPosition, or to the tabs if that is disabled too.
    if (pressed != nullptr && !pressed->isEnabled()) {
        const int next = command <= kPreviousPosition ? kNextPosition : kPreviousPosition;
        if (QWidget* other = m_form->GetDlgItem(next); other && other->isEnabled()) {
            m_form->GotoDlgCtrl(next);
        } else if (QTabWidget* tabs = m_tabs->GetControl()) {
            tabs->setFocus();
        }
    }
}

void CQueryPositionView::DeleteOrRestorePosition(int mode)
{
    tPosition* position = SelectedPosition();
    if (position == nullptr
        || Features().GetDataFile().GetAccessMode() == tRVXDataFile::kReadOnly) {
        return;
    }
    // The edit can raise notifications that change the selection and make the view release
    // m_current, so the feature is held separately and its index is copied.
    tFeature* feature = Features().AddRefFeature(m_current);
    const std::int32_t i = m_index;
    const std::int32_t before = feature->GetPositionCount();
    const bool restore = position->IsDeleted();
    if (restore) {
        feature->UndeletePosition(i);
    } else {
        // The mode matters only for deleting; restoring takes the same path for both menu
        // commands.
        feature->DeletePosition(i, mode == 1);
    }
    // An edit can change the number of positions, and the selection is moved by the difference. If
    // deleting at index 4 raises the count from 12 to 17, index 9 is selected; if restoring at
    // index 9 lowers it from 17 to 12, index 4 is selected. In other cases the index stays.
    const std::int32_t change = feature->GetPositionCount() - before;
    if ((restore && change < 0) || (!restore && change > 0)) {
        if (Selection().GetSelectedFeature() == feature) {
            Selection().SelectVertex(i + change);
        } else {
            Selection().SelectFeature(feature, i + change);
        }
    }
    Features().ReleaseFeature(feature);
    // Needed because an edit that leaves the count unchanged does not select anything, yet the
    // deleted state has changed.
    RefreshAll();
}

// --- Showing

void CQueryPositionView::RefreshAll()
{
    ShowCoordinates();
    UpdateNavigation();
    ShowDetails();
}

void CQueryPositionView::UpdateNavigation()
{
    const std::array<int, 10> all = {
        kFirstPosition, kFeatureStart,  kPreviousPosition,  kNextPosition,  kFeatureEnd,
        kLastPosition,  kFeatureStart2, kPreviousPosition2, kNextPosition2, kFeatureEnd2};
    // The focus is moved only while this window is active, so a background update does not disturb
    // the focus elsewhere.
    const bool active = isActiveWindow();
    if (!IsFileOpen() || m_first == nullptr || m_last == nullptr) {
        for (const int id : all) {
            m_form->EnableDlgItem(id, false);
        }
        if (m_dropDown != nullptr) {
            m_dropDown->setText(LoadResString(7977));
            m_dropDown->ResetMenu();
        }
        if (active && m_tabs->GetControl()) {
            m_tabs->GetControl()->setFocus();
        }
        return;
    }
    tFeature* c = m_current;
    const std::int32_t i = m_index;
    const std::int32_t n = c != nullptr ? c->GetPositionCount() : 0;
    // True if something lies ahead: a later feature, or a later position in the last feature. With
    // 5 positions there, index 3 gives true, while 4 and -1 give false.
    const bool forward =
        c != nullptr && (ComesBefore(c, m_last) || (c == m_last && i != -1 && i < n - 1));
    const bool backward = c != nullptr && (ComesBefore(m_first, c) || (c == m_first && i > 0));
    // Stays enabled with no current feature, as null is not m_first, so the user can enter the
    // file from an empty selection. The last button works the same way.
    m_form->EnableDlgItem(kFirstPosition, !(c == m_first && i == 0));
    m_form->EnableDlgItem(kFeatureStart, backward);
    m_form->EnableDlgItem(kFeatureStart2, backward);
    // Single steps need a selected position, while the feature start and end buttons also work
    // when just the feature is selected and the index is -1.
    m_form->EnableDlgItem(kPreviousPosition, backward && i != -1);
    m_form->EnableDlgItem(kPreviousPosition2, backward && i != -1);
    m_form->EnableDlgItem(kNextPosition, forward && i != -1);
    m_form->EnableDlgItem(kNextPosition2, forward && i != -1);
    m_form->EnableDlgItem(kFeatureEnd, forward);
    m_form->EnableDlgItem(kFeatureEnd2, forward);
    const std::int32_t lastCount = m_last->GetPositionCount();
    m_form->EnableDlgItem(kLastPosition, !(c == m_last && i == lastCount - 1));
    if (active && !m_form->GetDlgItem(kNextPosition)->isEnabled()
        && !m_form->GetDlgItem(kPreviousPosition)->isEnabled() && m_tabs->GetControl()) {
        m_tabs->GetControl()->setFocus();
    }
    UpdateDropDown();
}

void CQueryPositionView::UpdateDropDown()
{
    if (m_dropDown == nullptr) {
        return;
    }
    tPosition* position = SelectedPosition();
    m_dropDown->setText(LoadResString(position != nullptr && position->IsDeleted() ? 7978 : 7977));
    // The menu is rebuilt from empty at each update, so items do not pile up. It stays empty if
    // the file is read-only, no position is selected or the feature does not allow edits.
    m_dropDown->ResetMenu();
    auto* typed = dynamic_cast<tTypedFeature*>(m_current);
    const bool writable = Features().GetDataFile().GetAccessMode() != tRVXDataFile::kReadOnly;
    // Positions of points and Flagpins are not edited one by one.
    const bool allowsEdits = m_current != nullptr
                             && (m_current->GetKind() == tFeature::kNotInFeature
                                 || (typed != nullptr && m_current->ConnectsPositions()));
    if (!writable || position == nullptr || !allowsEdits) {
        m_dropDown->update();
        return;
    }
    m_dropDown->AddItem(kDeletePosition);
    // The cast relies on QueryKind answering for exactly the kind asked for; null means that the
    // position is not averaged, and then no run command is offered.
    auto* averaged = static_cast<tAveragedPosition*>(position->QueryKind(tAveragedPosition::kKind));
    const bool deleted = position->IsDeleted();
    const std::int32_t count = averaged != nullptr ? averaged->GetAveragedCount() : 0;
    if (averaged != nullptr) {
        m_dropDown->AddItem(kDeleteRun);
        const bool inner = averaged->HasDeletedInnerPosition();
        // The run command needs something to act on: deleted inner positions if the position is
        // deleted, or a count above 0 if it is not. An undeleted position with a count of 4 keeps
        // both commands.
        if ((!inner && deleted) || (count == 0 && !deleted)) {
            m_dropDown->DisableItem(kDeleteRun);
        }
    }
    // A deleted averaged position with a count of 0 cannot be restored alone. If it has deleted
    // inner positions, the run command remains enabled; otherwise both are disabled.
    if (deleted && count == 0 && averaged != nullptr) {
        m_dropDown->DisableItem(kDeletePosition);
    }
    m_dropDown->update();
}
