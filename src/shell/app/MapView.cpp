/*
 * Runs the Map window: it joins a buffered artist view to the shared map state, the document's
 * selection, the menu commands and the printer. The inner window passes on mouse and focus events,
 * and the inner view reports artists, zooms, transforms and sizes to CMapView, which then brings
 * the map state, margins and caption into step. Moves that start from the map state go the other
 * way, as a window geometry turned into extents. OnCreate sets up the subscriptions, tools and
 * hooks that OnDestroyView takes down. Printing goes through a print layout that is kept between
 * dialog, preview and print.
 */
#include "shell/app/MapView.h"

#include "comui/coord/PositionConverter.h"
#include "comui/fields/DistanceField.h"
#include "comui/fields/Units.h"
#include "comui/files/Path.h"
#include "core/formats/DisplayFormats.h"
#include "core/messages/FormatMessage.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/messages/StatusBarText.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/UnitsSettings.h"
#include "core/text/ScaleField.h"
#include "core/text/ValueFormats.h"
#include "data/capture/DataCapture.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/features/Feature.h"
#include "data/features/FeatureManager.h"
#include "data/features/TypedFeature.h"
#include "data/file/DataFileCommands.h"
#include "data/file/RVXDataFile.h"
#include "data/selection/Selection.h"
#include "data/selection/SelectionManager.h"
#include "graphics/paint/PortView.h"
#include "mapview/ArtistLayer.h"
#include "mapview/ArtistManagerBase.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/MapPrintLayout.h"
#include "mapview/MapPrintLayouts.h"
#include "mapview/MapState.h"
#include "mapview/MapToolManager.h"
#include "mapview/MapWindowGeometry.h"
#include "mapview/PrintPort.h"
#include "mapview/symbology/FeatureLibrary.h"
#include "mapview/symbology/FeatureSymbology.h"
#include "mapview/symbology/NamedLinearFeature.h"
#include "mapview/symbology/NamedPointFeature.h"
#include "mapview/symbology/StyleList.h"
#include "mapview/ui/ArtistViewWidget.h"
#include "mapview/ui/TypeStyleEdit.h"
#include "platform/kernel/Services.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/PrinterPage.h"
#include "platform/user/MessageBeep.h"
#include "platform/user/MessageBox.h"
#include "platform/user/Messages.h"
#include "platform/user/WaitCursor.h"
#include "resources/MenuResource.h"
#include "resources/ResourceIds.h"
#include "shell/app/VelmorDoc.h"
#include "shell/app/VelmorFrameWnd.h"
#include "shell/app/WindowManager.h"
#include "shell/ui/ColourPickerDialog.h"
#include "shell/ui/StylePickers.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QFont>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

/// The string of "(combined data files)", the file text without a file.
constexpr int kNoFileText = str::kTextCombinedTitle;

// One chooser serves the whole program, made on first use. While it is empty OnFilePrint shows the
// print dialog; once SetPrinterChooser has filled it, the chooser decides instead.
std::function<bool(QPrinter&, QWidget*)>& PrinterChooser()
{
    static std::function<bool(QPrinter&, QWidget*)> chooser;
    return chooser;
}

tCommonSettings& Settings()
{
    return plat::Services::Get<tCommonSettings>();
}

bool IsGeographicSystem()
{
    return Settings().GetCoordSysSettings().IsGeographic();
}

const CtCoordinateSystem* CurrentSystem()
{
    return Settings().GetCoordSysSettings().GetCurrentSystem();
}

QString NullText()
{
    return Settings().GetDisplayStyle().GetNullString();
}

// Both coordinates must be set and finite. A point with only one usable coordinate counts as
// unset, so callers need a single test before they convert or zoom.
bool IsSetPoint(const QPointF& point)
{
    return IsSet(point.x()) && IsSet(point.y()) && std::isfinite(point.x())
           && std::isfinite(point.y());
}

/// The map state's centre (a position of the system: latitude, longitude
/// and height, or northing, easting and height) as display coordinates
/// (x the longitude or easting).
QPointF CentreToDisplay(const tMapState::tCentre& centre)
{
    // A centre of {47, 8, 0} becomes the point x = 8, y = 47. UpdateMapState swaps the two back
    // when it stores a centre.
    return {centre[1], centre[0]};
}

/// A display point of one system as display coordinates of the current
/// system; unset when either side cannot take it.
QPointF ConvertDisplayPoint(const CtCoordinateSystem& from, const QPointF& point)
{
    if (!IsSetPoint(point)) {
        return {kUnset, kUnset};
    }
    CtPositionConverter converter(from);
    // The form tells the converter how to read the numbers, and both forms take the vertical value
    // first, hence y before x. The way back uses the system that is current in the settings, so
    // the settings must already have switched when a point of the earlier system is converted.
    const CtPosition::Form form =
        from.IsGeographic() ? CtPosition::Form::SystemLatLongHeight : CtPosition::Form::Grid;
    if (!converter.Set(form, point.y(), point.x(), 0.0)) {
        return {kUnset, kUnset};
    }
    const tPoint3 display =
        Settings().GetCoordSysSettings().PositionToDisplay(&converter.GetPosition());
    if (!IsSet(display.x) || !IsSet(display.y)) {
        return {kUnset, kUnset};
    }
    return {display.x, display.y};
}

}  // namespace

// --- The buffered view of the Map window

/// The buffered artist view with what the Map view adds to its operations.
class CMapView::tView final : public tBufferedArtistView
{
public:
    tView(tArtistViewWindow& window, CMapView& owner)
        : tBufferedArtistView(window, kBufferCount)
        , m_owner(owner)
    {}

    void InsertArtist(tArtist* artist, tPort*& port, int order) override
    {
        // The base goes first because the owner looks up the artist's layer and counts the layers,
        // and both must include the new artist. RemoveArtist keeps the same order, so that the
        // count no longer holds the removed one.
        tBufferedArtistView::InsertArtist(artist, port, order);
        m_owner.OnArtistInserted(artist);
    }
    void RemoveArtist(tArtist* artist) override
    {
        tBufferedArtistView::RemoveArtist(artist);
        m_owner.OnArtistRemoved();
    }
    void ZoomToExtents(tExtents extents) override
    {
        // The present view has to be saved as the previous one before the base replaces it;
        // afterwards it would be lost to ZoomPrevious.
        m_owner.OnViewChanged();
        m_owner.OnZoomToExtents(extents);
        tBufferedArtistView::ZoomToExtents(extents);
    }
    // The owner picks the extents and comes back through ZoomToExtents above, so the history and
    // the remembered fit are handled there and not here.
    void ZoomToFullExtents() override { m_owner.ZoomToFullExtents(); }
    void OnViewChanged() override { m_owner.OnViewChanged(); }
    bool ApplyViewTransform() override
    {
        // The owner reads scale and centre from the applied transform, so it is told only after a
        // success.
        if (!tBufferedArtistView::ApplyViewTransform()) {
            return false;
        }
        m_owner.OnViewApplied();
        return true;
    }
    void OnSize(int width, int height) override
    {
        // The view keeps its corner through a size change; what the window
        // showed before is brought back into view, centred, instead.
        const QSize before = m_shownSize;
        // Something is kept only when there are data, a size shown earlier and a real change. A
        // window that goes from 800 by 600 to nothing and back to 800 by 600 compares equal with
        // m_shownSize, since the empty size was not stored, and its view is left alone.
        const bool keepShown = m_owner.m_hasMapData && LayerCount() > 0 && !before.isEmpty()
                               && width > 0 && height > 0 && before != QSize(width, height);
        tExtents shown(1);
        if (keepShown) {
            tExtents client(1);
            client.Set(0.0, 0.0, before.width(), before.height());
            // Taken before the base handles the size, while the transform still belongs to the old
            // client area. SetView below fits this world rectangle into the new device extents.
            shown = TransformExtents(client, GetDeviceToWorld());
        }
        tBufferedArtistView::OnSize(width, height);
        if (width > 0 && height > 0) {
            m_shownSize = QSize(width, height);
        }
        if (keepShown) {
            SetView(shown, GetViewDeviceExtents(), 0.0);
        }
        // Comes last so that the owner measures margins, scale and caption with the new size and
        // the restored view.
        m_owner.OnViewSized();
    }

