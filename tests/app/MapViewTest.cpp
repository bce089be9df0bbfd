#include "AppTestSupport.h"

#include "mapview/ArtistManagerBase.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/GatedArtist.h"
#include "mapview/MapState.h"
#include "mapview/MapToolManager.h"
#include "mapview/MapViewLink.h"
#include "mapview/MapWindowGeometry.h"
#include "mapview/SelectionArtist.h"
#include "mapview/ui/ArtistViewWidget.h"
#include "platform/user/MessageBoxRecorder.h"
#include "data/selection/SelectionManager.h"
#include "shell/app/MapView.h"
#include "shell/app/VelmorDoc.h"
#include "shell/common/CommonSettings.h"
#include "shell/common/CoordSysSettings.h"
#include "shell/common/DisplayStyle.h"
#include "shell/common/UnitsSettings.h"

#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

/// A data artist of one marker, whose extents are its point.
class tPointArtist final : public velmor::test::GatedArtist
{
public:
    tPointArtist(double x, double y)
        : GatedArtist(x, y, tColor(200, 0, 0))
        , m_x(x)
        , m_y(y)
    {
        marker->Free();
    }
    tExtents GetExtents(tPortView* /*layer*/, int /*mode*/) override
    {
        tExtents extents(1);
        extents.Set(m_x, m_y, m_x, m_y);
        return extents;
    }

private:
    double m_x;
    double m_y;
};

/// The document's artist manager as the Map view sees it: the selection
/// artist on attach, data artists (one marker each) when the test adds
/// them, the rectangles of the selections asked for.
class tFakeArtistManager final : public tArtistManagerBase
{
public:
    bool AttachView(tMapViewLink& view) override
    {
        ++attaches;
        m_link = &view;
        m_selection = std::make_unique<tSelectionArtist>(view.GetArtistView());
        view.GetArtistView().AddArtist(m_selection.get(), 10);
        return attachAnswer;
    }
    void DetachView(bool /*deleteBackgrounds*/) override
    {
        ++detaches;
        if (m_link == nullptr) {
            return;
        }
        RemoveData();
        m_link->GetArtistView().RemoveArtist(m_selection.get());
        m_selection.reset();
        m_link = nullptr;
    }
    void SelectAt(const tExtents& rect, tArtistView& /*view*/, bool anyVertex) override
    {
        selections.push_back(rect);
        anyVertexAsked = anyVertex;
    }
    int OpenSelection() override
    {
        ++opens;
        return 0;
    }
    QPointF SnapToData(const tExtents& rect, tArtistView& /*view*/) override
    {
        return rect.Centre();
    }
    void DeleteFeaturesInRect(const tExtents& /*rect*/, tArtistView& /*view*/) override {}

    /// A data artist of one marker at the model point.
    void AddData(double x, double y)
    {
        auto artist = std::make_unique<tPointArtist>(x, y);
        m_link->GetArtistView().AddArtist(artist.get(), 1);
        m_data.push_back(std::move(artist));
    }
    void RemoveData()
    {
        while (!m_data.empty()) {
            RemoveLastData();
        }
    }
    void RemoveLastData()
    {
        m_link->GetArtistView().RemoveArtist(m_data.back().get());
        m_data.pop_back();
    }

    bool attachAnswer = true;
    int attaches = 0;
    int detaches = 0;
    int opens = 0;
    std::vector<tExtents> selections;
    bool anyVertexAsked = false;

private:
    tMapViewLink* m_link = nullptr;
    std::unique_ptr<tSelectionArtist> m_selection;
    std::vector<std::unique_ptr<tPointArtist>> m_data;
};

