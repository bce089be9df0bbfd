#include "mapview/ui/MapView.h"

#include "comui/fields/DistanceField.h"
#include "core/formats/DisplayFormats.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/UnitsSettings.h"
#include "core/text/ScaleField.h"
#include "data/capture/DataCapture.h"
#include "data/file/DataFileCommands.h"
#include "data/selection/Selection.h"
#include "data/selection/SelectionManager.h"
#include "graphics/paint/PortView.h"
#include "gui/ViewWindows.h"
#include "mapview/ArtistLayer.h"
#include "mapview/ArtistManagerBase.h"
#include "mapview/MapPrintLayout.h"
#include "mapview/MapPrintLayouts.h"
#include "mapview/MapToolManager.h"
#include "mapview/MapWindowGeometry.h"
#include "mapview/symbology/FeatureSymbology.h"
#include "mapview/ui/GoToDialog.h"
#include "mapview/ui/MapDocument.h"
#include "mapview/ui/MapViewWindow.h"
#include "platform/kernel/Services.h"
#include "platform/kernel/Unset.h"

#include <QVBoxLayout>

#include <utility>

using map_view::CurrentSystem;
using map_view::IsGeographicSystem;
using map_view::Settings;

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
        const tMapDocument* document = m_owner.Document();
        return document == nullptr || document->GetSymbology().IsTypeShown(featureType);
    }

private:
    CMapView& m_owner;
    plat::ServiceScope<tShownFeatureTypes> m_scope;
};

// --- CMapView

CMapView::CMapView(tMapFrame& mainFrame, tArtistManagerBase& artistManager)
    : m_mainFrame(mainFrame)
    , m_artistManager(artistManager)
    , m_window(nullptr)
    , m_view(nullptr)
    , m_mapState(GetMapState())
    , m_dataExtents(1)
{
    m_dataExtents.Set(kUnset, kUnset, kUnset, kUnset);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_window = new tWindow(*this);
    layout->addWidget(m_window);
    setFocusProxy(m_window);
    BindCommands();
    if (const CtCoordinateSystem* system = CurrentSystem()) {
        m_system = *system;
    }
    m_shownTypes = std::make_unique<tShownTypes>(*this);
}

CMapView::~CMapView()
{
    m_shownTypes.reset();
    if (m_attached) {
        m_attached = false;
        m_artistManager.DetachView(false);
    }
    // A view that went through its window's closing let go of the frame's
    // hooks there; the main frame may be going already when a closed Map
    // frame is deleted after it.
    if (!m_destroyed) {
        RemoveHooks();
    }
    m_toolManager.reset();
    // The window and its view go before the rest of the view's state.
    delete std::exchange(m_window, nullptr);
    m_view = nullptr;
}

void CMapView::Register(tViewWindows& windows,
                        tMapFrame& mainFrame,
                        std::function<tArtistManagerBase&()> artistManager)
{
    // Through the window manager's service, so that the finder outlives no
    // window manager it reads. The registration holds the finder's scope:
    // it ends with the window manager's factories.
    auto finder =
        std::make_shared<tArtistView::MiddleInputTargetFinderScope>([]() -> tMiddleInputTarget* {
            const tViewWindows* manager = plat::Services::Find<tViewWindows>();
            const CMapView* view = manager != nullptr ? manager->FindView<CMapView>() : nullptr;
            return view != nullptr ? view->GetToolManager() : nullptr;
        });
    windows.RegisterView(kWindowKind.kind, [&mainFrame, artistManager = std::move(artistManager),
                                            finder = std::move(finder)] {
        static_cast<void>(finder);  // held for the registration's life
        return std::make_unique<CMapView>(mainFrame, artistManager());
    });
}

tMapDocument* CMapView::Document() const
{
    return GetDocumentAs<tMapDocument>();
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
    MakeWidthFormatter();
    MakePointerFormatters();
    // The frame takes its remembered placement, so that the first view
    // fills the client area it will have.
    if (tViewWindows* windows = GetWindowManager()) {
        windows->PlaceWindow(GetKind(), nullptr);
    }
    m_view->UpdateClientRect();
    m_view->TakeWindowDevice();
    m_toolManager = std::make_unique<tMapToolManager>(
        *m_view, m_artistManager, m_mainFrame.GetFrameToolMode(),
        [this] {
            const tMapDocument* document = Document();
            return document != nullptr ? document->GetDataCapture().GetDepth() : 0;
        },
        tIdleTextWriter{});
    ApplyVisibleWidthLimits();
    // The first view: where the map was when it last closed in this run.
    ShowFirstView();
    m_firstViewPending = true;
    InstallHooks();
    UpdateCaption();
    m_attached = true;
    return m_artistManager.AttachView(*this);
}

void CMapView::OnInitialUpdate() {}

void CMapView::OnDestroyView()
{
    if (m_destroyed) {
        return;
    }
    m_destroyed = true;
    if (m_attached) {
        m_attached = false;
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
    tMapViewHooks hooks;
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
    hooks.scaleDialog = [this] {
        CGoToDialog dialog(&m_mainFrame.GetOwnerWidget(), *this);
        (void)dialog.DoModal();
    };
    // The map prints as the window shows it, and through a print layout
    // while the program has them.
    hooks.print = [this] {
        OnPrintCommand();
    };
    if (plat::Services::Find<tMapPrintLayouts>() != nullptr) {
        hooks.printLayout = [this] {
            PrintLayout();
        };
        hooks.inPrintLayout = [this] {
            return m_previewActive;
        };
    }
    m_hooks.emplace(m_mainFrame.GetMapViewHooks(), std::move(hooks));
}

void CMapView::RemoveHooks()
{
    m_hooks.reset();
}

// --- Artists and data

void CMapView::OnArtistInserted(const tArtist* artist)
{
    if (tArtistLayer* layer = m_view->FindLayer(artist)) {
        UnionExtents(m_dataExtents, layer->GetArtist()->GetExtents(layer, 1));
    }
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
    m_dataExtents.Set(kUnset, kUnset, kUnset, kUnset);
    SetHasData(false);
    if (m_toolManager) {
        m_toolManager->Deactivate();
    }
    UpdateCaption();
    // A free point selected on the map means nothing without the map.
    if (tMapDocument* document = Document()) {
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
    m_firstViewPending = false;
    if (m_mapState != nullptr && m_mapState->HasData() != hasData) {
        m_mapState->SetHasData(hasData);
        m_mapState->Notify(tMapState::kDataChanged);
    }
}

void CMapView::ApplyVisibleWidthLimits()
{
    const bool geographic = IsGeographicSystem();
    m_view->SetVisibleWidthLimits(tMapWindowGeometry::MinVisibleWidth(geographic),
                                  tMapWindowGeometry::MaxVisibleWidth(geographic));
}

// --- Settings

void CMapView::OnDisplayStyleChanged(std::uint16_t bits)
{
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
    if (event == tMapState::kViewChanged) {
        FollowSelection();
    }
}
