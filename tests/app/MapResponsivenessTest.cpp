#include "AppTestSupport.h"
#include "DrawingGate.h"
#include "MapStyleCommands.h"
#include "MapWindowSize.h"
#include "app/VelmorDoc.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/items/PointItems.h"
#include "graphics/paint/MarkerStyle.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/MapDrawnWatch.h"
#include "mapview/artists/ArtistManager.h"
#include "mapview/artists/SurveyArtist.h"
#include "mapview/symbology/FeatureSymbology.h"
#include "mapview/ui/ArtistViewWidget.h"
#include "mapview/ui/MapView.h"
#include "platform/gdi/ColorRef.h"
#include "platform/gdi/SysColors.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"
#include "support/MillionPositionFile.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The Map window stays responsive while a large data file draws: the
// program on a generated file whose every position has a precision circle,
// with the circles and the roads' vertex markers shown, so that the drawing
// thread is busy for a while. The user-interface thread keeps running, a
// wheel step and a close in the middle of the drawing end as they would
// after it. How long each takes is the map view bench's to measure: a gate
// in the survey's display list holds its drawing thread in the middle of a
// drawing for as long as a test needs, however fast the drawing is.

namespace {

using velmor::test::MapDrawnWatch;
using velmor::test::SetPrecisionCirclesVisible;
using velmor::test::SetRoadPositionsJoined;

using velmor::test::DrawingGate;
using velmor::test::GateItem;

/// Positions enough that the survey's drawing is a real one.
constexpr std::int64_t kPositions = 100000;
constexpr QSize kClient(800, 600);

class MapResponsiveness : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ForgetLayout();
        // In zone 33 north, where the file lies.
        const QString path = velmor::test::GenerateSurvey(QStringLiteral("responsive.rvx"), true,
                                                          kPositions, 1906545600, 0.26);
        ASSERT_TRUE(StartOnFile(m_app, path, CtCoordinateSystem::Utm(33, true)));
        m_windows = m_app->GetWindowManager();
        ShowCirclesAndVertexMarkers();
        OpenMap();
        AddGate();
    }
    void TearDown() override
    {
        m_gate.Open();
        if (m_app) {
            (void)m_app->ExitInstance();
            m_app.reset();
        }
    }

    /// What the style commands do: the roads' positions not joined (a
    /// marker at each) and the precision circles shown.
    void ShowCirclesAndVertexMarkers()
    {
        CFeatureSymbology& symbology = m_windows->GetDocument()->GetSymbology();
        ASSERT_TRUE(SetRoadPositionsJoined(symbology, false))
            << "the open file's types are in the library";
        ASSERT_TRUE(SetPrecisionCirclesVisible(symbology, true));
    }
    /// Runs Map at the client size, and registers the watch for the survey
    /// data's layer.
    void OpenMap()
    {
        ASSERT_TRUE(m_app->GetMainFrame()->RouteCommand(cmd::ID_MAP));
        m_view = m_windows->FindView<CMapView>();
        ASSERT_NE(m_view, nullptr);
        SetMapClientSize(*m_view, kClient);
        ASSERT_EQ(m_view->GetMapWindow().size(), kClient);
        ASSERT_TRUE(m_view->HasMapData());
        CSurveyArtist* survey = Artists().GetSurveyArtist();
        ASSERT_NE(survey, nullptr);
        ASSERT_TRUE(m_watch.Watch(m_view->GetArtistView(), *survey));
    }
    /// The gate item in a layer of its own of the survey's display list,
    /// amid the data in the middle of the window; the list deletes both when
    /// the artist clears it.
    void AddGate()
    {
        tDisplayList& list = Artists().GetSurveyArtist()->GetDisplayList();
        tMarkerStyle style;
        style.SetSize(5.0);
        const tExtents world = m_view->GetArtistView().GetViewWorldExtents();
        auto* layer = new tLayer(QStringLiteral("gate"));
        list.AddLayer(layer);
        auto* item = new GateItem((world.x1 + world.x2) / 2, (world.y1 + world.y2) / 2,
                                  static_cast<tPointStyle*>(list.AddStyle(style)), list, m_gate);
        item->SetLayer(layer);
        list.AddItem(item, false);
    }
    [[nodiscard]] CArtistManager& Artists() const
    {
        return m_windows->GetDocument()->GetArtistManager();
    }
    /// The whole window erased and drawn again by the artists, as after a
    /// change of the view.
    void Redraw()
    {
        m_watch.Clear();
        m_view->GetArtistView().MarkAllPending();
        Artists().InvalidateView(true);
    }
    /// The whole window drawn afresh, waited for until the drawing ends.
    void FreshRedraw()
    {
        Redraw();
        ASSERT_TRUE(m_watch.WaitForDrawn());
    }
    /// A drawing of the whole window under way, held at the gate.
    void StartDrawing()
    {
        m_gate.Close();
        Redraw();
        ASSERT_TRUE(m_watch.WaitForStart());
        ASSERT_TRUE(m_watch.WaitUntil([this] { return m_gate.Holding(); }));
        ASSERT_TRUE(m_watch.IsDrawing());
    }
    [[nodiscard]] QImage Picture() const
    {
        QImage picture;
        m_view->GetMapWindow().GetSurface()->Paint([&picture](const QImage& front) {
            picture = front.convertToFormat(QImage::Format_RGB32);
        });
        return picture;
    }
    /// The pixels of the picture that differ from the window colour.
    [[nodiscard]] static int Ink(const QImage& picture)
    {
        const QRgb window =
            plat::ColorRefToQRgb(plat::GetSysColor(plat::kColorWindow)) | 0xff000000;
        int ink = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                ink += (picture.pixel(x, y) | 0xff000000) != window ? 1 : 0;
            }
        }
        return ink;
    }

    /// The pixels in which two pictures of one size differ.
    [[nodiscard]] static int Differing(const QImage& a, const QImage& b)
    {
        int differing = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
            }
        }
        return differing;
    }

    plat::MessageBoxRecorder m_boxes;
    std::unique_ptr<tTestApp> m_app;
    CWindowManager* m_windows = nullptr;
    CMapView* m_view = nullptr;
    MapDrawnWatch m_watch;
    DrawingGate m_gate;
};

