/*
 * Shows the live waypoints of the open list with the details of the selected one, and starts the
 * New, Edit and Delete actions. m_rowMap links rows to list indices; m_current is the index an
 * edit is written back to. Choosing a row sets the shared selection, while changes of selection,
 * list and settings arrive through subscriptions held from OnCreate to OnDestroyView. m_filling
 * marks row changes made by the code, so they do not count as the user's choice. While a dialog is
 * open the frame is hidden, and the dialog calls back here to store and refresh.
 */
#include "views/ui/waypoints/WaypointManagerView.h"

#include "comui/coord/Position.h"
#include "comui/fields/DateTimeField.h"
#include "comui/fields/DistanceField.h"
#include "comui/fields/LatitudeField.h"
#include "comui/fields/LongitudeField.h"
#include "core/formats/DisplayFormats.h"
#include "core/messages/FormatMessage.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/TimeManager.h"
#include "core/settings/UnitsSettings.h"
#include "core/text/TextHelpers.h"
#include "data/selection/SelectionManager.h"
#include "gui/ViewWindows.h"
#include "mapview/MapState.h"
#include "platform/user/MessageBeep.h"
#include "platform/user/MessageBox.h"
#include "platform/user/WaitCursor.h"
#include "resources/ResourceIds.h"
#include "views/ui/waypoints/WaypointManager.h"
#include "views/waypoints/WaypointList.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr std::uint16_t kUnitBits = tUnitsSettings::kCoordinateUnitsChanged
                                    | tUnitsSettings::kHeightUnitsChanged
                                    | tUnitsSettings::kAltitudeReferenceChanged;
constexpr std::uint16_t kStyleBits = 0x1 | tDisplayStyle::kCoordinateOrderChanged;
constexpr std::uint16_t kMapDataBit = tMapState::kDataChanged;

// A name may carry a number prefix, which the list and the delete question leave out; the stored
// name is not changed.
QString WithoutNumber(const QString& name)
{
    return tNumberedText(name).GetText();
}

}  // namespace

// The selection is taken once, here: one attached to the manager later is not followed. The list
// is the manager's, so the view must not outlive it.
CWaypointManagerView::CWaypointManagerView(CWaypointManager& manager)
    : m_manager(manager)
    , m_list(manager.GetList())
    , m_selection(manager.GetSelectionManager())
{
    MakeControls();
}

CWaypointManagerView::~CWaypointManagerView() = default;