/// A started program whose Map window is the Map view over the fake
/// manager, in UTM zone 14 north unless a test says otherwise.
class MapViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ForgetLayout();
        m_app = std::make_unique<tTestApp>();
        m_app->m_registerKinds = [this](CWindowManager& windows) {
            CMapView::Register(windows, *m_app->GetMainFrame(),
                               [this]() -> tArtistManagerBase& { return m_manager; });
        };
        ASSERT_TRUE(m_app->InitInstance({}));
        m_frame = m_app->GetMainFrame();
        m_windows = m_app->GetWindowManager();
        SetSystem(CtCoordinateSystem::Utm(14, true));
        m_events = GetMapState()->SubscribeScoped(this, &MapViewTest::OnMapStateEvent);
    }
    void TearDown() override
    {
        m_events = {};
        (void)m_app->ExitInstance();
        m_app.reset();
        tArtistView::SetMiddleInputTargetFinder({});
        tMapState* state = GetMapState();
        if (state != nullptr) {
            state->SetHasData(false);
        }
    }

    static void SetSystem(const CtCoordinateSystem& system)
    {
        GetCommonSettings().GetCoordSysSettings().SetCoordinateSystem(
            std::make_unique<CtCoordinateSystem>(system));
    }

    /// Opens the Map window with its drawing window at the client size.
    CMapView& OpenMap(QSize client = {400, 300})
    {
        EXPECT_TRUE(m_windows->Open(CWindowManager::kMap));
        auto* view = m_windows->FindView<CMapView>();
        EXPECT_NE(view, nullptr);
        SetClientSize(*view, client);
        return *view;
    }
    /// The frame sized so that the drawing window has the client size.
    static void SetClientSize(CMapView& view, QSize client)
    {
        QWidget* frame = view.parentWidget();
        frame->showNormal();
        frame->resize(frame->size() + client - view.GetMapWindow().size());
        QCoreApplication::processEvents();
        EXPECT_EQ(view.GetMapWindow().size(), client);
    }
    /// Two markers, 2 km by 1 km apart, fitted into the view.
    void AddFittedData(CMapView& view)
    {
        m_manager.AddData(500000.0, 2000000.0);
        m_manager.AddData(502000.0, 2001000.0);
        view.ZoomToFullExtents();
    }
    [[nodiscard]] QString Caption(const CMapView& view) const
    {
        return view.parentWidget()->windowTitle();
    }
    void OnMapStateEvent(std::uint16_t event) { m_eventLog.push_back(event); }
    [[nodiscard]] int Events(std::uint16_t event) const
    {
        return static_cast<int>(std::count(m_eventLog.begin(), m_eventLog.end(), event));
    }

    plat::MessageBoxRecorder m_boxes;
    tFakeArtistManager m_manager;
    std::unique_ptr<tTestApp> m_app;
    CVelmorFrameWnd* m_frame = nullptr;
    CWindowManager* m_windows = nullptr;
    std::vector<std::uint16_t> m_eventLog;
    tNotifier::tSubscription m_events;
};

TEST_F(MapViewTest, TheSecondLayerTurnsTheToolsOnAndTheLastDataLayerOff)
{
    CMapView& view = OpenMap();
    EXPECT_EQ(m_manager.attaches, 1);
    EXPECT_EQ(view.GetArtistView().BufferCount(), 2);
    EXPECT_EQ(view.GetArtistView().LayerCount(), 1) << "the selection artist";
    EXPECT_FALSE(view.HasMapData());
    EXPECT_FALSE(view.GetToolManager()->IsActive());
    EXPECT_EQ(Caption(view), QStringLiteral("Map"));
    EXPECT_FALSE(IsEnabled(*m_frame, CVelmorFrameWnd::ID_FULL_EXTENT));

    m_manager.AddData(500000.0, 2000000.0);
    m_manager.AddData(502000.0, 2001000.0);
    EXPECT_TRUE(view.HasMapData());
    EXPECT_TRUE(GetMapState()->HasData());
    EXPECT_TRUE(view.GetToolManager()->IsActive());
    EXPECT_EQ(Events(tMapState::kDataChanged), 1);
    const tExtents& data = view.GetDataExtents();
    EXPECT_EQ(data.x1, 500000.0);
    EXPECT_EQ(data.y1, 2000000.0);
    EXPECT_EQ(data.x2, 502000.0);
    EXPECT_EQ(data.y2, 2001000.0);
    EXPECT_TRUE(Caption(view).startsWith(QStringLiteral("Map - Scale 1:"))) << Caption(view).toStdString();
    EXPECT_TRUE(IsEnabled(*m_frame, CVelmorFrameWnd::ID_FULL_EXTENT));

    m_manager.RemoveLastData();
    EXPECT_TRUE(view.HasMapData()) << "one data layer is left";
    m_manager.RemoveLastData();
    EXPECT_FALSE(view.HasMapData());
    EXPECT_FALSE(GetMapState()->HasData());
    EXPECT_FALSE(view.GetToolManager()->IsActive());
    EXPECT_EQ(Events(tMapState::kDataChanged), 2);
    EXPECT_TRUE(IsEmptyExtents(view.GetDataExtents()));
    EXPECT_EQ(Caption(view), QStringLiteral("Map"));
}