TEST_F(MapResponsiveness, TheUserInterfaceRunsWhileTheDataDraw)
{
    // A user-interface thread that waited for the drawing would see no
    // tick while the drawing thread is held inside the drawing heard to be
    // under way.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout,
                     [&] { ticks += m_watch.IsDrawing() && m_gate.Holding() ? 1 : 0; });
    timer.start(10);
    StartDrawing();
    EXPECT_TRUE(m_watch.WaitUntil([&] { return ticks >= 3; }));
    m_gate.Open();
    ASSERT_TRUE(m_watch.WaitForDrawn());
    EXPECT_GE(ticks, 3);
    EXPECT_GT(Ink(Picture()), 0);
}

TEST_F(MapResponsiveness, AWheelStepMidDrawingEndsInTheFreshRedrawsPixels)
{
    // The wheel step itself cancels the drawing at the old scale, however
    // late the user-interface thread comes back to ask for the new one: a
    // late one hears only the watch's posts until the held drawing has
    // ended (cancelled, or finished at the old scale's request).
    for (const bool late : {false, true}) {
        SCOPED_TRACE(late ? "the interface late" : "the interface prompt");
        const tExtents before = m_view->GetArtistView().GetViewWorldExtents();
        StartDrawing();
        m_watch.Clear();
        CArtistViewWidget& window = m_view->GetMapWindow();
        const QPoint at(kClient.width() / 2, kClient.height() / 2);
        QWheelEvent wheel(QPointF(at), window.mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&window, &wheel);
        m_gate.Open();
        if (late) {
            ASSERT_TRUE(m_watch.HearOnlyUntil([this] { return m_watch.HeardAnEnd(); }));
        }
        ASSERT_TRUE(m_watch.WaitForDrawn());
        // The drawing at the old scale was still under way when the view
        // changed: it was cancelled before the new one started.
        EXPECT_TRUE(m_watch.HeardBeforeStart(tPortNotifier::kDrawingCancelled));
        EXPECT_FALSE(m_watch.HeardBeforeStart(tPortNotifier::kDrawingFinished));
        const tExtents after = m_view->GetArtistView().GetViewWorldExtents();
        EXPECT_NEAR((after.x2 - after.x1) / (before.x2 - before.x1), 0.7, 1e-6);
        const QImage stepped = Picture();
        EXPECT_GT(Ink(stepped), 0);

        FreshRedraw();
        const QImage fresh = Picture();
        ASSERT_EQ(stepped.size(), fresh.size());
        const int differing = Differing(stepped, fresh);
        EXPECT_EQ(differing, 0);
        if (differing != 0) {
            const QString name = late ? QStringLiteral("late") : QStringLiteral("prompt");
            (void)stepped.save(velmor::test::OutputFolder()
                               + QStringLiteral("/map-responsive-stepped-%1.png").arg(name));
            (void)fresh.save(velmor::test::OutputFolder()
                             + QStringLiteral("/map-responsive-fresh-%1.png").arg(name));
        }
    }
}