void CWaypointManagerView::MakeControls()
{
    auto* grid = new QGridLayout(this);
    m_listBox = new QListWidget(this);
    m_listBox->setObjectName(QStringLiteral("waypoints"));
    m_listBox->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->addWidget(m_listBox, 0, 0, 6, 1);
    // The labels are made in id order, because GetControl finds each one by its id minus
    // kCaptionFirst.
    for (int id = kCaptionFirst; id <= kTime; ++id) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("static%1").arg(id));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_statics.push_back(label);
    }
    const auto label = [this](int id) {
        return m_statics[static_cast<std::size_t>(id - kCaptionFirst)];
    };
    grid->addWidget(label(kName), 0, 1, 1, 2);
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(label(kCaptionFirst + i), 1 + i, 1);
        grid->addWidget(label(kValueFirst + i), 1 + i, 2);
    }
    grid->addWidget(label(kDate), 4, 1, 1, 2);
    grid->addWidget(label(kTime), 5, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    m_new = new QPushButton(QStringLiteral("&New..."), this);
    m_edit = new QPushButton(QStringLiteral("&Edit..."), this);
    m_delete = new QPushButton(QStringLiteral("&Delete"), this);
    m_new->setObjectName(QStringLiteral("new"));
    m_edit->setObjectName(QStringLiteral("edit"));
    m_delete->setObjectName(QStringLiteral("delete"));
    for (QPushButton* button : {m_new, m_edit, m_delete}) {
        buttons->addWidget(button);
    }
    grid->addLayout(buttons, 6, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    grid->setColumnMinimumWidth(2, 120);

    QObject::connect(m_new, &QPushButton::clicked, this, [this] { NewWaypoint(); });
    QObject::connect(m_edit, &QPushButton::clicked, this, [this] { EditWaypoint(); });
    QObject::connect(m_delete, &QPushButton::clicked, this, [this] { DeleteWaypoint(); });
    // The flag is tested at each double click, since OnListEvent can change it when another file
    // opens under the same view.
    QObject::connect(m_listBox, &QListWidget::itemDoubleClicked, this, [this] {
        if (!m_readOnly) {
            EditWaypoint();
        }
    });
    // A click makes the row current before it selects it: the row's
    // waypoint follows the selection, which comes last either way.
    QObject::connect(m_listBox, &QListWidget::itemSelectionChanged, this,
                     [this] { OnRowChanged(); });
    m_closeTimer.setSingleShot(true);
    QObject::connect(&m_closeTimer, &QTimer::timeout, this, [this] {
        if (tViewWindows* manager = GetWindowManager()) {
            (void)manager->Close(tViewWindows::kWaypointProperties);
        }
    });
}

QWidget* CWaypointManagerView::GetControl(int id) const
{
    if (id == kList) {
        return m_listBox;
    }
    if (id >= kCaptionFirst && id <= kTime) {
        return m_statics[static_cast<std::size_t>(id - kCaptionFirst)];
    }
    switch (id) {
    case kNew:
        return m_new;
    case kEdit:
        return m_edit;
    case kDelete:
        return m_delete;
    default:
        return nullptr;
    }
}

QString CWaypointManagerView::GetStaticText(int id) const
{
    const auto* label = qobject_cast<QLabel*>(GetControl(id));
    return label != nullptr ? label->text() : QString();
}

int CWaypointManagerView::GetSubscriptionCount() const
{
    int count = 0;
    for (const tSubscription* subscription :
         {&m_listSubscription, &m_selectionSubscription, &m_unitsSubscription,
          &m_coordSysSubscription, &m_displayStyleSubscription, &m_mapStateSubscription,
          &m_timeZoneSubscription}) {
        count += subscription->IsActive() ? 1 : 0;
    }
    return count;
}

// The selection and the map state may be absent: with both there are seven subscriptions, with
// neither five. The view then works without those events.
bool CWaypointManagerView::OnCreate()
{
    tCommonSettings& settings = GetCommonSettings();
    m_listSubscription = m_list.SubscribeScoped(this, &CWaypointManagerView::OnListEvent);
    if (m_selection != nullptr) {
        m_selectionSubscription = m_selection->GetSelectionNotifier().SubscribeScoped(
            this, &CWaypointManagerView::OnSelectionChanged);
    }
    m_unitsSubscription =
        settings.GetUnitsSettings().SubscribeScoped(this, &CWaypointManagerView::OnUnitsChanged);
    m_coordSysSubscription = settings.GetCoordSysSettings().SubscribeScoped(
        this, &CWaypointManagerView::OnCoordinateSystemChanged);
    m_displayStyleSubscription = settings.GetDisplayStyle().SubscribeScoped(
        this, &CWaypointManagerView::OnDisplayStyleChanged);
    if (tMapState* state = GetMapState()) {
        m_mapStateSubscription =
            state->SubscribeScoped(this, &CWaypointManagerView::OnMapStateChanged);
    }
    m_timeZoneSubscription =
        GetTimeManager().SubscribeScoped(this, &CWaypointManagerView::OnTimeZoneChanged);
    return true;
}

void CWaypointManagerView::OnDestroyView()
{
    CVelmorView::OnDestroyView();
    m_listSubscription.Reset();
    m_selectionSubscription.Reset();
    m_unitsSubscription.Reset();
    m_coordSysSubscription.Reset();
    m_displayStyleSubscription.Reset();
    m_mapStateSubscription.Reset();
    m_timeZoneSubscription.Reset();
}

void CWaypointManagerView::OnInitialUpdate()
{
    CVelmorView::OnInitialUpdate();
    SetCaptions();
    ClearValues();
    EnableButtons();
    // Has to be known before FillList, whose call of EnableButtons uses it to choose the default
    // button.
    m_readOnly = m_list.IsReadOnly();
    FillList();
    const std::int32_t selected =
        m_selection != nullptr ? m_selection->GetSelectedWaypointIndex() : -1;
    // A waypoint already selected elsewhere wins. Otherwise the first row is taken and passed to
    // the shared selection, so that both agree.
    if (selected != -1) {
        m_current = selected;
        SelectWaypoint(selected);
    } else if (!m_rowMap.empty()) {
        SelectRow(0);
        ShowDetails(0);
        if (m_selection != nullptr) {
            m_selection->SelectWaypoint(m_rowMap.front());
        }
    } else {
        ShowDetails(-1);
    }
}

// Deleted waypoints keep their index but get no row, so row and index drift apart: with index 1 of
// four deleted, m_rowMap is {0, 2, 3} and row 1 stands for index 2. The map is in ascending order,
// which RowOfIndex relies on.
void CWaypointManagerView::FillList()
{
    const QString title = FormatMessage(LoadResString(str::kTitleWaypointProperties),
                                        {QFileInfo(m_list.GetPath()).fileName()});
    setWindowTitle(title);
    if (QWidget* frame = parentWidget()) {
        frame->setWindowTitle(title);
    }
    const plat::WaitCursor wait;
    // Clearing and filling can change the box's selection while m_rowMap is incomplete; the flag
    // makes OnRowChanged ignore that.
    m_filling = true;
    m_listBox->setUpdatesEnabled(false);
    m_listBox->clear();
    m_rowMap.clear();
    for (std::int32_t index = 0; index < m_list.GetCount(); ++index) {
        CWaypoint waypoint;
        if (!m_list.GetWaypoint(waypoint, index) || waypoint.IsDeleted()) {
            continue;
        }
        m_listBox->addItem(WithoutNumber(waypoint.name));
        m_rowMap.push_back(index);
    }
    // Comes after the loop, as the buttons go by the number of rows. The first row is only a
    // default; callers that want another waypoint select it afterwards.
    EnableButtons();
    SelectRow(m_rowMap.empty() ? -1 : 0);
    m_listBox->setUpdatesEnabled(true);
    m_filling = false;
}

// Gives the row of the index, else of the next higher one, else the last row. With m_rowMap {0, 2,
// 5}, index 2 gives row 1, index 3 gives row 2, index 9 gives row 2 and -1 gives row 0. An empty
// map gives -1.
int CWaypointManagerView::RowOfIndex(std::int32_t index) const
{
    if (m_rowMap.empty()) {
        return -1;
    }
    for (std::size_t row = 0; row < m_rowMap.size(); ++row) {
        if (m_rowMap[row] >= index) {
            return static_cast<int>(row);
        }
    }
    return static_cast<int>(m_rowMap.size()) - 1;
}

// In Qt a row can be current without being selected, so both are tested. The range test keeps a
// row without an entry in m_rowMap from being used.
int CWaypointManagerView::SelectedRow() const
{
    const int row = m_listBox->currentRow();
    return row >= 0 && row < static_cast<int>(m_rowMap.size()) && m_listBox->item(row)->isSelected()
               ? row
               : -1;
}

std::int32_t CWaypointManagerView::SelectedIndex() const
{
    const int row = SelectedRow();
    return row >= 0 ? m_rowMap[static_cast<std::size_t>(row)] : -1;
}

// Selects a row without the effects of a user's choice, as m_filling holds OnRowChanged back. The
// earlier value is restored rather than false, because FillList calls this with the flag already
// set.
void CWaypointManagerView::SelectRow(int row)
{
    const bool filling = m_filling;
    m_filling = true;
    if (row < 0) {
        m_listBox->setCurrentRow(-1);
        m_listBox->clearSelection();
    } else {
        m_listBox->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    }
    m_filling = filling;
}

// Leaves the shared selection untouched, so OnSelectionChanged can call it without starting
// another round.
void CWaypointManagerView::SelectWaypoint(std::int32_t index)
{
    const int row = RowOfIndex(index);
    SelectRow(row);
    ShowDetails(row);
}

void CWaypointManagerView::OnRowChanged()
{
    if (m_filling || m_selection == nullptr) {
        return;
    }
    const std::int32_t index = SelectedIndex();
    if (index >= 0) {
        m_selection->SelectWaypoint(index);
        // The selection may be vetoed or already be this waypoint: the
        // details follow the row in any case.
        ShowDetails(SelectedRow());
    }
}

void CWaypointManagerView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && GetWindowManager() != nullptr) {
        event->accept();
        // The frame goes once the key has been handled.
        m_closeTimer.start(0);
        return;
    }
    CVelmorView::keyPressEvent(event);
}