TEST_F(MapViewTest, AFailedAttachFailsTheOpeningAndLetsTheArtistsGo)
{
    m_manager.attachAnswer = false;
    EXPECT_FALSE(m_windows->Open(CWindowManager::kMap));
    EXPECT_FALSE(m_windows->IsOpen(CWindowManager::kMap));
    EXPECT_EQ(m_manager.attaches, 1);
    EXPECT_EQ(m_manager.detaches, 1);
    EXPECT_FALSE(m_frame->GetHooks().mapView.hasMapData);
    // The next try opens.
    m_manager.attachAnswer = true;
    EXPECT_TRUE(m_windows->Open(CWindowManager::kMap));
    EXPECT_TRUE(m_frame->GetHooks().mapView.hasMapData);
    EXPECT_TRUE(m_windows->Close(CWindowManager::kMap));
    EXPECT_EQ(m_manager.detaches, 2);
    EXPECT_FALSE(m_frame->GetHooks().mapView.hasMapData);
}

TEST_F(MapViewTest, MarginsAreAShareOfTheSmallerSidePlusEight)
{
    CMapView& view = OpenMap({400, 300});
    EXPECT_EQ(view.GetArtistView().GetMarginX(), 23);
    EXPECT_EQ(view.GetArtistView().GetMarginY(), 23);
    SetClientSize(view, {200, 500});
    EXPECT_EQ(view.GetArtistView().GetMarginX(), 18);
}

TEST_F(MapViewTest, TheVisibleWidthLimitsFollowTheKindOfSystem)
{
    CMapView& view = OpenMap();
    AddFittedData(view);
    // A zoom far beyond the limits stops at them: 0.002 m across in a grid.
    tExtents tiny(1);
    tiny.Set(500000.0, 2000000.0, 500000.000001, 2000000.000001);
    view.GetArtistView().ZoomToExtents(tiny);
    const tExtents shown = view.GetArtistView().GetViewExtents();
    EXPECT_NEAR(shown.x2 - shown.x1, 0.002, 1e-9);
}

TEST_F(MapViewTest, TheCaptionShowsScaleAndGroundWidthWithDecimalsByMagnitude)
{
    CMapView& view = OpenMap();
    tUnitsSettings& units = GetCommonSettings().GetUnitsSettings();
    units.SetDistanceUnits(0);
    struct Row
    {
        double metres;
        const char* text;
    };
    const Row rows[] = {
        {999.5, "999.5 m"}, {1000.0, "1000 m"}, {9.99, "9.990 m"}, {12.3456, "12.35 m"},
        {kUnset, "-"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.metres);
        EXPECT_EQ(view.FormatGroundWidth(row.metres), QString::fromUtf8(row.text));
    }
    // The decimals follow the value in the unit shown.
    units.SetDistanceUnits(4);
    EXPECT_EQ(view.FormatGroundWidth(999.5), QStringLiteral("1.000 km"));
    EXPECT_EQ(view.FormatGroundWidth(123456.0), QStringLiteral("123.5 km"));
    units.SetDistanceUnits(0);
    AddFittedData(view);
    const tMapState& state = *GetMapState();
    // The ground width is the width of the client area on the ground.
    const tExtents shown = view.GetArtistView().GetViewExtents();
    EXPECT_NEAR(state.GetGroundWidth(), shown.x2 - shown.x1, 1.0);
    EXPECT_EQ(Caption(view), QStringLiteral("Map - Scale %1, Width %2")
                                 .arg(QStringLiteral("1:") + QString::number(std::lround(state.GetScale())),
                                      view.FormatGroundWidth(state.GetGroundWidth())));
}