    /// The artist view's zoom to the extents, without the Map view's
    /// bookkeeping.
    void PlainZoomToExtents(const tExtents& extents)
    {
        tBufferedArtistView::ZoomToExtents(extents);
    }

private:
    CMapView& m_owner;
    /// The client size the view last showed (a zero size not counted).
    QSize m_shownSize;
};

// --- The window of the Map view

/// The window the artists draw into: the pointer's position goes to the
/// status bar, the right button selects and opens the context menu, the
/// focus shows the keyboard's pointer.
class CMapView::tWindow final : public CArtistViewWidget
{
public:
    explicit tWindow(CMapView& owner)
        : CArtistViewWidget(&owner)
        , m_owner(owner)
    {
        // The window owns the view and CMapView keeps only a plain pointer, valid for as long as
        // the window lives. The pointer is taken before the move, which leaves the unique_ptr
        // empty.
        auto view = std::make_unique<tView>(*this, owner);
        owner.m_view = view.get();
        SetView(std::move(view));
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        m_owner.OnPointerMove(ToDevice(event->position().toPoint()));
        CArtistViewWidget::mouseMoveEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::RightButton) {
            m_owner.OnRightButtonDown(ToDevice(event->position().toPoint()));
        }
        CArtistViewWidget::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const bool right = event->button() == Qt::RightButton;
        if (right) {
            // The zoom and centre commands of the menu work around this point, so it is moved to
            // where the button was let go before the menu opens.
            m_owner.m_lastClick = ToDevice(event->position().toPoint());
        }
        CArtistViewWidget::mouseReleaseEvent(event);
        // The menu follows the release, as the window system of the
        // program's home opens it.
        if (right) {
            // The call does not return until the menu is closed and the chosen command has run, so
            // nothing that relies on the event may follow it.
            m_owner.OnContextMenu(event->globalPosition().toPoint());
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // A right double-click reaches no tool.
        if (event->button() != Qt::RightButton) {
            CArtistViewWidget::mouseDoubleClickEvent(event);
        }
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // Accepting keeps Qt from offering the event to the parent widget, also when the mouse
        // caused it and nothing is opened here.
        event->accept();
        // The pointer's menu opens at the release; the keyboard's here.
        if (event->reason() == QContextMenuEvent::Keyboard) {
            m_owner.OnContextMenu(event->globalPos());
        }
    }
    void focusInEvent(QFocusEvent* event) override
    {
        CArtistViewWidget::focusInEvent(event);
        // The tool manager exists only from OnCreate to OnDestroyView, but the window can gain or
        // lose the focus outside that time.
        if (m_owner.m_toolManager) {
            m_owner.m_toolManager->UpdateKeyCursor();
        }
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        CArtistViewWidget::focusOutEvent(event);
        if (m_owner.m_toolManager) {
            m_owner.m_toolManager->UpdateKeyCursor();
        }
    }

private:
    CMapView& m_owner;
};

// --- The feature types the map shows

/// Tells the data file's Save As which feature types the map shows (the
/// document's symbology), installed as the service while the view lives.
class CMapView::tShownTypes final : public tShownFeatureTypes
{
public:
    explicit tShownTypes(CMapView& owner)
        : m_owner(owner)
        , m_scope(*this)
    {}

    [[nodiscard]] bool IsTypeShown(std::int32_t featureType) const override
    {
        const CVelmorDoc* document = m_owner.GetDocument();
        // Without a document there is no symbology to ask, and each type counts as shown.
        return document == nullptr || document->GetSymbology().IsTypeShown(featureType);
    }

private:
    CMapView& m_owner;
    plat::ServiceScope<tShownFeatureTypes> m_scope;
};

// --- CMapView

CMapView::CMapView(CVelmorFrameWnd& mainFrame, tArtistManagerBase& artistManager)
    : m_mainFrame(mainFrame)
    , m_artistManager(artistManager)
    , m_window(nullptr)
    , m_view(nullptr)
    , m_mapState(GetMapState())
    , m_dataExtents(1)
{
    // Unset extents stand for "no data yet". OnArtistInserted joins each layer's extents to them,
    // and OnArtistRemoved puts them back to this state.
    m_dataExtents.Set(kUnset, kUnset, kUnset, kUnset);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window's constructor also fills m_view, so nothing before this line may use the view.
    m_window = new tWindow(*this);
    layout->addWidget(m_window);
    setFocusProxy(m_window);
    BindCommands();
    if (const CtCoordinateSystem* system = CurrentSystem()) {
        // A copy of the system the view works in. OnCoordinateSystemChanged compares it with the
        // current one and needs it to convert the old view, so a reference to the settings would
        // not do.
        m_system = *system;
    }
    m_shownTypes = std::make_unique<tShownTypes>(*this);
}

CMapView::~CMapView()
{
    // The service goes first because it asks this view for its document when another part calls
    // it.
    m_shownTypes.reset();
    if (m_attached) {
        // The flag is cleared before the call, so the detaching is done once, whether
        // OnDestroyView or the destructor gets to it first.
        m_attached = false;
        m_artistManager.DetachView(false);
    }
    // A view that went through its window's closing let go of the frame's
    // hooks there; the main frame may be going already when a closed Map
    // frame is deleted after it.
    if (!m_destroyed) {
        RemoveHooks();
    }
    // The tool manager was built on *m_view and must go before the window that owns the view.
    m_toolManager.reset();
    // The window and its view go before the rest of the view's state.
    delete std::exchange(m_window, nullptr);
    m_view = nullptr;
}

void CMapView::Register(CWindowManager& windows,
                        CVelmorFrameWnd& mainFrame,
                        std::function<tArtistManagerBase&()> artistManager)
{
    // The function for the artist manager is called each time a view is made, not at registration,
    // so the manager need not exist yet. The main frame is held by reference and must outlive the
    // registration.
    windows.RegisterView(CWindowManager::kMap,
                         [&mainFrame, artistManager = std::move(artistManager)] {
                             return std::make_unique<CMapView>(mainFrame, artistManager());
                         });
    // Through the window manager's service, so that the finder outlives no
    // window manager it reads.
    tArtistView::SetMiddleInputTargetFinder([]() -> tMiddleInputTarget* {
        // The lookup runs anew at each call, so a closed or reopened map is noticed. Without a
        // window manager, a Map view or its tools the answer is null.
        const CWindowManager* manager = plat::Services::Find<CWindowManager>();
        const CMapView* view = manager != nullptr ? manager->FindView<CMapView>() : nullptr;
        return view != nullptr ? view->GetToolManager() : nullptr;
    });
}

CArtistViewWidget& CMapView::GetMapWindow() const
{
    return *m_window;
}

tBufferedArtistView& CMapView::GetArtistView()
{
    return *m_view;
}