void CWaypointManagerView::ClearValues()
{
    for (const int id : {kName, kValueFirst, kValueSecond, kValueThird, kDate, kTime}) {
        static_cast<QLabel*>(GetControl(id))->clear();
    }
}

// Row -1 asks for blanks. m_shownPoint is unset together with the labels, so RefreshCoordinates
// does not bring an old position back after a change of settings.
void CWaypointManagerView::ShowDetails(int row)
{
    CWaypoint waypoint;
    if (row < 0 || row >= static_cast<int>(m_rowMap.size())
        || !m_list.GetWaypoint(waypoint, m_rowMap[static_cast<std::size_t>(row)])) {
        ClearValues();
        m_shownPoint = tPoint3{kUnset, kUnset, kUnset};
        return;
    }
    static_cast<QLabel*>(GetControl(kName))->setText(WithoutNumber(waypoint.name));
    ShowCoordinates(waypoint.point);
    ShowTime(waypoint.time);
}

// The point holds latitude, longitude and height; it is put into a position of the current system
// and read back in that system's terms. Without a current system, or when the coordinates that
// system needs are not available, all three labels show the no-coordinate text.
void CWaypointManagerView::ShowCoordinates(const tPoint3& point)
{
    tCommonSettings& settings = GetCommonSettings();
    const CtCoordinateSystem* system = settings.GetCoordSysSettings().GetCurrentSystem();
    CtPosition position(system != nullptr ? *system : CtCoordinateSystem());
    const bool placed = position.SetLatLongHeight(point.x, point.y, point.z, kUnset);
    tDisplayFormats& formats = GetDisplayFormats();
    const int heightKind = settings.GetUnitsSettings().GetAltitudeReference();
    const auto heightText = [&](double systemHeight) {
        const double height = heightKind == 1 ? systemHeight : position.GetSecondHeight();
        return formats.CreateHeightField()->FormatValue(height);
    };
    std::array<QString, 3> texts;
    bool shown = false;
    if (placed && system != nullptr && system->IsGeographic() && position.HasLatLong()) {
        double latitude = kUnset;
        double longitude = kUnset;
        double height = kUnset;
        shown = position.GetSystemLatLongHeight(latitude, longitude, height);
        texts = {formats.CreateLatitudeField()->FormatValue(latitude),
                 formats.CreateLongitudeField()->FormatValue(longitude), heightText(height)};
    } else if (placed && system != nullptr && !system->IsGeographic() && position.HasGrid()) {
        double northing = kUnset;
        double easting = kUnset;
        double gridHeight = kUnset;
        double latitude = kUnset;
        double longitude = kUnset;
        double height = kUnset;
        // The grid height read here is not shown: the height label takes the system height through
        // heightText, as in the geographic branch.
        shown = position.GetGrid(northing, easting, gridHeight);
        (void)position.GetSystemLatLongHeight(latitude, longitude, height);
        // Easting first, unless the display style swaps the order.
        texts = {formats.CreateCoordinateField()->FormatValue(easting),
                 formats.CreateCoordinateField2()->FormatValue(northing), heightText(height)};
        // SetCaptions follows the same setting, and the two must agree: easting then northing
        // normally, northing then easting when swapped. Latitude and longitude keep their order.
        if (settings.GetDisplayStyle().IsCoordinateOrderSwapped()) {
            std::swap(texts[0], texts[1]);
        }
    }
    if (!shown) {
        texts.fill(LoadResString(str::kTextNoCoordinate));
    }
    for (int i = 0; i < 3; ++i) {
        static_cast<QLabel*>(GetControl(kValueFirst + i))
            ->setText(texts[static_cast<std::size_t>(i)]);
    }
    // Kept even when no coordinate could be shown, so that a later change to a suitable system can
    // show the point.
    m_shownPoint = point;
}