// A maximise, a restore, Cascade and Tile of the Map: once the drawing of
// the new size has ended, the window shows the pixels of a fresh redraw,
// nothing of the picture before the size changed beside them. The drawing
// comes prompt, held at the gate until the paint the resize asks for has
// shown the picture of the size before, or held inside the drawing before
// it when the resize comes (which leaves the resize owed).
TEST_F(MapResponsiveness, EveryResizeEndsInTheFreshRedrawsPixels)
{
    QWidget* frame = m_view->parentWidget();
    CVelmorFrameWnd& main = *m_app->GetMainFrame();
    const tBufferedArtistView& view = m_view->GetArtistView();
    // A second window, so that Cascade and Tile give the Map sizes of
    // their own.
    ASSERT_TRUE(m_windows->Open(CWindowManager::kPositionProperties));
    struct tStep
    {
        const char* name;
        std::function<void()> make;
    };
    const std::vector<tStep> steps = {
        {"maximise",
         [frame] {
             frame->showMaximized();
         }},
        {"restore",
         [frame] {
             frame->showNormal();
         }},
        {"cascade",
         [&main] {
             ASSERT_TRUE(main.RouteCommand(cmd::ID_WINDOW_CASCADE));
         }},
        {"tile",
         [&main] {
             ASSERT_TRUE(main.RouteCommand(cmd::ID_WINDOW_TILE));
         }},
    };
    enum class tDrawing
    {
        kPrompt,
        kHeldAfterThePaint,
        kHeldAcrossTheResize,
    };
    for (const tDrawing drawing :
         {tDrawing::kPrompt, tDrawing::kHeldAfterThePaint, tDrawing::kHeldAcrossTheResize}) {
        for (const tStep& step : steps) {
            const std::string name =
                std::string(step.name) + ", drawing " + std::to_string(static_cast<int>(drawing));
            SCOPED_TRACE(name);
            FreshRedraw();
            const QSize before = m_view->GetMapWindow().size();
            if (drawing == tDrawing::kHeldAcrossTheResize) {
                StartDrawing();
            } else if (drawing == tDrawing::kHeldAfterThePaint) {
                m_gate.Close();
            }
            m_watch.Clear();
            step.make();
            QCoreApplication::processEvents();
            ASSERT_NE(m_view->GetMapWindow().size(), before);
            if (drawing == tDrawing::kHeldAfterThePaint) {
                // The paint has asked for the drawing of the new size, and
                // shown what the window held meanwhile.
                ASSERT_TRUE(m_watch.WaitUntil([this] { return m_gate.Holding(); }));
            }
            m_gate.Open();
            ASSERT_TRUE(m_watch.WaitUntil([&] { return m_watch.ViewAtRest(view); }));
            const QImage resized = Picture();
            EXPECT_GT(Ink(resized), 0);

            FreshRedraw();
            ASSERT_TRUE(m_watch.WaitUntil([&] { return m_watch.ViewAtRest(view); }));
            const QImage fresh = Picture();
            ASSERT_EQ(resized.size(), fresh.size());
            const int differing = Differing(resized, fresh);
            EXPECT_EQ(differing, 0);
            if (differing != 0) {
                const QString file = QString::fromStdString(name).replace(u' ', u'-');
                (void)resized.save(velmor::test::OutputFolder()
                                   + QStringLiteral("/map-resized-%1.png").arg(file));
                (void)fresh.save(velmor::test::OutputFolder()
                                 + QStringLiteral("/map-resized-fresh-%1.png").arg(file));
            }
        }
    }
}

TEST_F(MapResponsiveness, ClosingTheMapWindowMidDrawingStopsTheDrawing)
{
    StartDrawing();
    m_watch.Clear();
    // The user closes the frame.
    const QPointer<QWidget> frame = m_view->parentWidget();
    ASSERT_TRUE(frame->close());
    m_view = nullptr;
    // The survey artist went, and its drawing thread with it; the drawing
    // under way was cancelled.
    EXPECT_EQ(Artists().GetSurveyArtist(), nullptr);
    EXPECT_FALSE(m_windows->IsOpen(CWindowManager::kMap));
    EXPECT_TRUE(m_watch.WaitUntil(
        [this] { return m_watch.HeardBeforeStart(tPortNotifier::kDrawingCancelled); }));
    EXPECT_FALSE(m_watch.IsDrawing());
    // The frame goes with the next turn of the event loop; what the drawing
    // had posted to its window is dropped.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull());
    QCoreApplication::processEvents();
    EXPECT_EQ(m_windows->FindView<CMapView>(), nullptr);
}

// What the precision-circle command does in the open Map window: the
// circles hidden in the symbology and the survey display refreshed. The
// artists draw the window again, to the pixels of a fresh redraw.
TEST_F(MapResponsiveness, HidingThePrecisionCirclesDrawsTheMapAgain)
{
    FreshRedraw();
    m_watch.Clear();
    ASSERT_TRUE(SetPrecisionCirclesVisible(m_windows->GetDocument()->GetSymbology(), false));
    m_windows->GetDocument()->RefreshSurveyDisplay();
    ASSERT_TRUE(m_watch.WaitForDrawn());
    const QImage refreshed = Picture();
    FreshRedraw();
    EXPECT_EQ(refreshed, Picture());
}

}  // namespace