bool CMapView::OnCreate()
{
    // The map state is the one thing the view cannot start without. Leaving before the first
    // subscription means there is nothing to undo.
    if (m_mapState == nullptr) {
        return false;
    }
    // Settings followed: the caption's scale format and unit, the
    // pointer's formats, the map state's view changes.
    tCommonSettings& settings = Settings();
    m_styleSubscription =
        settings.GetDisplayStyle().SubscribeScoped(this, &CMapView::OnDisplayStyleChanged);
    m_unitsSubscription =
        settings.GetUnitsSettings().SubscribeScoped(this, &CMapView::OnUnitsChanged);
    m_systemSubscription = settings.GetCoordSysSettings().SubscribeScoped(
        this, &CMapView::OnCoordinateSettingsChanged);
    m_mapStateSubscription = m_mapState->SubscribeScoped(this, &CMapView::OnMapStateEvent);
    // The caption and the pointer's text need these fields, so they are made before UpdateCaption
    // below and before data can arrive through AttachView.
    MakeWidthFormatter();
    MakePointerFormatters();
    // The frame takes its remembered placement, so that the first view
    // fills the client area it will have.
    if (CWindowManager* windows = GetWindowManager()) {
        windows->PlaceWindow(GetKind(), nullptr);
    }
    m_view->UpdateClientRect();
    m_view->TakeWindowDevice();
    // The depth is given as a function, so the tool manager gets the document's value at the
    // moment it asks; without a document it is 0.
    m_toolManager = std::make_unique<tMapToolManager>(
        *m_view, m_artistManager, m_mainFrame.GetToolMode(),
        [this] {
            const CVelmorDoc* document = GetDocument();
            return document != nullptr ? document->GetDataCapture().GetDepth() : 0;
        },
        tIdleTextWriter{});
    // The limits come before the first zoom, so that the first view is already held to the widths
    // of the current system.
    ApplyVisibleWidthLimits();
    // The first view: where the map was when it last closed in this run.
    ShowFirstView();
    // The view just shown was fitted to the present client area. While this flag is set
    // OnViewSized repeats the fit at each new size, until SetHasData clears it.
    m_firstViewPending = true;
    InstallHooks();
    UpdateCaption();
    // Set before attaching and kept even when AttachView reports failure, so closing the view
    // detaches it in either case.
    m_attached = true;
    return m_artistManager.AttachView(*this);
}

void CMapView::OnInitialUpdate() {}

void CMapView::OnDestroyView()
{
    if (m_destroyed) {
        return;
    }
    // Makes a second call harmless and tells the destructor to leave the frame's hooks alone.
    m_destroyed = true;
    if (m_attached) {
        m_attached = false;
        // Detaching comes while the tool manager still exists, so that removing artists can still
        // deactivate the tools through OnArtistRemoved. The subscriptions are dropped at the end,
        // after which settings and map state no longer reach the view.
        m_artistManager.DetachView(false);
    }
    if (m_toolManager) {
        m_toolManager->Deactivate();
        m_toolManager.reset();
    }
    RemoveHooks();
    CVelmorView::OnDestroyView();
    m_styleSubscription = {};
    m_unitsSubscription = {};
    m_systemSubscription = {};
    m_mapStateSubscription = {};
}

void CMapView::OnActivateView(bool active)
{
    if (active && !m_destroyed) {
        m_view->RedrawIfPalette();
    }
}

void CMapView::InstallHooks()
{
    // The main frame drives the map through these functions. Each captures this view, so they have
    // to be withdrawn before it goes; RemoveHooks does that by clearing m_hooks.
    tFrameHooks::tMapView hooks;
    hooks.hasMapData = [this] {
        return HasMapData();
    };
    hooks.fullExtent = [this] {
        ZoomToFullExtents();
    };
    hooks.previousView = [this] {
        ZoomPrevious();
    };
    hooks.hasPreviousView = [this] {
        return HasMapData() && MapState().HasPrevious();
    };
    // The map prints only through a print layout.
    if (plat::Services::Find<tMapPrintLayouts>() != nullptr) {
        hooks.printLayout = [this] {
            PrintLayout();
        };
        hooks.inPrintLayout = [this] {
            return m_previewActive;
        };
    }
    m_hooks.emplace(m_mainFrame.GetHooks().mapView, std::move(hooks));
}

void CMapView::RemoveHooks()
{
    m_hooks.reset();
}

// --- Artists and data

void CMapView::OnArtistInserted(const tArtist* artist)
{
    // The data extents only grow while there are data: removing one of several artists does not
    // shrink them. They are a fallback for ZoomToFullExtents, not an exact bound.
    if (tArtistLayer* layer = m_view->FindLayer(artist)) {
        UnionExtents(m_dataExtents, layer->GetArtist()->GetExtents(layer, 1));
    }
    // One layer alone does not count as data. The step from one layer to two turns the data state
    // on and the step back to one turns it off, while going from three to two changes nothing.
    // OnArtistRemoved uses the matching limit, and the two must be changed together.
    if (!m_hasMapData && m_view->LayerCount() >= 2) {
        if (m_toolManager) {
            m_toolManager->Activate();
        }
        SetHasData(true);
        UpdateCaption();
    }
}

void CMapView::OnArtistRemoved()
{
    if (!m_hasMapData || m_view->LayerCount() > 1) {
        return;
    }
    // The next data start from empty extents, otherwise a full zoom could still take in the place
    // of data that are gone.
    m_dataExtents.Set(kUnset, kUnset, kUnset, kUnset);
    SetHasData(false);
    if (m_toolManager) {
        m_toolManager->Deactivate();
    }
    UpdateCaption();
    // A free point selected on the map means nothing without the map.
    if (CVelmorDoc* document = GetDocument()) {
        CSelectionManager& selection = document->GetSelectionManager();
        if (selection.GetSelection() != nullptr
            && selection.GetSelection()->GetKind() == tSelection::kPoint) {
            selection.ClearSelection();
        }
    }
}

void CMapView::SetHasData(bool hasData)
{
    m_hasMapData = hasData;
    // From now on the data decide the view, so OnViewSized must no longer return to the first one.
    // This holds when data go as well as when they come.
    m_firstViewPending = false;
    // The map state is told only of a real change, so its subscribers do not get the same event
    // twice.
    if (m_mapState != nullptr && m_mapState->HasData() != hasData) {
        m_mapState->SetHasData(hasData);
        m_mapState->Notify(tMapState::kDataChanged);
    }
}

void CMapView::ApplyVisibleWidthLimits()
{
    // The limits differ between geographic and other systems, so this has to run again whenever
    // the system changes.
    const bool geographic = IsGeographicSystem();
    m_view->SetVisibleWidthLimits(tMapWindowGeometry::MinVisibleWidth(geographic),
                                  tMapWindowGeometry::MaxVisibleWidth(geographic));
}

// --- The view and the map state

bool CMapView::HasClientArea() const
{
    return !m_window->GetClientSize().isEmpty();
}

tMapWindowGeometry CMapView::MakeMapWindowGeometry() const
{
    // A working copy of the present view. Changing its centre or scale moves nothing until it is
    // handed to ZoomToGeometry.
    return tMapWindowGeometry(m_view->GetViewExtents(), m_view->GetViewDeviceExtents(),
                              IsGeographicSystem(), CurrentSystem());
}

void CMapView::ZoomToFullExtents()
{
    tExtents extents = m_view->GetFullExtents(false);
    // The view's own full extents come first and the gathered data extents second. If both are
    // empty the view stays as it is, since there is nothing to fit.
    if (IsEmptyExtents(extents)) {
        extents = m_dataExtents;
    }
    if (IsEmptyExtents(extents)) {
        return;
    }
    m_view->ZoomToExtents(extents);
}

void CMapView::OnViewChanged()
{
    if (m_mapState != nullptr) {
        m_mapState->SavePrevious();
    }
}

void CMapView::ZoomPrevious()
{
    if (m_mapState == nullptr) {
        return;
    }
    // The geometry below starts from the present window, so it has the client's proportions, and
    // then takes the centre and scale that the swap has made current. The swap must therefore come
    // before they are read.
    m_mapState->SwapWithPrevious();
    tMapWindowGeometry geometry = MakeMapWindowGeometry();
    (void)geometry.SetCentre(CentreToDisplay(m_mapState->GetCentre()));
    (void)geometry.SetScale(m_mapState->GetScale());
    ZoomToGeometry(geometry);
}

void CMapView::OnViewApplied()
{
    if (!m_hasMapData) {
        return;
    }
    // The order matters: the follow mode is settled first, then scale, width and centre are
    // stored, and the caption comes last because it reads its numbers from the map state.
    CheckFollow();
    UpdateMapState();
    UpdateCaption();
}