void CWaypointManagerView::ShowTime(const CtTime& time)
{
    const CtTime zoned = GetTimeManager().GetTimeZone().ToZone(time);
    tDisplayFormats& formats = GetDisplayFormats();
    static_cast<QLabel*>(GetControl(kDate))
        ->setText(CtDateTimeField(formats.GetDatePattern()).FormatValue(zoned));
    static_cast<QLabel*>(GetControl(kTime))
        ->setText(CtDateTimeField(formats.GetTimePattern()).FormatValue(zoned));
}

// No current system counts as geographic here: the captions read latitude and longitude while
// ShowCoordinates fills in the no-coordinate text.
void CWaypointManagerView::SetCaptions()
{
    tCommonSettings& settings = GetCommonSettings();
    const CtCoordinateSystem* system = settings.GetCoordSysSettings().GetCurrentSystem();
    const bool geographic = system == nullptr || system->IsGeographic();
    const bool swapped = settings.GetDisplayStyle().IsCoordinateOrderSwapped();
    int first = str::kCaptionLatitude;
    int second = str::kCaptionLongitude;
    if (!geographic) {
        first = swapped ? str::kCaptionNorthing : str::kCaptionEasting;
        second = swapped ? str::kCaptionEasting : str::kCaptionNorthing;
    }
    const int third = settings.GetUnitsSettings().GetAltitudeReference() == 0
                          ? str::kCaptionHeight
                          : str::kCaptionAltitude;
    static_cast<QLabel*>(GetControl(kCaptionFirst))->setText(LoadResString(first));
    static_cast<QLabel*>(GetControl(kCaptionSecond))->setText(LoadResString(second));
    static_cast<QLabel*>(GetControl(kCaptionThird))->setText(LoadResString(third));
}