TEST_F(MapViewTest, ZoomPreviousTwiceReturnsToWhereItStarted)
{
    CMapView& view = OpenMap();
    AddFittedData(view);
    const tExtents start = view.GetArtistView().GetViewExtents();
    // An interactive zoom: the view before it becomes the previous one.
    view.GetArtistView().OnViewChanged();
    tExtents half(1);
    half.Set(500500.0, 2000250.0, 501500.0, 2000750.0);
    view.GetArtistView().ZoomToExtentsAtAngle(half, 0.0, false);
    const tExtents zoomed = view.GetArtistView().GetViewExtents();
    ASSERT_TRUE(IsEnabled(*m_frame, CVelmorFrameWnd::ID_PREVIOUS_VIEW));
    ASSERT_TRUE(m_frame->RouteCommand(CVelmorFrameWnd::ID_PREVIOUS_VIEW));
    tExtents back = view.GetArtistView().GetViewExtents();
    EXPECT_NEAR(back.x1, start.x1, 0.01);
    EXPECT_NEAR(back.y2, start.y2, 0.01);
    ASSERT_TRUE(m_frame->RouteCommand(CVelmorFrameWnd::ID_PREVIOUS_VIEW));
    back = view.GetArtistView().GetViewExtents();
    EXPECT_NEAR(back.x1, zoomed.x1, 0.01);
    EXPECT_NEAR(back.y2, zoomed.y2, 0.01);
}

TEST_F(MapViewTest, FullExtentFromTheFrameShowsTheData)
{
    CMapView& view = OpenMap();
    m_manager.AddData(500000.0, 2000000.0);
    m_manager.AddData(502000.0, 2001000.0);
    tExtents far(1);
    far.Set(600000.0, 2100000.0, 600100.0, 2100100.0);
    view.GetArtistView().ZoomToExtents(far);
    ASSERT_TRUE(m_frame->RouteCommand(CVelmorFrameWnd::ID_FULL_EXTENT));
    const tExtents shown = view.GetArtistView().GetViewExtents();
    EXPECT_LT(shown.x1, 500000.0);
    EXPECT_GT(shown.x2, 502000.0);
    // The data fill the client within the margins of 23 pixels across.
    EXPECT_NEAR((shown.x2 - shown.x1) / 2000.0, 400.0 / (400.0 - 46.0), 1e-6);
}

TEST_F(MapViewTest, FollowingStopsOnlyWhenTheSelectedPointLeavesTheCentralPart)
{
    CMapView& view = OpenMap();
    AddFittedData(view);
    // The selected point at the centre of the data, followed.
    CtPosition position = GetCommonSettings().GetCoordSysSettings().DisplayToPosition(
        tPoint3(501000.0, 2000500.0, 0.0), 0);
    m_app->GetWindowManager()->GetDocument()->GetSelectionManager().SelectPoint(&position);
    tMapState& state = *GetMapState();
    state.SetFollowMode(tMapState::kFollow);
    m_eventLog.clear();
    const tExtents before = view.GetArtistView().GetViewExtents();
    EXPECT_FALSE(view.KeepPointInView(QPointF(501000.0, 2000500.0), false));
    EXPECT_TRUE(view.KeepPointInView(QPointF(510000.0, 2000500.0), false));
    const tExtents after = view.GetArtistView().GetViewExtents();
    EXPECT_EQ(after.x1, before.x1) << "without recentre nothing moves";
    // A zoom in about the point keeps it inside: still following.
    tExtents closer(1);
    closer.Set(500800.0, 2000400.0, 501200.0, 2000600.0);
    view.GetArtistView().ZoomToExtentsAtAngle(closer, 0.0, false);
    EXPECT_EQ(state.GetFollowMode(), tMapState::kFollow);
    EXPECT_EQ(Events(tMapState::kViewChanged), 0);
    // A pan that takes it out of the central 90 %: free, event 1 once.
    closer.Set(502800.0, 2000400.0, 503200.0, 2000600.0);
    view.GetArtistView().ZoomToExtentsAtAngle(closer, 0.0, false);
    EXPECT_EQ(state.GetFollowMode(), tMapState::kFree);
    EXPECT_EQ(Events(tMapState::kViewChanged), 1);
    view.GetArtistView().ZoomToExtentsAtAngle(closer, 0.0, false);
    EXPECT_EQ(Events(tMapState::kViewChanged), 1);
    // Following again brings the point to the centre at the same scale.
    const double scale = state.GetScale();
    state.SetFollowMode(tMapState::kFollow);
    view.FollowSelection();
    const QPointF centre = view.GetArtistView().GetViewExtents().Centre();
    EXPECT_NEAR(centre.x(), 501000.0, 0.01);
    EXPECT_NEAR(centre.y(), 2000500.0, 0.01);
    EXPECT_NEAR(state.GetScale() / scale, 1.0, 1e-9);
}