void CMapView::ZoomToGeometry(const tMapWindowGeometry& geometry)
{
    if (!geometry.IsValid()) {
        return;
    }
    tExtents extents = geometry.GetModelRect();
    if (IsGeographicSystem()) {
        // The geometry's rectangle has the client's proportions in model
        // units; the view compresses longitudes by the factor of the
        // latitude, so the rectangle shrinks by it about its centre to keep
        // the geometry's width (and scale) across the client.
        const QPointF centre = extents.Centre();
        // With a factor of 0.5, a rectangle 10 wide and 6 high becomes 5 by 3 about the same
        // centre. Both sides shrink alike, so the proportions of the client are kept.
        const double factor = GeographicXScale(centre.y());
        const double halfWidth = (extents.x2 - extents.x1) * 0.5 * factor;
        const double halfHeight = (extents.y2 - extents.y1) * 0.5 * factor;
        extents.Set(centre.x() - halfWidth, centre.y() - halfHeight, centre.x() + halfWidth,
                    centre.y() + halfHeight);
    }
    // ZoomToExtents is not used here because its override would save the present view as the
    // previous one and could record a fit. Callers such as ZoomPrevious and the following of the
    // selection need the plain move.
    m_view->ZoomToExtentsAtAngle(extents, 0.0, false);
}

void CMapView::ShowFirstView()
{
    // Requires a map state; both callers have checked it. A centre or scale that was never set is
    // skipped, and the geometry then keeps the value of the present view.
    tMapWindowGeometry geometry = MakeMapWindowGeometry();
    const tMapState::tCentre& centre = m_mapState->GetCentre();
    if (IsSet(centre[0]) && IsSet(centre[1])) {
        (void)geometry.SetCentre(CentreToDisplay(centre));
    }
    if (IsSet(m_mapState->GetScale())) {
        (void)geometry.SetScale(m_mapState->GetScale());
    }
    ZoomToGeometry(geometry);
}

void CMapView::OnZoomToExtents(const tExtents& extents)
{
    // A zoom made while the window is hidden is remembered, because the size it was fitted to may
    // not be the final one. A zoom in a visible window replaces any such memory.
    if (m_window->isVisible()) {
        m_fitBeforeShown.reset();
    } else {
        m_fitBeforeShown = extents;
    }
}

void CMapView::OnViewSized()
{
    // Until data come, the first view follows the size the window takes
    // when it shows.
    if (m_firstViewPending && !m_hasMapData && HasClientArea() && m_mapState != nullptr) {
        // The view has to take up the new device size first, as the geometry in ShowFirstView is
        // built from it.
        m_view->TakeWindowDevice();
        ShowFirstView();
    }
    UpdateMargins();
    // Data fitted while the window was made (before it showed at the size
    // its placement gives it) are fitted again to each size it takes until
    // it shows.
    if (m_fitBeforeShown && HasClientArea()) {
        // A copy, since the reset below destroys the value in the optional before it is used.
        const tExtents extents = *m_fitBeforeShown;
        if (m_window->isVisible()) {
            m_fitBeforeShown.reset();
        }
        // The plain zoom avoids the override, which would add a step to the history and, while the
        // window is hidden, record the same extents again.
        m_view->PlainZoomToExtents(extents);
    }
    if (m_hasMapData) {
        UpdateMapState();
        UpdateCaption();
    }
}

void CMapView::UpdateMargins()
{
    const QSize client = m_window->GetClientSize();
    if (client.isEmpty() || m_mapState == nullptr) {
        return;
    }
    const double smaller = std::min(client.width(), client.height());
    // Truncated, with a hair added so that a share that is whole on paper
    // (0.05 of 300) stays whole in binary.
    const int margin = static_cast<int>(
        std::floor((1.0 - m_mapState->GetKeepInViewFactor()) * smaller * 0.5 + 8.0 + 1e-9));
    m_view->SetMargins(margin, margin);
}

void CMapView::UpdateMapState()
{
    // A window without area has no scale: the map state keeps the last.
    if (!HasClientArea() || m_mapState == nullptr) {
        return;
    }
    const tMapWindowGeometry geometry = MakeMapWindowGeometry();
    // Stores what the view shows without calling Notify. The values come from the view itself, and
    // an event for them would lead back into FollowSelection.
    m_mapState->SetScale(geometry.GetScale());
    m_mapState->SetGroundWidth(geometry.GetGroundWidth());
    // The centre of what the view shows, as a position of the current
    // system: the model centre, since in a geographic system the world's
    // x is shifted and compressed about it.
    const QPointF centre = m_view->GetViewExtents().Centre();
    if (IsSetPoint(centre)) {
        // Vertical value first, as the map state keeps its centre, with the height fixed at 0. An
        // unset or infinite centre leaves the stored one in place.
        m_mapState->SetCentre({centre.y(), centre.x(), 0.0});
    }
}

void CMapView::UpdateCaption()
{
    QString text;
    const double scale = m_mapState != nullptr ? m_mapState->GetScale() : kUnset;
    // A scale that is set but practically zero gets the same caption as a map without data. An
    // unset scale does not count as zero and goes on to the formatter.
    if (!m_hasMapData || (IsSet(scale) && std::abs(scale) < 1e-7)) {
        text = LoadResString(kNoDataCaption);
    } else {
        if (!HasClientArea()) {
            // Without a client area there is no current scale, so the old title stays.
            return;
        }
        const QString scaleText = m_scaleField ? m_scaleField->FormatValue(tScaleValue(1.0, scale))
                                               : QString::number(scale);
        text = FormatMessage(LoadResString(kCaptionMessage),
                             {scaleText, FormatGroundWidth(m_mapState->GetGroundWidth())});
    }
    if (QWidget* frame = parentWidget()) {
        frame->setWindowTitle(text);
    }
}

QString CMapView::FormatGroundWidth(double metres) const
{
    if (!IsSet(metres) || !std::isfinite(metres) || !m_widthFormatter) {
        return NullText();
    }
    // The value in the shown unit serves only to choose the decimals; the formatter itself is
    // given metres. A shown width of 1234 gets no decimals, 123.4 gets one, 12.34 two and 1.234
    // three, which keeps about four digits. The sign is dropped for this choice alone.
    const double shown = std::abs(metres * m_widthUnitFactor);
    int decimals = 3;
    if (shown >= 1000.0) {
        decimals = 0;
    } else if (shown >= 100.0) {
        decimals = 1;
    } else if (shown >= 10.0) {
        decimals = 2;
    }
    m_widthFormatter->SetDecimals(decimals);
    return m_widthFormatter->FormatValue(metres);
}

void CMapView::MakeWidthFormatter()
{
    tDisplayFormats& formats = plat::Services::Get<tDisplayFormats>();
    m_widthFormatter = formats.CreateDistanceField();
    // The caption chooses the decimals itself.
    m_widthFormatter->SetSignificantDigits(false);
    // How many of the caption's units make one metre. It belongs to the formatter made above, so
    // both are renewed together when the units change; otherwise FormatGroundWidth would choose
    // decimals for the wrong unit.
    m_widthUnitFactor = CtUnits::ToUnit(CtUnits::Family::Length, m_widthFormatter->GetUnits(), 1.0);
    m_scaleField = formats.CreateScaleField();
}

// --- Following the selected point

QPointF CMapView::SelectedDisplayPoint() const
{
    const CVelmorDoc* document = GetDocument();
    if (document == nullptr) {
        // Unset coordinates stand for "nothing to follow", which the callers test with IsSetPoint.
        return {kUnset, kUnset};
    }
    const tPoint3 point = Settings().GetCoordSysSettings().PositionToDisplay(
        document->GetSelectionManager().GetSelectedPoint());
    return {point.x, point.y};
}