void CWaypointManagerView::RefreshCoordinates()
{
    SetCaptions();
    // With all three values unset the labels hold blanks or the no-coordinate text, which no
    // setting changes.
    if (IsSet(m_shownPoint.x) || IsSet(m_shownPoint.y) || IsSet(m_shownPoint.z)) {
        ShowCoordinates(m_shownPoint);
    }
}

// Goes by the rows in the box, so it has to run after rows are added or removed. Edit becomes the
// default button only for a list that is not read-only.
void CWaypointManagerView::EnableButtons()
{
    const bool rows = m_listBox->count() > 0;
    m_new->setEnabled(true);
    m_edit->setEnabled(rows);
    m_delete->setEnabled(rows);
    const bool editDefault = rows && !m_readOnly;
    m_edit->setDefault(editDefault);
    m_edit->setAutoDefault(editDefault);
}

// Works on the parent frame, or on the view itself without one. Each hiding before a dialog needs
// its counterpart: at once when the dialog fails to open, otherwise from RefreshAfterDialog.
void CWaypointManagerView::ShowFrame(bool shown)
{
    QWidget* frame = parentWidget() != nullptr ? parentWidget() : this;
    frame->setEnabled(shown);
    frame->setVisible(shown);
}

void CWaypointManagerView::ForEachDialog(
    const std::function<void(tWaypointDialogTarget&)>& action) const
{
    for (const int kind : {CWaypointManager::kNewWaypoint, CWaypointManager::kEditWaypoint}) {
        if (tWaypointDialogTarget* dialog = m_manager.GetOpenDialog(kind)) {
            action(*dialog);
        }
    }
}

// Setup comes before LoadName, as it readies the dialog and gives it this view as owner and the
// manager as map flag; the default name is then put into the dialog so prepared.
void CWaypointManagerView::NewWaypoint()
{
    ShowFrame(false);
    tWaypointDialogTarget* dialog = m_manager.OpenWindow(CWaypointManager::kNewWaypoint)
                                        ? m_manager.GetOpenDialog(CWaypointManager::kNewWaypoint)
                                        : nullptr;
    if (dialog == nullptr) {
        ShowFrame(true);
        plat::MessageBeep(0);
        return;
    }
    dialog->Setup(*this, &m_manager, true);
    dialog->LoadName(MakeDefaultWaypointName());
}

void CWaypointManagerView::EditWaypoint()
{
    ShowFrame(false);
    tWaypointDialogTarget* dialog = m_manager.OpenWindow(CWaypointManager::kEditWaypoint)
                                        ? m_manager.GetOpenDialog(CWaypointManager::kEditWaypoint)
                                        : nullptr;
    if (dialog == nullptr) {
        ShowFrame(true);
        plat::MessageBeep(0);
        return;
    }
    dialog->Setup(*this, &m_manager, false);
    // Fixes the index that UpdateCurrentWaypoint will write to. Without a selected row, or when
    // the list has no such waypoint, the dialog gets an empty one.
    m_current = SelectedIndex();
    CWaypoint waypoint;
    if (m_current < 0 || !m_list.GetWaypoint(waypoint, m_current)) {
        waypoint = CWaypoint();
    }
    dialog->LoadWaypoint(waypoint);
}