TEST_F(MapViewTest, AZeroSizeWindowKeepsMapStateAndCaptionUntilItComesBack)
{
    CMapView& view = OpenMap();
    AddFittedData(view);
    tMapState& state = *GetMapState();
    const double scale = state.GetScale();
    const double width = state.GetGroundWidth();
    const tMapState::tCentre centre = state.GetCentre();
    const QString caption = Caption(view);
    SetClientSize(view, {0, 0});
    EXPECT_EQ(state.GetScale(), scale);
    EXPECT_EQ(state.GetGroundWidth(), width);
    EXPECT_EQ(state.GetCentre(), centre);
    EXPECT_EQ(Caption(view), caption);
    EXPECT_FALSE(view.KeepPointInView(QPointF(0.0, 0.0), true));
    // A view change meanwhile leaves them alone too.
    view.ZoomToFullExtents();
    EXPECT_EQ(state.GetScale(), scale);
    EXPECT_FALSE(Caption(view).contains(QStringLiteral("nan"), Qt::CaseInsensitive));
    SetClientSize(view, {400, 300});
    EXPECT_NEAR(state.GetScale(), scale, scale * 1e-9);
    EXPECT_EQ(Caption(view), caption);
    EXPECT_EQ(view.GetArtistView().GetMarginX(), 23);
}

TEST_F(MapViewTest, TheMapReopensAtTheCentreAndScaleItLastHad)
{
    {
        CMapView& view = OpenMap();
        AddFittedData(view);
        tExtents part(1);
        part.Set(500500.0, 2000250.0, 501500.0, 2000750.0);
        view.GetArtistView().ZoomToExtentsAtAngle(part, 0.0, false);
    }
    const double scale = GetMapState()->GetScale();
    ASSERT_TRUE(m_windows->Close(CWindowManager::kMap));
    // The state outlives the window; the window comes back as it was.
    m_manager.attachAnswer = true;
    ASSERT_TRUE(m_windows->Open(CWindowManager::kMap));
    CMapView& view = *m_windows->FindView<CMapView>();
    SetClientSize(view, {400, 300});
    m_manager.AddData(500000.0, 2000000.0);
    m_manager.AddData(502000.0, 2001000.0);
    const QPointF centre = view.GetArtistView().GetViewExtents().Centre();
    EXPECT_NEAR(centre.x(), 501000.0, 0.5);
    EXPECT_NEAR(centre.y(), 2000500.0, 0.5);
    EXPECT_NEAR(GetMapState()->GetScale() / scale, 1.0, 1e-6);
}

TEST_F(MapViewTest, ThePointerTextIsTheGridPositionOrLatitudeAndLongitude)
{
    CMapView& view = OpenMap();
    AddFittedData(view);
    CArtistViewWidget& window = view.GetMapWindow();
    const auto moveTo = [&window](QPoint point) {
        QMouseEvent move(QEvent::MouseMove, point, window.mapToGlobal(point), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &move);
    };
    moveTo(QPoint(200, 150));
    EXPECT_EQ(view.GetPointerText(), QStringLiteral("501000.000 m  2000500.000 m"));
    // The display style may put the northing first.
    GetCommonSettings().GetDisplayStyle().SetCoordinateOrderSwapped(true);
    moveTo(QPoint(200, 150));
    EXPECT_EQ(view.GetPointerText(), QStringLiteral("2000500.000 m  501000.000 m"));
    GetCommonSettings().GetDisplayStyle().SetCoordinateOrderSwapped(false);
}

}  // namespace