bool CMapView::KeepPointInView(const QPointF& point, bool recentre)
{
    if (!HasClientArea() || m_mapState == nullptr) {
        return false;
    }
    tMapWindowGeometry geometry = MakeMapWindowGeometry();
    // The result has two meanings. Without recentre, true says that the point has left the central
    // part and nothing is moved. With recentre, true says that the view was moved to the point; a
    // point already inside, or one the geometry cannot take as its centre, gives false.
    const bool inside = geometry.IsInCentralPart(point, m_mapState->GetKeepInViewFactor());
    if (!recentre || inside) {
        return !inside;
    }
    if (!geometry.SetCentre(point)) {
        return false;
    }
    ZoomToGeometry(geometry);
    return true;
}

void CMapView::FollowSelection()
{
    // This is the direction in which the selection moves the map. The zoom comes back through
    // OnViewApplied to CheckFollow, which finds the point in the centre and leaves the follow mode
    // on.
    if (m_mapState == nullptr || m_mapState->GetFollowMode() != tMapState::kFollow
        || !m_hasMapData) {
        return;
    }
    const QPointF point = SelectedDisplayPoint();
    if (IsSetPoint(point)) {
        (void)KeepPointInView(point, true);
    }
}

void CMapView::CheckFollow()
{
    if (m_mapState == nullptr || m_mapState->GetFollowMode() != tMapState::kFollow) {
        return;
    }
    const QPointF point = SelectedDisplayPoint();
    if (!IsSetPoint(point)) {
        return;
    }
    // The other direction: the view itself was moved so far that the selected point left the
    // central part, and following ends instead of pulling the map back.
    if (KeepPointInView(point, false)) {
        // The mode must change before the notification. That event returns to OnMapStateEvent and
        // FollowSelection, which would recentre the map at once if the mode were still kFollow.
        m_mapState->SetFollowMode(tMapState::kFree);
        m_mapState->Notify(tMapState::kViewChanged);
    }
}

// --- The coordinate system

bool CMapView::OnCoordinateSystemChanged()
{
    const CtCoordinateSystem* current = CurrentSystem();
    // An unknown or unchanged system is a success with nothing to do, so repeated calls cost
    // little and keep the history.
    if (current == nullptr || *current == m_system) {
        return true;
    }
    const CtCoordinateSystem previous = m_system;
    // Stored before the conversion is tried. A conversion that fails is reported once with false,
    // and a second call for the same system finds nothing to do.
    m_system = *current;
    ApplyVisibleWidthLimits();
    bool result = true;
    if (m_hasMapData && m_mapState != nullptr) {
        // The view still holds numbers of the old system here. Two opposite corners are converted
        // to give the geometry its starting rectangle; if either has no place in the new system,
        // the view is not moved.
        const tExtents old = m_view->GetViewExtents();
        const QPointF first = ConvertDisplayPoint(previous, QPointF(old.x1, old.y1));
        const QPointF second = ConvertDisplayPoint(previous, QPointF(old.x2, old.y2));
        if (!IsSetPoint(first) || !IsSetPoint(second)) {
            result = false;
        } else {
            tExtents corners(1);
            corners.SetCorners(first, second);
            tMapWindowGeometry geometry(corners, m_view->GetViewDeviceExtents(),
                                        current->IsGeographic(), current);
            // A centre the new system cannot show leaves the geometry where
            // the corners put it; the scale is kept either way.
            (void)geometry.SetCentre(
                ConvertDisplayPoint(previous, CentreToDisplay(m_mapState->GetCentre())));
            (void)geometry.SetScale(m_mapState->GetScale());
            ZoomToGeometry(geometry);
        }
    }
    if (m_mapState != nullptr) {
        // The saved view is in coordinates of the old system and would lead to a wrong place, so
        // it goes even when the conversion failed.
        m_mapState->ClearPrevious();
    }
    return result;
}

// --- The pointer's position

void CMapView::MakePointerFormatters()
{
    tDisplayFormats& formats = plat::Services::Get<tDisplayFormats>();
    m_latitudeField = formats.CreateLatitudeField();
    m_longitudeField = formats.CreateLongitudeField();
    m_eastingField = formats.CreateCoordinateField();
    m_northingField = formats.CreateCoordinateField2();
    for (CtDistanceField* field : {m_eastingField.get(), m_northingField.get()}) {
        field->SetSignificantDigits(false);
        // Eastings and northings get three decimals whatever their size, instead of a number of
        // significant digits.
        field->SetDecimals(3);
    }
}

void CMapView::OnPointerMove(const QPoint& client)
{
    if (!m_hasMapData) {
        return;
    }
    // Kept in model coordinates. Without data the function has left before this line, and the last
    // position and text stay as they were.
    m_pointer = m_view->DeviceToModel(client.x(), client.y());
    UpdatePointerText();
}

void CMapView::UpdatePointerText()
{
    if (!IsSetPoint(m_pointer)) {
        return;
    }
    const tCommonSettings& settings = Settings();
    const tCoordSysSettings& system = settings.GetCoordSysSettings();
    // A point outside the system's domain has no position to show. The
    // height plays no part in the text (0 takes with any altitude reference).
    const CtPosition position =
        system.DisplayToPosition(tPoint3(m_pointer.x(), m_pointer.y(), 0.0),
                                 settings.GetUnitsSettings().GetAltitudeReference());
    QString text;
    if (!position.IsSet()) {
        text = settings.GetDisplayStyle().GetNullString();
    } else if (system.IsGeographic()) {
        text = m_latitudeField->FormatValue(m_pointer.y()) + QStringLiteral("  ")
               + m_longitudeField->FormatValue(m_pointer.x());
    } else {
        const tPoint3 grid = system.PositionToDisplay(&position);
        if (!IsSet(grid.x) || !IsSet(grid.y)) {
            text = settings.GetDisplayStyle().GetNullString();
        } else {
            const QString easting = m_eastingField->FormatValue(grid.x);
            const QString northing = m_northingField->FormatValue(grid.y);
            // Only the order of the two grid values follows the setting; latitude is shown before
            // longitude in either case.
            text = settings.GetDisplayStyle().IsCoordinateOrderSwapped()
                       ? northing + QStringLiteral("  ") + easting
                       : easting + QStringLiteral("  ") + northing;
        }
    }
    m_pointerText = text;
    if (tStatusBarText* bar = tStatusBarText::Find()) {
        bar->ShowTimedText(m_window, text);
    }
}

// --- Settings

void CMapView::OnDisplayStyleChanged(std::uint16_t bits)
{
    // The pointer's fields are renewed at any change of style, but the caption's only when its bit
    // is set. OnUnitsChanged follows the same pattern with the distance units.
    MakePointerFormatters();
    if ((bits & tDisplayStyle::kScaleFormatChanged) != 0) {
        MakeWidthFormatter();
        UpdateCaption();
    }
}

void CMapView::OnUnitsChanged(std::uint16_t bits)
{
    MakePointerFormatters();
    if ((bits & tUnitsSettings::kDistanceUnitsChanged) != 0) {
        MakeWidthFormatter();
        UpdateCaption();
    }
}

void CMapView::OnCoordinateSettingsChanged(std::uint8_t /*kind*/)
{
    MakePointerFormatters();
}

void CMapView::OnMapStateEvent(std::uint16_t event)
{
    // Only a change of view leads to following. The kDataChanged event that SetHasData sends
    // passes by without effect.
    if (event == tMapState::kViewChanged) {
        FollowSelection();
    }
}

// --- The right button and the context menu

void CMapView::OnRightButtonDown(const QPoint& client)
{
    m_lastClick = client;
    // The selection is made at the press, so when the release opens the menu its items already
    // describe what lies under the pointer.
    m_artistManager.SelectAt(m_view->PickExtents(client.x(), client.y()), *m_view, true);
}