// Looks for m_current exactly and answers -1 when it has no row, unlike RowOfIndex, which settles
// for a neighbour: a kept entry must not land on another waypoint. With m_rowMap {0, 2, 5} and
// m_current 5 the place is 2.
std::int32_t CWaypointManagerView::GetCurrentPlace() const
{
    const auto found = std::find(m_rowMap.begin(), m_rowMap.end(), m_current);
    return m_current < 0 || found == m_rowMap.end()
               ? -1
               : static_cast<std::int32_t>(found - m_rowMap.begin());
}

tWaypointDialogTarget* CWaypointManagerView::OfferKept(const tKeptWaypoint& kept)
{
    // The kept place is a row number as GetCurrentPlace gives it. A new entry, or a place the file
    // no longer has, such as 3 with three rows, goes to the New dialog, so the typed values are
    // still offered.
    const bool edit = !kept.newWaypoint && kept.liveIndex >= 0
                      && static_cast<std::size_t>(kept.liveIndex) < m_rowMap.size();
    if (edit) {
        // Selected as a click selects it: the shared selection follows.
        m_listBox->setCurrentRow(kept.liveIndex);
        EditWaypoint();
    } else {
        NewWaypoint();
    }
    tWaypointDialogTarget* dialog = m_manager.GetOpenDialog(edit ? CWaypointManager::kEditWaypoint
                                                                 : CWaypointManager::kNewWaypoint);
    if (dialog != nullptr) {
        // Comes last, because opening has filled the dialog with the default name or the stored
        // waypoint, which the kept values replace.
        dialog->Restore(kept);
    }
    return dialog;
}

void CWaypointManagerView::DeleteWaypoint()
{
    const int row = SelectedRow();
    if (row < 0) {
        return;
    }
    const std::int32_t index = m_rowMap[static_cast<std::size_t>(row)];
    CWaypoint waypoint;
    if (!m_list.GetWaypoint(waypoint, index)) {
        return;
    }
    const QString question =
        FormatMessage(LoadResString(str::kQuestionDeleteWaypoint), {WithoutNumber(waypoint.name)});
    if (CMessage::Question(question, this).Show() == plat::IDNO) {
        return;
    }
    // Qt can move the selection when an item is taken, while m_rowMap still has the old entry; the
    // flag keeps OnRowChanged from reading it.
    m_filling = true;
    delete m_listBox->takeItem(row);
    m_filling = false;
    m_rowMap.erase(m_rowMap.begin() + row);
    // The neighbour is found by the removed index: {0, 2, 5} without 2 is {0, 5}, so index 2 leads
    // to row 1, the waypoint after it. When the last row goes, the one before it is taken.
    const int next = RowOfIndex(index);
    SelectRow(next);
    if (next >= 0) {
        ShowDetails(next);
        if (m_selection != nullptr) {
            m_selection->SelectWaypoint(m_rowMap[static_cast<std::size_t>(next)]);
        }
    } else {
        ShowDetails(-1);
    }
    // If a row remains, the shared selection has been moved on before the list drops the waypoint.
    // m_rowMap needs no renumbering, as a deleted waypoint keeps its place in the list.
    static_cast<void>(m_list.Delete(index));
    EnableButtons();
    if (m_listBox->count() > 0) {
        m_listBox->setFocus();
    } else {
        m_new->setFocus();
    }
}

bool CWaypointManagerView::AddWaypoint(const tPositionEntryData& record)
{
    if (!m_list.Add(CWaypoint(record))) {
        return false;
    }
    // A waypoint just added is the last of the list; RefreshAfterDialog then selects it through
    // m_current.
    m_current = m_list.GetCount() - 1;
    return true;
}

bool CWaypointManagerView::UpdateCurrentWaypoint(const QString& name, const CtPosition& position)
{
    CWaypoint waypoint;
    if (!m_list.GetWaypoint(waypoint, m_current)) {
        return true;
    }
    // The stored record is changed in place of a fresh one, so whatever the dialog does not pass,
    // such as the time, is kept.
    waypoint.name = name;
    double latitude = kUnset;
    double longitude = kUnset;
    double height = kUnset;
    (void)position.GetLatLongHeight(latitude, longitude, height);
    waypoint.point = tPoint3{latitude, longitude, height};
    static_cast<void>(m_list.Update(waypoint));
    return true;
}

// Day, hour, minute and second: the 7th at 14:05:09 gives 07140509. Its eight characters fit the
// dialog's limit of twelve.
QString CWaypointManagerView::MakeDefaultWaypointName() const
{
    return CtDateTimeField(QStringLiteral("ddHHmmss")).FormatValue(GetTimeManager().GetNow());
}