QString CMapView::SelectedTypeName() const
{
    const CVelmorDoc* document = GetDocument();
    const auto* feature = document != nullptr ? dynamic_cast<const tTypedFeature*>(
                              document->GetSelectionManager().GetSelectedFeature())
                                              : nullptr;
    const tDictionaryFeatureType* type =
        feature != nullptr ? feature->GetDictionaryFeature() : nullptr;
    if (type == nullptr) {
        return {};
    }
    // A name that fills its field has no terminator.
    const std::string_view name = type->GetName();
    // When no zero is found, find gives npos and the minimum falls back to the full length. A
    // field holding "Road" and zeros gives "Road".
    const std::string_view shown = name.substr(0, std::min(name.find('\0'), name.size()));
    QString text = QString::fromLatin1(shown.data(), static_cast<qsizetype>(shown.size()));
    // A single & in a menu text marks the shortcut letter and would vanish; doubled, it is shown
    // as a character.
    text.replace(u'&', QStringLiteral("&&"));
    return text;
}

std::unique_ptr<QMenu> CMapView::MakeContextMenu()
{
    const std::vector<tMenuItem>* items = GetProgramMenuResources().FindMenu(kContextMenu);
    // The menu is usable only if its first entry is a popup, whose items are the ones shown. In
    // all other cases the result is null and OnContextMenu opens nothing.
    if (items == nullptr || items->empty() || items->front().kind != tMenuItem::Kind::Popup) {
        return nullptr;
    }
    const CVelmorDoc* document = GetDocument();
    const CSelectionManager* selection =
        document != nullptr ? &document->GetSelectionManager() : nullptr;
    const tFeature* feature = selection != nullptr ? selection->GetSelectedFeature() : nullptr;
    const std::int32_t kind = feature != nullptr ? feature->GetKind() : 0;
    const std::int32_t vertex = selection != nullptr ? selection->GetSelectedVertexIndex() : -1;
    const std::int32_t waypoint = selection != nullptr ? selection->GetSelectedWaypointIndex() : -1;
    // A vertex can be deleted only from a feature that is neither a point nor a flagpin, and not
    // while a waypoint is selected. An index of -1 means that none is selected.
    const bool vertexItem = m_hasMapData && vertex != -1 && feature != nullptr
                            && kind != tFeature::kPoint && kind != tFeature::kFlagpin
                            && waypoint == -1;
    // True for a real feature or a waypoint. A free position of kind kNotInFeature alone is not
    // enough, so it gets no item for deleting.
    const bool featureItems =
        m_hasMapData && ((feature != nullptr && kind != tFeature::kNotInFeature) || waypoint != -1);

    // The texts of the selection's items.
    const QString typeName = SelectedTypeName();
    QString styleText;
    QString propertiesText;
    if (feature != nullptr) {
        if (kind == tFeature::kPoint || kind == tFeature::kFlagpin) {
            styleText = typeName + LoadResString(57691);
        } else if (kind == tFeature::kLine || kind == tFeature::kArea) {
            styleText = typeName + LoadResString(57692);
        } else if (kind == tFeature::kNotInFeature) {
            styleText = LoadResString(57693);
        }
        // The test relies on the numeric order of the kinds: a kind placed between kPoint and
        // kArea would get this text as well.
        if (kind >= tFeature::kPoint && kind <= tFeature::kArea) {
            propertiesText = typeName + LoadResString(57696);
        } else if (kind == tFeature::kNotInFeature) {
            propertiesText = LoadResString(57695) + LoadResString(57696);
        }
    } else if (waypoint != -1) {
        styleText = LoadResString(57694);
        propertiesText = LoadResString(57697);
    }

    auto menu = std::make_unique<QMenu>();
    for (const tMenuItem& item : items->front().items) {
        if (item.kind == tMenuItem::Kind::Separator) {
            menu->addSeparator();
            continue;
        }
        if (item.kind != tMenuItem::Kind::Command) {
            continue;
        }
        const unsigned id = item.id;
        if (vertexItem || featureItems) {
            // A separator is set before each of these two items. When the vertex item itself is
            // then left out, two separators can stand side by side, which QMenu by default shows
            // as one.
            if (id == cmd::ID_DELETE_VERTEX || id == cmd::ID_SELECTION_STYLE) {
                menu->addSeparator();
            }
            if (id == cmd::ID_DELETE_VERTEX && !vertexItem) {
                continue;
            }
        } else if (id == cmd::ID_DELETE_VERTEX || id == cmd::ID_SELECTION_STYLE
                   || id == cmd::ID_SELECTION_PROPERTIES) {
            continue;
        }
        if (id == cmd::ID_DELETE_SELECTION && !featureItems) {
            continue;
        }
        QString text = item.text;
        // An empty text means that the selection gave none, and the item keeps the wording of the
        // resource.
        if (id == cmd::ID_SELECTION_STYLE && !styleText.isEmpty()) {
            text = styleText;
        } else if (id == cmd::ID_SELECTION_PROPERTIES && !propertiesText.isEmpty()) {
            text = propertiesText;
        }
        QAction* action = menu->addAction(text);
        // The command number travels with the action, so OnContextMenu can read it from whatever
        // was chosen.
        action->setData(id);
        plat::ui::CmdUI ui(id);
        // The routing asks the same update handlers that BindCommands registers, so an item is
        // enabled here under the same conditions as elsewhere.
        RouteUpdate(ui);
        action->setEnabled(ui.IsEnabled());
        if (id == cmd::ID_SELECTION_PROPERTIES) {
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
            menu->setDefaultAction(action);
        }
    }
    return menu;
}

void CMapView::OnContextMenu(const QPoint& screen)
{
    if (CWindowManager* windows = GetWindowManager()) {
        (void)windows->Open(GetKind());
    }
    std::unique_ptr<QMenu> menu = MakeContextMenu();
    if (!menu) {
        return;
    }
    // The flags are passed along because setParent with a parent alone would clear them and turn
    // the popup into an ordinary child widget.
    menu->setParent(&m_mainFrame, menu->windowFlags());
    const QAction* chosen = menu->exec(screen);
    // The number is read before the menu is deleted, since the action belongs to it. A menu closed
    // without a choice gives 0, and no command is sent.
    const unsigned id = chosen != nullptr ? chosen->data().toUInt() : 0;
    menu.reset();
    if (id != 0) {
        (void)m_mainFrame.RouteCommand(id);
    }
}

void CMapView::BindCommands()
{
    const auto hasData = [this](plat::ui::CmdUI& ui) {
        ui.Enable(m_hasMapData);
    };
    OnCommand(cmd::ID_ZOOM_IN_HERE, [this] {
        const QSize client = m_window->GetClientSize();
        // A quarter of the client each way, in whole pixels.
        const int quarterWidth = client.width() / 4;
        const int quarterHeight = client.height() / 4;
        // Saves the present view for ZoomPrevious, so it must come before the zoom. The other two
        // commands at the click do the same.
        OnViewChanged();
        tExtents pixels(1);
        // In a client of 800 by 600 a click at (400, 300) gives the rectangle from (200, 150) to
        // (600, 450), half the client each way, so the map appears twice as large.
        pixels.Set(m_lastClick.x() - quarterWidth, m_lastClick.y() - quarterHeight,
                   m_lastClick.x() + quarterWidth, m_lastClick.y() + quarterHeight);
        m_view->ZoomToDeviceRect(pixels, 0.0);
    });
    OnUpdateCommand(cmd::ID_ZOOM_IN_HERE, hasData);
    OnCommand(cmd::ID_ZOOM_OUT_HERE, [this] {
        const QSize client = m_window->GetClientSize();
        OnViewChanged();
        tExtents pixels(1);
        // The same click gives a rectangle from (-400, -300) to (1200, 900), twice the client each
        // way, and the map appears half as large.
        pixels.Set(m_lastClick.x() - client.width(), m_lastClick.y() - client.height(),
                   m_lastClick.x() + client.width(), m_lastClick.y() + client.height());
        m_view->ZoomToDeviceRect(pixels, 0.0);
    });
    OnUpdateCommand(cmd::ID_ZOOM_OUT_HERE, hasData);
    OnCommand(cmd::ID_CENTRE_HERE, [this] {
        const QSize client = m_window->GetClientSize();
        // In a client of 800 by 600 a click at (500, 200) gives dx = -100 and dy = 100. The world
        // shown so far is laid into the client rectangle moved by that much, which brings the
        // clicked point to (400, 300) at an unchanged scale.
        const int dx = client.width() / 2 - m_lastClick.x();
        const int dy = client.height() / 2 - m_lastClick.y();
        OnViewChanged();
        const tExtents world = m_view->GetViewWorldExtents();
        m_view->SetView(world,
                        m_view->DeviceRectToView(dx, dy, client.width() + dx, client.height() + dy),
                        0.0);
    });
    OnUpdateCommand(cmd::ID_CENTRE_HERE, hasData);
    OnCommand(cmd::ID_DELETE_VERTEX, [this] {
        CVelmorDoc* document = GetDocument();
        if (document == nullptr) {
            return;
        }
        CSelectionManager& selection = document->GetSelectionManager();
        tFeature* feature = selection.GetSelectedFeature();
        const std::int32_t vertex = selection.GetSelectedVertexIndex();
        // The selection is read when the command runs, and both parts must be there: a vertex
        // index means nothing without its feature.
        if (feature != nullptr && vertex != -1) {
            feature->DeletePosition(vertex, false);
        }
    });
    OnUpdateCommand(cmd::ID_DELETE_VERTEX, [this](plat::ui::CmdUI& ui) {
        const CVelmorDoc* document = GetDocument();
        ui.Enable(m_hasMapData && document != nullptr
                  && document->GetSelectionManager().GetSelectedVertexIndex() != -1);
    });
    OnCommand(cmd::ID_DELETE_SELECTION, [this] { DeleteSelection(); });
    OnUpdateCommand(cmd::ID_DELETE_SELECTION,
                    [this](plat::ui::CmdUI& ui) { ui.Enable(CanDeleteSelection()); });
    const auto hasSelection = [this](plat::ui::CmdUI& ui) {
        const CVelmorDoc* document = GetDocument();
        ui.Enable(m_hasMapData && document != nullptr
                  && (document->GetSelectionManager().GetSelectedFeature() != nullptr
                      || document->GetSelectionManager().GetSelectedWaypointIndex() != -1));
    };
    OnCommand(cmd::ID_SELECTION_STYLE, [this] { EditSelectionStyle(); });
    OnUpdateCommand(cmd::ID_SELECTION_STYLE, hasSelection);
    OnCommand(cmd::ID_SELECTION_PROPERTIES, [this] { OpenSelectionProperties(); });
    OnUpdateCommand(cmd::ID_SELECTION_PROPERTIES, hasSelection);
}

bool CMapView::CanDeleteSelection() const
{
    const CVelmorDoc* document = GetDocument();
    if (!m_hasMapData || document == nullptr) {
        return false;
    }
    if (document->GetSelectionManager().GetSelectedFeature() != nullptr) {
        // A file opened read-only keeps its features.
        return document->GetFeatureManager().GetDataFile().GetAccessMode() != 0;
    }
    // Without a selected feature the file's access mode plays no part. This answer does not
    // promise a selected waypoint either; DeleteSelection checks that itself and does nothing when
    // there is none.
    return true;
}

void CMapView::DeleteSelection()
{
    CVelmorDoc* document = GetDocument();
    if (document == nullptr) {
        return;
    }
    CSelectionManager& selection = document->GetSelectionManager();
    if (tFeature* feature = selection.GetSelectedFeature()) {
        // Notes have a question of their own. Whatever the answer, the function ends here, so a
        // feature takes precedence over a selected waypoint.
        const int question = feature->GetKind() == tFeature::kNote ? 5760 : 5759;
        if (CMessage::Question(LoadResString(question), &m_mainFrame).Show() == plat::IDYES) {
            const plat::WaitCursor wait;
            feature->Delete();
        }
        return;
    }
    if (selection.GetSelectedWaypointIndex() == -1) {
        return;
    }
    CWindowManager* windows = GetWindowManager();
    // The waypoint window does the deleting, so it is opened and must be the active view. If it
    // cannot be opened, or the active view is of another class, nothing is deleted and a beep
    // tells the user.
    if (windows != nullptr && windows->Open(CWindowManager::kWaypointProperties)) {
        if (auto* waypoints = dynamic_cast<tWaypointListView*>(windows->GetActiveView())) {
            waypoints->DeleteSelectedWaypoints();
            return;
        }
    }
    plat::MessageBeep(0);
}

void CMapView::OpenSelectionProperties()
{
    const CVelmorDoc* document = GetDocument();
    CWindowManager* windows = GetWindowManager();
    if (document == nullptr || windows == nullptr) {
        return;
    }
    const CSelectionManager& selection = document->GetSelectionManager();
    if (const tFeature* feature = selection.GetSelectedFeature()) {
        // A position outside any feature has a window of its own, while real features go through
        // the artist manager. Waypoints are looked at only when no feature is selected.
        if (feature->GetKind() == tFeature::kNotInFeature) {
            (void)windows->Open(CWindowManager::kPositionProperties);
        } else {
            (void)m_artistManager.OpenSelection();
        }
    } else if (selection.GetSelectedWaypointIndex() != -1) {
        (void)windows->Open(CWindowManager::kWaypointProperties);
    }
}

void CMapView::EditSelectionStyle()
{
    CVelmorDoc* document = GetDocument();
    if (document == nullptr) {
        return;
    }
    const CSelectionManager& selection = document->GetSelectionManager();
    const tFeature* feature = selection.GetSelectedFeature();
    // Waypoints are not features and have their own style command, which is routed through the
    // main frame. With neither selected the call does nothing.
    if (feature == nullptr) {
        if (selection.GetSelectedWaypointIndex() != -1) {
            (void)m_mainFrame.RouteCommand(cmd::ID_WAYPOINT_STYLE);
        }
        return;
    }
    (void)EditFeatureTypeStyle(&m_mainFrame,
                               document->GetFeatureManager().GetDataFile().GetDataDictionary(),
                               document->GetSymbology(), *feature);
}

// --- Printing through a print layout

void CMapView::SetPrinterChooser(std::function<bool(QPrinter&, QWidget*)> chooser)
{
    PrinterChooser() = std::move(chooser);
}

void CMapView::DropPlotLayout()
{
    // The layout and the frame's print hook belong together: the hook only marks a kept layout, so
    // it is taken away with it.
    m_plotLayout.reset();
    if (m_hooks) {
        m_hooks->Get().print = {};
    }
}

void CMapView::PrintLayout()
{
    tMapPrintLayouts* layouts = plat::Services::Find<tMapPrintLayouts>();
    if (layouts == nullptr) {
        return;
    }
    bool existed = true;
    if (!m_plotLayout) {
        // The layout outlives this call when the user goes to the preview, and the next call finds
        // it again. existed tells the dialog whether it is new or one that is coming back.
        m_plotLayout = layouts->MakeLayout(*m_view);
        existed = false;
        if (!m_plotLayout) {
            return;
        }
        // Print in the print preview asks for the print at once.
        if (m_hooks) {
            m_hooks->Get().print = [this] {
                if (m_plotLayout) {
                    m_plotLayout->SetPrintNow(true);
                }
            };
        }
    } else if (m_plotLayout->IsPrintNow()) {
        OnFilePrint();
        DropPlotLayout();
        return;
    }
    QString fileText = LoadResString(kNoFileText);
    if (const CVelmorDoc* document = GetDocument()) {
        const tRVXDataFile& file = document->GetFeatureManager().GetDataFile();
        if (file.IsOpen()) {
            fileText = CtPath::GetFileName(file.GetPathName());
        }
    }
    m_plotLayout->SetFileText(fileText);
    const int answer = layouts->RunDialog(&m_mainFrame, *m_plotLayout, existed);
    if (answer == plat::IDOK) {
        OnFilePrint();
        DropPlotLayout();
    } else if (answer == tMapPrintLayouts::kPreview) {
        // Set before the preview runs, because the frame's inPrintLayout hook and OnPrint read it
        // meanwhile. The layout is not dropped on this path, since the dialog will need it again.
        m_previewActive = true;
        RunPrintPreview();
        OnEndPrintPreview();
    } else {
        DropPlotLayout();
    }
}