bool CWaypointManagerView::IsPositionUnset(const CtPosition& position) const
{
    double latitude = kUnset;
    double longitude = kUnset;
    double height = kUnset;
    (void)position.GetLatLongHeight(latitude, longitude, height);
    // One missing value is enough: latitude and longitude without a height count as unset.
    return !IsSet(latitude) || !IsSet(longitude) || !IsSet(height);
}

// FillList leaves the first row selected, so the current waypoint has to be chosen again after it;
// with m_current at -1 the first row stays. The frame appears last, when its content is ready.
bool CWaypointManagerView::RefreshAfterDialog()
{
    FillList();
    SelectWaypoint(m_current);
    ShowFrame(true);
    return true;
}

// Only the opening of a file rebuilds the rows here. The old indices mean nothing in the new file,
// so m_current is dropped first.
void CWaypointManagerView::OnListEvent(std::int32_t code, std::int32_t /*index*/)
{
    if (code == CWaypointList::kEventOpened) {
        m_current = -1;
        m_readOnly = m_list.IsReadOnly();
        FillList();
        ShowDetails(SelectedRow());
    }
}

// While a dialog is open m_current stays as it is, because UpdateCurrentWaypoint saves to it:
// following the selection would write the edit to another waypoint. A selected point still reaches
// the dialog when the map flag is set and the point has coordinates.
void CWaypointManagerView::OnSelectionChanged(tSelection* /*previous*/)
{
    if (m_selection == nullptr) {
        return;
    }
    const std::int32_t index = m_selection->GetSelectedWaypointIndex();
    if (index != -1 && !m_manager.IsDialogOpen()) {
        m_current = index;
        SelectWaypoint(index);
    }
    if (!m_manager.IsPositionFromSelection()) {
        return;
    }
    const CtPosition* point = m_selection->GetSelectedPoint();
    if (point != nullptr && (point->HasLatLong() || point->HasGrid())) {
        ForEachDialog([point](tWaypointDialogTarget& dialog) { dialog.OnSelectedPoint(*point); });
    }
}

void CWaypointManagerView::OnUnitsChanged(std::uint16_t bits)
{
    // Other unit changes do not alter a shown position and are passed over.
    if ((bits & kUnitBits) != 0) {
        RefreshCoordinates();
        ForEachDialog([](tWaypointDialogTarget& dialog) { dialog.OnUnitsChanged(); });
    }
}

void CWaypointManagerView::OnCoordinateSystemChanged(std::uint8_t /*event*/)
{
    RefreshCoordinates();
    ForEachDialog([](tWaypointDialogTarget& dialog) { dialog.OnCoordSysChanged(); });
}

void CWaypointManagerView::OnDisplayStyleChanged(std::uint16_t bits)
{
    if ((bits & kStyleBits) != 0) {
        RefreshCoordinates();
        ForEachDialog([](tWaypointDialogTarget& dialog) { dialog.OnDisplayStyleChanged(); });
    }
}

void CWaypointManagerView::OnMapStateChanged(std::uint16_t bits)
{
    if ((bits & kMapDataBit) != 0) {
        ForEachDialog([](tWaypointDialogTarget& dialog) { (void)dialog.UpdateMapCheck(); });
    }
}

// Only date and time depend on the zone, so the coordinates are left alone. The record is read
// again because the view keeps the shown point but not the time.
void CWaypointManagerView::OnTimeZoneChanged(std::uint8_t /*event*/)
{
    const int row = SelectedRow();
    CWaypoint waypoint;
    if (row >= 0 && m_list.GetWaypoint(waypoint, m_rowMap[static_cast<std::size_t>(row)])) {
        ShowTime(waypoint.time);
    }
}

// The manager is asked for at each opening, not at registration, so it need not exist yet when
// this runs. Without a manager or an open list no view is made, which is why a file is opened
// before its window.
void RegisterWaypointViews(tViewWindows& windows, std::function<CWaypointManager*()> manager)
{
    windows.RegisterView(kWaypointPropertiesKind.kind,
                         [manager = std::move(manager)]() -> std::unique_ptr<CVelmorView> {
                             CWaypointManager* shown = manager ? manager() : nullptr;
                             if (shown == nullptr || !shown->GetList().IsOpen()) {
                                 return nullptr;
                             }
                             return std::make_unique<CWaypointManagerView>(*shown);
                         });
}