void CMapView::OnEndPrintPreview()
{
    // The dialog comes back for the kept layout.
    (void)plat::PostMessage(&m_mainFrame, plat::WM_COMMAND, cmd::ID_PRINT_LAYOUT, 0);
    m_previewActive = false;
}

void CMapView::OnFilePrint()
{
    QPrinter printer(QPrinter::HighResolution);
    // The print job bears the layout's title.
    if (m_plotLayout) {
        printer.setDocName(m_plotLayout->GetTitle());
    }
    // One page.
    printer.setFromTo(1, 1);
    bool chosen = false;
    // A chooser that has been set takes the place of the dialog and may change the printer. In
    // both cases a refusal means that nothing is printed.
    if (PrinterChooser()) {
        chosen = PrinterChooser()(printer, &m_mainFrame);
    } else {
        QPrintDialog dialog(&printer, &m_mainFrame);
        dialog.setMinMax(1, 1);
        chosen = dialog.exec() == QDialog::Accepted;
    }
    if (chosen) {
        (void)PrintTo(printer);
    }
}

void CMapView::RunPrintPreview()
{
    // Declared before the dialog so that it is destroyed after the preview widget that paints to
    // it.
    QPrinter printer(QPrinter::HighResolution);
    QDialog preview(&m_mainFrame);
    preview.setWindowTitle(
        LoadResString(CWindowManager::GetResourceId(GetKind())).section(u'\n', 0, 0));
    auto* layout = new QVBoxLayout(&preview);
    auto* pages = new QPrintPreviewWidget(&printer, &preview);
    // The widget asks for the page whenever it has to draw it, possibly several times. PrintTo
    // serves the real print too, so both take the same path.
    QObject::connect(pages, &QPrintPreviewWidget::paintRequested, &preview,
                     [this](QPrinter* page) { (void)PrintTo(*page); });
    layout->addWidget(pages);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &preview);
    QPushButton* print = buttons->addButton(LoadResString(cmd::ID_FILE_PRINT).section(u'\n', 1, 1),
                                            QDialogButtonBox::AcceptRole);
    print->setObjectName(QStringLiteral("print"));
    // Print goes through the frame's print command, which marks the layout
    // for printing; the dialog comes back and prints at once.
    QObject::connect(print, &QPushButton::clicked, &preview, [this, &preview] {
        (void)m_mainFrame.RouteCommand(cmd::ID_FILE_PRINT);
        preview.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &preview, &QDialog::reject);
    layout->addWidget(buttons);
    preview.resize(600, 700);
    (void)preview.exec();
}

bool CMapView::PrintTo(QPrinter& printer)
{
    QPainter painter(&printer);
    if (!painter.isActive()) {
        return false;
    }
    plat::ui::PrinterPage page(printer, painter);
    // The three steps belong together: the first builds the print view and its transform, the
    // second draws with them and the third releases them. The result of end() tells whether the
    // painter finished properly.
    OnBeginPrinting(page.GetDC());
    OnPrint(page.GetDC());
    OnEndPrinting();
    return painter.end();
}

void CMapView::OnBeginPrinting(plat::DeviceContext& printerDC)
{
    tRefHandle<tPort> port(new tPrintPort(&printerDC));
    // The print layers get a pointer to m_printContext, which is a member for that reason:
    // SetupPrintTransform fills it afterwards and OnPrint still uses it.
    m_view->BuildPrintLayers(port, &m_printContext);
    m_printView = std::make_unique<tPortView>(port);
    m_printView->SetContext(&m_printContext);
    // The print viewport draws through the print port's device.
    const tRefHandle<tViewport>& viewport = m_view->GetPrintViewport();
    viewport->SetDevice(m_printView->GetViewport()->GetDevice());
    if (auto* printPort = dynamic_cast<tPrintPort*>(port.Get())) {
        (void)SetupPrintTransform(*printPort, 1.0);
    }
    // The view takes the viewport only after the device and the transforms have been set in it.
    m_printView->SetViewport(viewport);
}

bool CMapView::SetupPrintTransform(tPrintPort& port, double factor)
{
    const tRefHandle<tViewport>& viewport = m_view->GetPrintViewport();
    // The port is opened only if it is not drawing yet, and closed below only if it was opened
    // here, so a caller's own drawing is not cut short.
    const bool opened = !port.IsDrawing();
    if (opened) {
        port.Begin();
    }
    // The sheet's origin is the paper's corner: the printable area's offset
    // in view metres moves it there.
    const QPointF offset = port.GetPhysicalOffset();
    const QPointF origin = viewport->GetDevice().Inverse().TransformPoint(offset.x(), offset.y());
    tMatrix worldToView;
    worldToView.Translate(-origin.x(), origin.y(), 0.0);
    const plat::DeviceContext* dc = port.GetPrinterDC();
    // Without a printer context both resolutions fall back to 96 dots per inch, which also keeps
    // the divisions below away from zero.
    const int resolutionX = dc != nullptr ? dc->GetDeviceCaps(plat::kCapLogPixelsX) : 96;
    const int resolutionY = dc != nullptr ? dc->GetDeviceCaps(plat::kCapLogPixelsY) : 96;
    if (opened) {
        port.End();
    }
    // The scale falls as the resolution rises: at 600 dots per inch and a factor of 1 it is 0.005
    // / 9600, about 5.2e-7. Each axis uses its own resolution.
    m_printContext.lineScaleX = 0.005 / (16.0 * resolutionX) * factor;
    m_printContext.lineScaleY = 0.005 / (16.0 * resolutionY) * factor;
    m_printContext.printing = 1;
    m_printContext.printFactor = factor;
    tMatrix mapToPage;
    tExtents frame(1);
    if (!m_plotLayout || !m_plotLayout->GetMapToPageTransform(mapToPage, frame)) {
        // Without a layout transform the viewport is left unchanged, although the line scales and
        // the printing mark are already set in the context.
        return false;
    }
    viewport->SetWorld(mapToPage);
    viewport->SetView(worldToView);
    (void)viewport->SetWorldExtents(tViewport::kWorldSpace, frame);
    // The map's frame is taken through the view and then the device transform and rounded to whole
    // pixels. OnPrint uses the result as the print area, so it must be worked out after
    // worldToView is complete.
    const tExtents pixels = tArtistView::TransformExtents(
        tArtistView::TransformExtents(frame, worldToView), viewport->GetDevice());
    m_printContext.mapFrame = {static_cast<std::int32_t>(std::lround(pixels.x1)),
                               static_cast<std::int32_t>(std::lround(pixels.y1)),
                               static_cast<std::int32_t>(std::lround(pixels.x2)),
                               static_cast<std::int32_t>(std::lround(pixels.y2))};
    return true;
}

void CMapView::OnPrint(plat::DeviceContext& printerDC)
{
    tPrintPort* port = m_view->GetPrintPort();
    if (port == nullptr) {
        return;
    }
    // The optional keeps the wait cursor until the function ends, and only for the preview.
    std::optional<plat::WaitCursor> wait;
    if (m_previewActive) {
        wait.emplace();
    }
    port->SetPrinterDC(&printerDC);
    const plat::RECT previous = port->GetPrintArea();
    // The print area is the map's frame while the map layers draw. The earlier area is put back
    // before the layout draws, so the layout is not held to the frame.
    port->SetPrintArea(m_printContext.mapFrame);
    m_view->OnPrint();
    port->SetPrintArea(previous);
    if (m_plotLayout && m_printView) {
        // Drawn after the map, so the layout's parts lie on top of it.
        m_plotLayout->Draw(*m_printView);
    }
}

void CMapView::OnEndPrinting()
{
    // The print view shares the viewport with m_view, so it is released before m_view ends its
    // printing. The mark in the context is cleared last and is set again by the next print.
    m_printView.reset();
    m_view->OnEndPrinting();
    m_printContext.printing = 0;
}
