#include "AppTestSupport.h"
#include "MapWindowSize.h"
#include "app/VelmorDoc.h"
#include "comui/coord/PositionConverter.h"
#include "comui/files/Path.h"
#include "core/formats/DisplayFormats.h"
#include "core/formats/PositionEntryPanel.h"
#include "core/messages/ResString.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/UnitsSettings.h"
#include "data/features/Feature.h"
#include "data/features/FeatureManager.h"
#include "data/features/Position.h"
#include "data/file/DataFileCommands.h"
#include "data/selection/SelectionManager.h"
#include "gui/StylePickers.h"
#include "mapview/ArtistManagerBase.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/GatedArtist.h"
#include "mapview/MapPrintLayout.h"
#include "mapview/MapPrintLayouts.h"
#include "mapview/MapState.h"
#include "mapview/MapToolManager.h"
#include "mapview/MapViewLink.h"
#include "mapview/MapWindowGeometry.h"
#include "mapview/SelectionArtist.h"
#include "mapview/layout/PlotLayout.h"
#include "mapview/symbology/FeatureLibrary.h"
#include "mapview/symbology/FeatureSymbology.h"
#include "mapview/symbology/NamedLinearFeature.h"
#include "mapview/ui/ArtistViewWidget.h"
#include "mapview/ui/GoToDialog.h"
#include "mapview/ui/MapView.h"
#include "mapview/ui/PageLayoutDialog.h"
#include "platform/kernel/Services.h"
#include "platform/kernel/Unset.h"
#include "platform/ui/Printer.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"
#include "support/MexicoSurvey.h"
#include "views/timeline/TimeLineSettings.h"

#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

/// The change flags the time-line settings send, in order.
struct tTimeLineHeard
{
    void Hear(std::uint16_t changes) { flags.push_back(changes); }
    std::vector<std::uint16_t> flags;
};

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
        if (dataOnAttach) {
            // An open file's data, fitted while the window is made.
            AddData(500000.0, 2000000.0);
            AddData(502000.0, 2001000.0);
            view.GetArtistView().ZoomToFullExtents();
        }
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
    bool dataOnAttach = false;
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
        SetMapClientSize(*view, client);
        return *view;
    }
    /// Opens the Map window as the View menu does, at the size its
    /// placement gives it, and lets it show.
    CMapView& OpenMapAsShown()
    {
        EXPECT_TRUE(m_windows->Open(CWindowManager::kMap));
        auto* view = m_windows->FindView<CMapView>();
        EXPECT_NE(view, nullptr);
        QCoreApplication::processEvents();
        EXPECT_TRUE(view->GetMapWindow().isVisible());
        return *view;
    }
    /// The Map's frame sized for the client size, and the size taken by
    /// the view (a resize owed while an artist drew is made a moment later).
    static void ResizeMap(CMapView& view, QSize client)
    {
        SetMapClientSize(view, client);
        EXPECT_TRUE(QTest::qWaitFor([&view] { return !view.GetArtistView().HasOwedWork(); }));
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
    EXPECT_FALSE(IsEnabled(*m_frame, cmd::ID_FULL_EXTENT));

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
    EXPECT_TRUE(Caption(view).startsWith(QStringLiteral("Map - Scale 1:")))
        << Caption(view).toStdString();
    EXPECT_TRUE(IsEnabled(*m_frame, cmd::ID_FULL_EXTENT));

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

TEST_F(MapViewTest, DataFittedWhileTheWindowIsMadeAreFittedToTheSizeItShowsAt)
{
    m_manager.dataOnAttach = true;
    CMapView& view = OpenMapAsShown();
    ASSERT_TRUE(view.HasMapData());
    const tExtents opened = view.GetArtistView().GetViewExtents();
    view.ZoomToFullExtents();
    const tExtents fitted = view.GetArtistView().GetViewExtents();
    EXPECT_NEAR(opened.x1, fitted.x1, 1e-3);
    EXPECT_NEAR(opened.y1, fitted.y1, 1e-3);
    EXPECT_NEAR(opened.x2, fitted.x2, 1e-3);
    EXPECT_NEAR(opened.y2, fitted.y2, 1e-3);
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

TEST_F(MapViewTest, AMapClosedJustBeforeTheProgramEndsGoesWithIt)
{
    CMapView& view = OpenMap();
    AddFittedData(view);
    // The frame is deleted only at the next turn of the event loop, which
    // the program's end does not reach: the main frame goes first.
    ASSERT_TRUE(view.parentWidget()->close());
    EXPECT_FALSE(m_windows->IsOpen(CWindowManager::kMap));
    EXPECT_FALSE(m_frame->GetHooks().mapView.hasMapData);
}

TEST_F(MapViewTest, MarginsAreAShareOfTheSmallerSidePlusEight)
{
    CMapView& view = OpenMap({400, 300});
    EXPECT_EQ(view.GetArtistView().GetMarginX(), 23);
    EXPECT_EQ(view.GetArtistView().GetMarginY(), 23);
    SetMapClientSize(view, {200, 500});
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
        {999.5, "999.5 m"},   {1000.0, "1000 m"}, {9.99, "9.990 m"},
        {12.3456, "12.35 m"}, {kUnset, "-"},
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
    EXPECT_EQ(Caption(view),
              QStringLiteral("Map - Scale %1, Width %2")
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
    ASSERT_TRUE(IsEnabled(*m_frame, cmd::ID_PREVIOUS_VIEW));
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_PREVIOUS_VIEW));
    tExtents back = view.GetArtistView().GetViewExtents();
    EXPECT_NEAR(back.x1, start.x1, 0.01);
    EXPECT_NEAR(back.y2, start.y2, 0.01);
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_PREVIOUS_VIEW));
    back = view.GetArtistView().GetViewExtents();
    EXPECT_NEAR(back.x1, zoomed.x1, 0.01);
    EXPECT_NEAR(back.y2, zoomed.y2, 0.01);
}

// The go-to dialog of command 32803: leaving the width sets the scale,
// leaving the scale sets the width, a new centre keeps both; widths outside
// 0.002 m .. 5e8 m are refused with 6813; OK shows the geometry and 32798
// goes back.
TEST_F(MapViewTest, TheGoToDialogLinksScaleWidthAndCentre)
{
    CMapView& view = OpenMap();
    AddFittedData(view);
    const tExtents start = view.GetArtistView().GetViewExtents();
    ASSERT_TRUE(IsEnabled(*m_frame, cmd::ID_SCALE_DIALOG));

    tMapWindowGeometry expected = view.MakeMapWindowGeometry();
    double okScale = 0.0;
    WhenModal<CGoToDialog>([&](CGoToDialog& dialog) {
        const auto leave = [&dialog](int id, const QString& text) {
            dialog.GotoDlgCtrl(id);
            QApplication::processEvents();
            dialog.SetDlgItemText(id, text);
            dialog.GotoDlgCtrl(CGoToDialog::kThirdEdit);
            QApplication::processEvents();
        };
        ASSERT_NE(dialog.GetPanel(), nullptr);
        EXPECT_EQ(dialog.GetPanel()->GetCoordinateForm(), 6);
        EXPECT_TRUE(
            dialog.grab().save(velmor::test::OutputFolder() + QStringLiteral("/goto-dialog.png")));

        // Width 1000 m: the scale follows.
        leave(CGoToDialog::kWidthCombo, QStringLiteral("1000 m"));
        ASSERT_TRUE(expected.SetGroundWidth(1000.0));
        EXPECT_NEAR(dialog.GetGroundWidth(), 1000.0, 1e-6);
        EXPECT_NEAR(dialog.GetScaleValue().ScaledToPaper(1.0).GetGround(), expected.GetScale(),
                    expected.GetScale() * 1e-9);

        // Scale 1:5000: the width follows.
        leave(CGoToDialog::kScaleCombo, QStringLiteral("1:5000"));
        ASSERT_TRUE(expected.SetScale(5000.0));
        EXPECT_NEAR(dialog.GetGroundWidth(), expected.GetGroundWidth(), 1e-6);

        // A centre 100 m further north keeps scale and width.
        const double width = dialog.GetGroundWidth();
        const QPointF before = dialog.GetGeometry().GetModelRect().Centre();
        const int northing = dialog.GetPanel()->IsOrderSwapped() ? CGoToDialog::kSecondEdit
                                                                 : CGoToDialog::kFirstEdit;
        const double north =
            dialog.GetDlgItemText(northing).split(QLatin1Char(' ')).front().toDouble();
        leave(northing, QString::number(north + 100.0, 'f', 3));
        EXPECT_NEAR(dialog.GetGroundWidth(), width, 1e-6);
        EXPECT_NEAR(dialog.GetScaleValue().ScaledToPaper(1.0).GetGround(), 5000.0, 1e-6);
        EXPECT_NEAR(dialog.GetGeometry().GetModelRect().Centre().y() - before.y(), 100.0, 0.01);

        // Widths at and beyond the lower bound.
        const std::size_t boxes = m_boxes.Boxes().size();
        leave(CGoToDialog::kWidthCombo, QStringLiteral("0.001 m"));
        ASSERT_EQ(m_boxes.Boxes().size(), boxes + 1);
        EXPECT_EQ(m_boxes.Boxes().back().text.left(20), LoadResString(6813).left(20));
        leave(CGoToDialog::kWidthCombo, QStringLiteral("600000000 m"));
        EXPECT_EQ(m_boxes.Boxes().size(), boxes + 2);
        leave(CGoToDialog::kWidthCombo, QStringLiteral("0.002 m"));
        EXPECT_EQ(m_boxes.Boxes().size(), boxes + 2);
        EXPECT_NEAR(dialog.GetGroundWidth(), 0.002, 1e-9);

        leave(CGoToDialog::kWidthCombo, QStringLiteral("1500 m"));
        okScale = dialog.GetScaleValue().ScaledToPaper(1.0).GetGround();
        dialog.GotoDlgCtrl(CGoToDialog::kWidthCombo);
        QApplication::processEvents();
        QMetaObject::invokeMethod(&dialog, "accept", Qt::QueuedConnection);
    });
    // The time lines keep their window as a step back with the map's, and
    // hear of it.
    tTimeLineSettings* const timeLines = GetTimeLineSettings();
    ASSERT_NE(timeLines, nullptr);
    timeLines->ClearPrevious();
    timeLines->NotifyChanges();
    tTimeLineHeard heard;
    const tNotifier::tSubscription listening =
        timeLines->SubscribeScoped(&heard, &tTimeLineHeard::Hear);
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_SCALE_DIALOG));
    EXPECT_TRUE(timeLines->HasPrevious());
    EXPECT_EQ(heard.flags, std::vector<std::uint16_t>{tTimeLineSettings::kPreviousChanged});
    ASSERT_GT(okScale, 0.0);
    EXPECT_NEAR(view.MakeMapWindowGeometry().GetScale(), okScale, okScale * 1e-6);
    EXPECT_NEAR(view.MakeMapWindowGeometry().GetGroundWidth(), 1500.0, 1e-3);

    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_PREVIOUS_VIEW));
    const tExtents back = view.GetArtistView().GetViewExtents();
    EXPECT_NEAR(back.x1, start.x1, 0.01);
    EXPECT_NEAR(back.y2, start.y2, 0.01);
}

// A geographic map: a scale the user goes back to, or types, is the scale
// the map shows afterwards, at 50.7 degrees north as on the equator.
TEST_F(MapViewTest, AGeographicMapShowsTheScaleItWasGiven)
{
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    SetSystem(CtCoordinateSystem::FromEpsg(4326));
    CMapView& view = OpenMap();
    // Data near Bonn, and one place on the equator: the full extent reaches
    // from 0 to 50.7 degrees north.
    m_manager.AddData(7.08 * kDegree, 50.69 * kDegree);
    m_manager.AddData(7.10 * kDegree, 50.71 * kDegree);
    m_manager.AddData(-10.0 * kDegree, 0.0);
    view.ZoomToFullExtents();
    const tMapState& state = *GetMapState();
    view.GetArtistView().OnViewChanged();
    tExtents part(1);
    part.Set(7.085 * kDegree, 50.695 * kDegree, 7.09 * kDegree, 50.70 * kDegree);
    view.GetArtistView().ZoomToExtentsAtAngle(part, 0.0, false);
    const double zoomed = state.GetScale();
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FULL_EXTENT));
    ASSERT_GT(state.GetScale() / zoomed, 1.5);
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_PREVIOUS_VIEW));
    EXPECT_NEAR(state.GetScale() / zoomed, 1.0, 1e-3);

    // Scale and Centre: 1:15,000 typed, and a centre half a degree north.
    WhenModal<CGoToDialog>([&](CGoToDialog& dialog) {
        dialog.GotoDlgCtrl(CGoToDialog::kScaleCombo);
        QApplication::processEvents();
        dialog.SetDlgItemText(CGoToDialog::kScaleCombo, QStringLiteral("1:15000"));
        ASSERT_NE(dialog.GetPanel(), nullptr);
        const int latitude = dialog.GetPanel()->IsOrderSwapped() ? CGoToDialog::kSecondEdit
                                                                 : CGoToDialog::kFirstEdit;
        dialog.GotoDlgCtrl(latitude);
        QApplication::processEvents();
        dialog.SetDlgItemText(latitude, QStringLiteral("51.2"));
        dialog.GotoDlgCtrl(CGoToDialog::kThirdEdit);
        QApplication::processEvents();
        QMetaObject::invokeMethod(&dialog, "accept", Qt::QueuedConnection);
    });
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_SCALE_DIALOG));
    EXPECT_NEAR(view.GetArtistView().GetViewExtents().Centre().y() / kDegree, 51.2, 1e-3);
    EXPECT_NEAR(state.GetScale() / 15000.0, 1.0, 1e-3);
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

// OK refuses a scale of 1:0 and an empty scale with 7194; Cancel changes
// nothing.
TEST_F(MapViewTest, TheGoToDialogRefusesAZeroOrEmptyScale)
{
    CMapView& view = OpenMap();
    AddFittedData(view);
    const tExtents start = view.GetArtistView().GetViewExtents();
    WhenModal<CGoToDialog>([&](CGoToDialog& dialog) {
        for (const char* text : {"1:0", ""}) {
            const std::size_t boxes = m_boxes.Boxes().size();
            dialog.SetDlgItemText(CGoToDialog::kScaleCombo, QString::fromLatin1(text));
            dialog.GotoDlgCtrl(CGoToDialog::kScaleCombo);
            QApplication::processEvents();
            QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection);
            EXPECT_TRUE(dialog.isVisible()) << text;
            ASSERT_EQ(m_boxes.Boxes().size(), boxes + 1) << text;
        }
        dialog.EndDialog(plat::ui::IDC_CANCEL);
    });
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_SCALE_DIALOG));
    EXPECT_NEAR(view.GetArtistView().GetViewExtents().x1, start.x1, 1e-9);
}

TEST_F(MapViewTest, FullExtentFromTheFrameShowsTheData)
{
    CMapView& view = OpenMap();
    m_manager.AddData(500000.0, 2000000.0);
    m_manager.AddData(502000.0, 2001000.0);
    tExtents far(1);
    far.Set(600000.0, 2100000.0, 600100.0, 2100100.0);
    view.GetArtistView().ZoomToExtents(far);
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FULL_EXTENT));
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
    SetMapClientSize(view, {0, 0});
    EXPECT_EQ(state.GetScale(), scale);
    EXPECT_EQ(state.GetGroundWidth(), width);
    EXPECT_EQ(state.GetCentre(), centre);
    EXPECT_EQ(Caption(view), caption);
    EXPECT_FALSE(view.KeepPointInView(QPointF(0.0, 0.0), true));
    // A view change meanwhile leaves them alone too.
    view.ZoomToFullExtents();
    EXPECT_EQ(state.GetScale(), scale);
    EXPECT_FALSE(Caption(view).contains(QStringLiteral("nan"), Qt::CaseInsensitive));
    SetMapClientSize(view, {400, 300});
    EXPECT_NEAR(state.GetScale(), scale, scale * 1e-9);
    EXPECT_EQ(Caption(view), caption);
    EXPECT_EQ(view.GetArtistView().GetMarginX(), 23);
}

/// Data and places the view cannot use move nothing and put no NaN into
/// the map state or the caption.
TEST_F(MapViewTest, DataAndPlacesItCannotShowLeaveTheViewWhole)
{
    CMapView& view = OpenMap();
    tMapState& state = *GetMapState();
    const auto whole = [&](const char* what) {
        SCOPED_TRACE(what);
        const tExtents shown = view.GetArtistView().GetViewExtents();
        EXPECT_TRUE(std::isfinite(shown.x1) && std::isfinite(shown.y1) && std::isfinite(shown.x2)
                    && std::isfinite(shown.y2));
        EXPECT_GT(shown.x2, shown.x1);
        EXPECT_FALSE(Caption(view).contains(QStringLiteral("nan"), Qt::CaseInsensitive))
            << Caption(view).toStdString();
        EXPECT_FALSE(Caption(view).contains(QStringLiteral("inf"), Qt::CaseInsensitive))
            << Caption(view).toStdString();
        return shown;
    };
    // No data: the full extent is nothing to go to.
    const tExtents empty = whole("no data");
    view.ZoomToFullExtents();
    EXPECT_EQ(view.GetArtistView().GetViewExtents().x1, empty.x1);

    // Extents all zero are the artists' "nothing": nothing to go to.
    m_manager.AddData(0.0, 0.0);
    m_manager.AddData(0.0, 0.0);
    view.ZoomToFullExtents();
    tExtents shown = whole("all data at zero");
    EXPECT_EQ(shown.x1, empty.x1);
    EXPECT_TRUE(std::isfinite(state.GetScale()));
    m_manager.RemoveData();

    // Data all at one point: the view goes there at the narrowest width.
    m_manager.AddData(500000.0, 2000000.0);
    m_manager.AddData(500000.0, 2000000.0);
    view.ZoomToFullExtents();
    shown = whole("all data at one point");
    EXPECT_NEAR(shown.Centre().x(), 500000.0, 1e-6);
    EXPECT_NEAR(shown.x2 - shown.x1, 0.002, 1e-9);
    m_manager.RemoveData();

    // Data wider than the widest view: the widest view about their centre.
    m_manager.AddData(-1e12, 0.0);
    m_manager.AddData(1e12, 1.0);
    view.ZoomToFullExtents();
    shown = whole("data beyond the width limit");
    EXPECT_NEAR(shown.x2 - shown.x1, 5e8, 1.0);
    m_manager.RemoveData();
    AddFittedData(view);

    // A selected point with no place in the grid (on the equator a quarter
    // turn from the zone's meridian): following does nothing.
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    CtPositionConverter converter(CtCoordinateSystem::FromEpsg(4326));
    ASSERT_TRUE(converter.Set(CtPosition::Form::SystemLatLongHeight, 0.0, -9.0 * kDegree, 0.0));
    const CtPosition nowhere = converter.GetPosition();
    ASSERT_FALSE(IsSet(GetCommonSettings().GetCoordSysSettings().PositionToDisplay(&nowhere).x));
    m_app->GetWindowManager()->GetDocument()->GetSelectionManager().SelectPoint(&nowhere);
    state.SetFollowMode(tMapState::kFollow);
    const tExtents fitted = whole("a point without a place");
    view.FollowSelection();
    EXPECT_EQ(view.GetArtistView().GetViewExtents().x1, fitted.x1);
    EXPECT_EQ(state.GetFollowMode(), tMapState::kFollow);
    state.SetFollowMode(tMapState::kFree);

    // A map-state centre the new system cannot show: the view stays where
    // its corners go, at the scale it had.
    const double scale = state.GetScale();
    state.SetCentre({1e13, 1e13, 0.0});
    SetSystem(CtCoordinateSystem::FromEpsg(4326));
    EXPECT_TRUE(view.OnCoordinateSystemChanged());
    shown = whole("a centre the new system cannot show");
    // The fitted data's centre (501000, 2000500) in zone 14 north is
    // 18.093227989 N, 98.990548816 W (cs2cs).
    EXPECT_NEAR(shown.Centre().x() / kDegree, -98.990548816, 1e-6);
    EXPECT_NEAR(shown.Centre().y() / kDegree, 18.093227989, 1e-6);
    EXPECT_NEAR(state.GetScale() / scale, 1.0, 1e-3);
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
    SetMapClientSize(view, {400, 300});
    m_manager.AddData(500000.0, 2000000.0);
    m_manager.AddData(502000.0, 2001000.0);
    const QPointF centre = view.GetArtistView().GetViewExtents().Centre();
    EXPECT_NEAR(centre.x(), 501000.0, 0.5);
    EXPECT_NEAR(centre.y(), 2000500.0, 0.5);
    EXPECT_NEAR(GetMapState()->GetScale() / scale, 1.0, 1e-6);
}

TEST_F(MapViewTest, TheWheelOverAnyArtistViewZoomsTheMap)
{
    CMapView& view = OpenMap();
    AddFittedData(view);
    const double scale = GetMapState()->GetScale();
    CArtistViewWidget other;
    other.resize(100, 80);
    const QPoint at(50, 40);
    QWheelEvent event(QPointF(at), other.mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&other, &event);
    EXPECT_LT(GetMapState()->GetScale(), scale) << "the map's tools zoomed in";
}

TEST_F(MapViewTest, ACoordinateSystemChangeCarriesTheViewAcross)
{
    CMapView& view = OpenMap();
    AddFittedData(view);
    tMapState& state = *GetMapState();
    const double scale = state.GetScale();
    view.OnViewChanged();
    ASSERT_TRUE(state.HasPrevious());
    // The same system again: nothing to do.
    SetSystem(CtCoordinateSystem::Utm(14, true));
    EXPECT_TRUE(view.OnCoordinateSystemChanged());
    EXPECT_TRUE(state.HasPrevious());

    // Into latitude and longitude: the centre (501000, 2000500) of zone 14
    // north is 18.093227989 N, 98.990548816 W (cs2cs), at the same scale.
    SetSystem(CtCoordinateSystem::FromEpsg(4326));
    EXPECT_TRUE(view.OnCoordinateSystemChanged());
    EXPECT_FALSE(state.HasPrevious());
    const QPointF centre = view.GetArtistView().GetViewExtents().Centre();
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    EXPECT_NEAR(centre.x() / kDegree, -98.990548816, 1e-6);
    EXPECT_NEAR(centre.y() / kDegree, 18.093227989, 1e-6);
    EXPECT_NEAR(state.GetScale() / scale, 1.0, 1e-3);
    // The limits are a sphere's radians now: 0.002 m of the equator.
    tExtents tiny(1);
    tiny.Set(centre.x(), centre.y(), centre.x() + 1e-12, centre.y() + 1e-12);
    view.GetArtistView().ZoomToExtents(tiny);
    const tExtents shown = view.GetArtistView().GetViewExtents();
    EXPECT_NEAR((shown.x2 - shown.x1) * GeographicXScale(centre.y()), 0.002 / 6378137.0, 1e-12);

    // A view beyond the pole has a corner that is no position.
    tExtents half(1);
    half.Set(-1.8, 1.5, -1.6, 1.7);
    view.GetArtistView().ZoomToExtentsAtAngle(half, 0.0, false);
    view.OnViewChanged();
    SetSystem(CtCoordinateSystem::Utm(14, true));
    EXPECT_FALSE(view.OnCoordinateSystemChanged());
    EXPECT_FALSE(state.HasPrevious());
}

/// A Map opened over an open file's data (fitted while its window is made,
/// as View > Map does) keeps the view the user chose through every resize:
/// the same centre and scale at each size, however many times the window is
/// maximised and restored, after Scale and Centre as after a wheel step or
/// Full Extent.
TEST_F(MapViewTest, AResizeKeepsTheUsersCentreAndScaleCycleAfterCycle)
{
    m_manager.dataOnAttach = true;
    CMapView& view = OpenMapAsShown();
    const QSize opened = view.GetMapWindow().size();
    ASSERT_FALSE(opened.isEmpty());
    // Wider than the window, for a change of proportions too.
    const QSize maximised = opened + QSize(600, 150);
    tMapState& state = *GetMapState();
    const auto cycles = [&](const std::string& after) {
        const double scale = state.GetScale();
        const QPointF centre = view.GetArtistView().GetViewExtents().Centre();
        for (int cycle = 1; cycle <= 10; ++cycle) {
            for (const QSize& size : {maximised, opened}) {
                SCOPED_TRACE(after + ", cycle " + std::to_string(cycle) + ", "
                             + std::to_string(size.width()) + " wide");
                ResizeMap(view, size);
                EXPECT_NEAR(state.GetScale() / scale, 1.0, 1e-9);
                const QPointF shown = view.GetArtistView().GetViewExtents().Centre();
                EXPECT_NEAR(shown.x(), centre.x(), 1e-6);
                EXPECT_NEAR(shown.y(), centre.y(), 1e-6);
            }
        }
    };

    // Scale and Centre: 1:150,000 about a point beside the data.
    tMapWindowGeometry geometry = view.MakeMapWindowGeometry();
    ASSERT_TRUE(geometry.SetScale(150000.0));
    ASSERT_TRUE(geometry.SetCentre(QPointF(503000.0, 2002500.0)));
    view.OnViewChanged();
    view.ZoomToGeometry(geometry);
    ASSERT_NEAR(state.GetScale(), 150000.0, 1e-3);
    cycles("scale and centre");

    // A wheel step over the window.
    const double before = state.GetScale();
    CArtistViewWidget& window = view.GetMapWindow();
    const QPoint at(opened.width() / 3, opened.height() / 3);
    QWheelEvent wheel(QPointF(at), window.mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &wheel);
    ASSERT_LT(state.GetScale(), before);
    cycles("a wheel step");

    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FULL_EXTENT));
    cycles("full extent");
}

/// After a change of coordinate system the view carried across is the one
/// a resize keeps: nothing of the old system's view comes back.
TEST_F(MapViewTest, AResizeAfterACoordinateSystemChangeKeepsTheViewCarriedAcross)
{
    m_manager.dataOnAttach = true;
    CMapView& view = OpenMapAsShown();
    const QSize opened = view.GetMapWindow().size();
    tMapState& state = *GetMapState();
    SetSystem(CtCoordinateSystem::FromEpsg(4326));
    ASSERT_TRUE(view.OnCoordinateSystemChanged());
    const double scale = state.GetScale();
    const QPointF centre = view.GetArtistView().GetViewExtents().Centre();
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    ASSERT_NEAR(centre.x() / kDegree, -98.990548816, 1e-6);
    double maximisedScale = kUnset;
    for (int cycle = 1; cycle <= 3; ++cycle) {
        for (const QSize& size : {opened + QSize(600, 150), opened}) {
            SCOPED_TRACE("cycle " + std::to_string(cycle) + ", " + std::to_string(size.width())
                         + " wide");
            ResizeMap(view, size);
            // The caption's scale is the ground along the parallel across
            // the window over its width: a wider window shows a hair more.
            // The same at each size, and the very one again once restored.
            EXPECT_NEAR(state.GetScale() / scale, 1.0, 1e-4);
            if (size == opened) {
                EXPECT_NEAR(state.GetScale() / scale, 1.0, 1e-9);
            } else if (!IsSet(maximisedScale)) {
                maximisedScale = state.GetScale();
            } else {
                EXPECT_NEAR(state.GetScale() / maximisedScale, 1.0, 1e-9);
            }
            const QPointF shown = view.GetArtistView().GetViewExtents().Centre();
            // Radians: about a millimetre of ground.
            EXPECT_NEAR(shown.x(), centre.x(), 1e-10);
            EXPECT_NEAR(shown.y(), centre.y(), 1e-10);
            EXPECT_TRUE(Caption(view).startsWith(QStringLiteral("Map - Scale 1:")))
                << Caption(view).toStdString();
        }
    }
}

/// The Map maximised shows its caption in the main window's title: each
/// resize of the main window, which keeps the scale and so changes the
/// ground width, is in the title at once, as in the Map's own caption.
TEST_F(MapViewTest, TheMaximisedMapsCaptionInTheMainTitleFollowsAResizeOfTheMainWindow)
{
    m_manager.dataOnAttach = true;
    CMapView& view = OpenMapAsShown();
    QWidget* frame = view.parentWidget();
    frame->showMaximized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(frame->isMaximized());
    const auto merged = [&] {
        return m_frame->windowTitle().contains(u'[' + Caption(view) + u']');
    };
    ASSERT_TRUE(merged()) << m_frame->windowTitle().toStdString();
    const QSize start = m_frame->size();
    for (const QSize& size : {start + QSize(300, 100), start - QSize(200, 80), start}) {
        SCOPED_TRACE(std::to_string(size.width()) + " wide");
        const QString before = Caption(view);
        m_frame->resize(size);
        QCoreApplication::processEvents();
        ASSERT_TRUE(QTest::qWaitFor([&view] { return !view.GetArtistView().HasOwedWork(); }));
        ASSERT_NE(Caption(view), before) << "the ground width follows the window's";
        EXPECT_TRUE(merged()) << m_frame->windowTitle().toStdString() << " for "
                              << Caption(view).toStdString();
    }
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
    GetCommonSettings().GetUnitsSettings().SetCoordinateUnits(0);
    moveTo(QPoint(200, 150));
    EXPECT_EQ(view.GetPointerText(), QStringLiteral("501000.000 m  2000500.000 m"));
    // The grid values in the coordinate units: US survey feet.
    GetCommonSettings().GetUnitsSettings().SetCoordinateUnits(3);
    moveTo(QPoint(200, 150));
    EXPECT_EQ(view.GetPointerText(), QStringLiteral("1643697.500 sft  6563307.083 sft"));
    GetCommonSettings().GetUnitsSettings().SetCoordinateUnits(0);
    // The display style may put the northing first.
    GetCommonSettings().GetDisplayStyle().SetCoordinateOrderSwapped(true);
    moveTo(QPoint(200, 150));
    EXPECT_EQ(view.GetPointerText(), QStringLiteral("2000500.000 m  501000.000 m"));
    GetCommonSettings().GetDisplayStyle().SetCoordinateOrderSwapped(false);
    // In latitude and longitude, the latitude first.
    SetSystem(CtCoordinateSystem::FromEpsg(4326));
    ASSERT_TRUE(view.OnCoordinateSystemChanged());
    moveTo(QPoint(200, 150));
    // 18.093227989 N, 98.990548816 W (cs2cs) in degrees, minutes, seconds.
    EXPECT_EQ(view.GetPointerText(),
              QString::fromUtf8("18\u00b005'35.62076\" N  98\u00b059'25.97574\" W"));
    // Beyond the pole there is no position: the empty-value text.
    tExtents beyond(1);
    beyond.Set(-1.8, 1.6, -1.7, 1.7);
    view.GetArtistView().ZoomToExtentsAtAngle(beyond, 0.0, false);
    moveTo(QPoint(200, 150));
    EXPECT_EQ(view.GetPointerText(), QStringLiteral("-"));
}

}  // namespace

namespace {

/// Files chosen in the program's open dialog: the given paths.
class tChosenFile final : public tDataFileDialogs
{
public:
    bool ChooseFilesToOpen(QObject*,
                           const QString&,
                           const QStringList&,
                           tOpenChoice& choice) override
    {
        choice.paths << path;
        choice.readOnly = readOnly;
        return true;
    }
    bool ChooseSaveAsFile(QObject*, const QString&, bool, tSaveChoice&) override { return false; }
    QString path;
    bool readOnly = false;
};

/// The style pickers, answering as set and recording what they showed.
class tRecordingPickers final : public tStylePickers
{
public:
    bool PickLineStyle(QWidget*,
                       const QString& caption,
                       const tColor&,
                       bool join,
                       int width,
                       LineChoice& choice) override
    {
        shown << QStringLiteral("line %1 %2 %3").arg(caption).arg(join).arg(width);
        choice = lineChoice;
        return answer;
    }
    bool PickSymbol(QWidget*, const QString& caption, int symbolNumber, int& chosen) override
    {
        shown << QStringLiteral("symbol %1 %2").arg(caption).arg(symbolNumber);
        chosen = symbol;
        return answer;
    }
    QStringList shown;
    bool answer = true;
    LineChoice lineChoice{3, true, 4};
    int symbol = 7;
};

/// The Map view over a copy of the survey fixture, with data artists.
class MapMenuTest : public MapViewTest
{
protected:
    void SetUp() override
    {
        MapViewTest::SetUp();
        OpenSurvey(false);
        m_view = &OpenMap();
        AddFittedData(*m_view);
    }
    void OpenSurvey(bool readOnly)
    {
        tChosenFile files;
        files.path = CopySurvey(QStringLiteral("survey.rvx"));
        files.readOnly = readOnly;
        const plat::ServiceScope<tDataFileDialogs> scope(files);
        ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FILE_OPEN));
        ASSERT_TRUE(m_app->GetFeatureManager()->GetDataFile().IsOpen());
    }
    CSelectionManager& Selection() const { return m_windows->GetDocument()->GetSelectionManager(); }
    /// The first feature of the kind; -1 when the file has none.
    std::int32_t EntryOfKind(std::int32_t kind) const
    {
        CFeatureManager& features = *m_app->GetFeatureManager();
        const std::int32_t count = features.GetDataFile().GetEntryCount();
        for (std::int32_t entry = 0; entry < count; ++entry) {
            tFeature* feature = features.GetFeature(entry);
            if (feature == nullptr) {
                continue;
            }
            const bool found = feature->GetKind() == kind;
            features.ReleaseFeature(feature);
            if (found) {
                return entry;
            }
        }
        return -1;
    }
    /// The menu as text: one line an item, "-" a separator, then the id,
    /// the text, "default" and "disabled" where they apply.
    QStringList MenuLines()
    {
        std::unique_ptr<QMenu> menu = m_view->MakeContextMenu();
        QStringList lines;
        if (!menu) {
            return lines;
        }
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator()) {
                lines << QStringLiteral("-");
                continue;
            }
            QString line = QString::number(action->data().toUInt()) + u' ' + action->text();
            if (menu->defaultAction() == action) {
                line += QStringLiteral(" default");
            }
            if (!action->isEnabled()) {
                line += QStringLiteral(" disabled");
            }
            lines << line;
        }
        return lines;
    }

    CMapView* m_view = nullptr;
};

/// The menu per selection (kind K of the feature, vertex V): the items the
/// rules keep, the texts of the selection's items and the default item.
TEST_F(MapMenuTest, SaveAsOffersToLeaveOutTheTypesTheMapHidesWhileTheMapIsOpen)
{
    // The Save As dialog, recording whether it offered the option box.
    class tOffered final : public tDataFileDialogs
    {
    public:
        bool ChooseFilesToOpen(QObject*, const QString&, const QStringList&, tOpenChoice&) override
        {
            return false;
        }
        bool ChooseSaveAsFile(QObject*, const QString&, bool offerOption, tSaveChoice&) override
        {
            offered.push_back(offerOption);
            return false;
        }
        std::vector<bool> offered;
    } dialogs;
    const plat::ServiceScope<tDataFileDialogs> scope(dialogs);

    // The map answers for the symbology of the document.
    const auto* shown = plat::Services::Find<tShownFeatureTypes>();
    ASSERT_NE(shown, nullptr);
    const CFeatureSymbology& symbology = m_windows->GetDocument()->GetSymbology();
    for (std::int32_t type = 0; type < 3; ++type) {
        EXPECT_EQ(shown->IsTypeShown(type), symbology.IsTypeShown(type)) << type;
    }
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FILE_SAVE_AS));

    // Without the map there is nothing to ask.
    ASSERT_TRUE(m_windows->Close(CWindowManager::kMap));
    QCoreApplication::processEvents();
    EXPECT_EQ(plat::Services::Find<tShownFeatureTypes>(), nullptr);
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FILE_SAVE_AS));
    EXPECT_EQ(dialogs.offered, (std::vector<bool>{true, false}));
}

TEST_F(MapMenuTest, TheSelectionDecidesTheItemsAndTheirTexts)
{
    const QStringList view = {QStringLiteral("32853 Zoom &In Here"),
                              QStringLiteral("32854 Zoom &Out Here"),
                              QStringLiteral("32855 &Centre Here")};
    struct Row
    {
        const char* name;
        std::int32_t kind;
        std::int32_t vertex;
        QStringList rest;
    };
    const std::vector<Row> rows = {
        {"nothing selected", 0, -1, {}},
        {"a point, its position",
         tFeature::kPoint,
         0,
         {"-", "32857 &Delete", "-", "32858 Pole Symbol...", "32859 Pole Properties... default"}},
        {"a line, a vertex",
         tFeature::kLine,
         1,
         {"-", "32856 Delete &Position", "32857 &Delete", "-", "32858 Road Line Style...",
          "32859 Road Properties... default"}},
        {"an area, a vertex",
         tFeature::kArea,
         0,
         {"-", "32856 Delete &Position", "32857 &Delete", "-", "32858 Park Line Style...",
          "32859 Park Properties... default"}},
        {"a note",
         tFeature::kNote,
         -1,
         {"-", "32857 &Delete", "-", "32858 &Style...", "32859 P&roperties... default"}},
        {"a position outside features",
         tFeature::kNotInFeature,
         0,
         {"-", "32856 Delete &Position", "-", "32858 Position Style...",
          "32859 Position Properties... default"}},
        {"a run outside features without a position", tFeature::kNotInFeature, -1, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.kind == 0) {
            Selection().ClearSelection();
        } else {
            const std::int32_t entry = EntryOfKind(row.kind);
            ASSERT_GE(entry, 0);
            Selection().SelectFeatureByIndex(entry, row.vertex);
            ASSERT_EQ(Selection().GetSelectedVertexIndex(), row.vertex);
        }
        EXPECT_EQ(MenuLines(), view + row.rest);
    }
    // Without data every item is disabled, whatever is selected.
    Selection().SelectFeatureByIndex(EntryOfKind(tFeature::kLine), 1);
    m_manager.RemoveData();
    EXPECT_EQ(MenuLines(), (QStringList{QStringLiteral("32853 Zoom &In Here disabled"),
                                        QStringLiteral("32854 Zoom &Out Here disabled"),
                                        QStringLiteral("32855 &Centre Here disabled")}));
}

/// Type names as the menu shows them: "&" doubled so that it shows, and a
/// name that fills its field whole.
TEST_F(MapMenuTest, TypeNamesShowWholeWithTheirAmpersandsDoubled)
{
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FILE_CLOSE));
    using velmor::test::tMexicoType;
    const tMexicoType types[] = {
        {"cities", "SITE", "R&D Site",
         tRVXDictItemRecord::kFeatureTypeItem | tRVXDictItemRecord::kPointType, 1},
        // 21 characters: the whole field, no terminator.
        {"roads", "FNCE", "Boundary Fence Line X",
         tRVXDictItemRecord::kFeatureTypeItem | tRVXDictItemRecord::kLineType, 2},
    };
    const std::vector<velmor::test::tMexicoFeature> features = {
        {QStringLiteral("cities"), QStringLiteral("lab"), {{-99.0, 18.1}}},
        {QStringLiteral("roads"), QStringLiteral("fence"), {{-99.0, 18.0}, {-98.9, 18.0}}},
    };
    tChosenFile files;
    files.path = velmor::test::MakeTempDir() + QStringLiteral("/names.rvx");
    ASSERT_TRUE(velmor::test::WriteMexicoSurvey(files.path, features, types));
    {
        const plat::ServiceScope<tDataFileDialogs> scope(files);
        ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FILE_OPEN));
    }
    Selection().SelectFeatureByIndex(EntryOfKind(tFeature::kPoint), 0);
    QStringList lines = MenuLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("32858 R&&D Site Symbol...")))
        << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("32859 R&&D Site Properties... default")));
    Selection().SelectFeatureByIndex(EntryOfKind(tFeature::kLine), 0);
    lines = MenuLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("32858 Boundary Fence Line X Line Style...")))
        << lines.join(u'|').toStdString();
}

TEST_F(MapMenuTest, AFileOpenedReadOnlyKeepsItsFeatures)
{
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FILE_CLOSE));
    OpenSurvey(true);
    Selection().SelectFeatureByIndex(EntryOfKind(tFeature::kLine), 1);
    const QStringList lines = MenuLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("32857 &Delete disabled")))
        << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("32856 Delete &Position")));
}

TEST_F(MapMenuTest, ZoomAndCentreAboutThePointClicked)
{
    tArtistView& artists = m_view->GetArtistView();
    CArtistViewWidget& window = m_view->GetMapWindow();
    const auto click = [&window](QPoint point) {
        QMouseEvent press(QEvent::MouseButtonPress, point, window.mapToGlobal(point),
                          Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &press);
    };
    // The press selects at its pick area; the menu opens at the release.
    click(QPoint(100, 75));
    ASSERT_EQ(m_manager.selections.size(), 1U);
    EXPECT_TRUE(m_manager.anyVertexAsked);
    const QPointF clicked = artists.DeviceToModel(100, 75);
    const QPointF pick = m_manager.selections.front().Centre();
    EXPECT_NEAR(pick.x(), clicked.x(), 1e-6);
    EXPECT_NEAR(pick.y(), clicked.y(), 1e-6);
    EXPECT_EQ(m_view->GetLastClick(), QPoint(100, 75));
    const tExtents before = artists.GetViewExtents();
    const double width = before.x2 - before.x1;

    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_ZOOM_IN_HERE));
    tExtents shown = artists.GetViewExtents();
    EXPECT_NEAR(shown.x2 - shown.x1, width / 2.0, 1e-6);
    EXPECT_NEAR(shown.Centre().x(), clicked.x(), 1e-6);
    EXPECT_NEAR(shown.Centre().y(), clicked.y(), 1e-6);
    EXPECT_TRUE(GetMapState()->HasPrevious());

    // Out twice about the centre of the window: back to the width before.
    const QPointF centre = shown.Centre();
    click(QPoint(200, 150));
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_ZOOM_OUT_HERE));
    shown = artists.GetViewExtents();
    EXPECT_NEAR(shown.x2 - shown.x1, width, 1e-6);
    EXPECT_NEAR(shown.Centre().x(), centre.x(), 1e-6);

    // The point clicked comes to the centre, at the same scale.
    const QPointF target = artists.DeviceToModel(300, 50);
    click(QPoint(300, 50));
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_CENTRE_HERE));
    shown = artists.GetViewExtents();
    EXPECT_NEAR(shown.x2 - shown.x1, width, 1e-6);
    EXPECT_NEAR(shown.Centre().x(), target.x(), 1e-6);
    EXPECT_NEAR(shown.Centre().y(), target.y(), 1e-6);
}

TEST_F(MapMenuTest, TheRightButtonOpensTheMenuAfterItsRelease)
{
    CArtistViewWidget& window = m_view->GetMapWindow();
    QStringList shown;
    QTimer::singleShot(0, [&shown] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (const QAction* action : menu->actions()) {
                shown << action->text();
            }
            menu->close();
        }
    });
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(50, 40), window.mapToGlobal(QPoint(50, 40)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
    EXPECT_TRUE(shown.isEmpty()) << "not at the press";
    QMouseEvent release(QEvent::MouseButtonRelease, QPoint(52, 41),
                        window.mapToGlobal(QPoint(52, 41)), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &release);
    EXPECT_EQ(shown.value(0), QStringLiteral("Zoom &In Here"));
    EXPECT_EQ(m_view->GetLastClick(), QPoint(52, 41));
}

TEST_F(MapMenuTest, TheSelectionsCommandsDeleteOpenAndRestyle)
{
    tRecordingPickers pickers;
    const plat::ServiceScope<tStylePickers> scope(pickers);
    CFeatureManager& features = *m_app->GetFeatureManager();

    // The line's style: the picker over the type's style; the library
    // keeps the choice.
    const std::int32_t line = EntryOfKind(tFeature::kLine);
    Selection().SelectFeatureByIndex(line, 1);
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_SELECTION_STYLE));
    ASSERT_EQ(pickers.shown.size(), 1);
    EXPECT_TRUE(pickers.shown.front().startsWith(QStringLiteral("line Road ")))
        << pickers.shown.front().toStdString();
    {
        CFeatureLibrary library;
        ASSERT_TRUE(library.Load(nullptr));
        const auto* road = dynamic_cast<const tNamedLinearFeature*>(
            library.FindStyle(QStringLiteral("Road"), tNamedLinearFeature::kTypeId, false));
        ASSERT_NE(road, nullptr);
        EXPECT_EQ(road->GetLineWidth(), 4);
        EXPECT_TRUE(road->GetJoinPositions());
    }
    // A point's symbol.
    Selection().SelectFeatureByIndex(EntryOfKind(tFeature::kPoint), 0);
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_SELECTION_STYLE));
    ASSERT_EQ(pickers.shown.size(), 2);
    EXPECT_TRUE(pickers.shown.back().startsWith(QStringLiteral("symbol Pole ")))
        << pickers.shown.back().toStdString();

    // Properties: the artist manager opens the selection.
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_SELECTION_PROPERTIES));
    EXPECT_EQ(m_manager.opens, 1);

    // The vertex goes from the line.
    Selection().SelectFeatureByIndex(line, 1);
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_DELETE_VERTEX));
    tFeature* feature = features.GetFeature(line);
    ASSERT_NE(feature, nullptr);
    EXPECT_TRUE(feature->GetPosition(1)->IsDeleted());
    EXPECT_FALSE(feature->GetPosition(0)->IsDeleted());

    // The feature goes after the question: No keeps it, Yes deletes it.
    Selection().SelectFeatureByIndex(line, 1);
    m_boxes.Answer(plat::IDNO);
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_DELETE_SELECTION));
    EXPECT_FALSE(feature->IsDeleted());
    m_boxes.Answer(plat::IDYES);
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_DELETE_SELECTION));
    EXPECT_TRUE(feature->IsDeleted());
    ASSERT_EQ(m_boxes.Boxes().size(), 2U);
    EXPECT_EQ(m_boxes.Boxes().back().text, QStringLiteral("Delete the selected feature?"));
    features.ReleaseFeature(feature);
    // A note asks its own question.
    Selection().SelectFeatureByIndex(EntryOfKind(tFeature::kNote), -1);
    m_boxes.Answer(plat::IDNO);
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_DELETE_SELECTION));
    EXPECT_EQ(m_boxes.Boxes().back().text, QStringLiteral("Delete the selected note?"));
}

}  // namespace

namespace {

/// A layout that puts the model rectangle (500000, 2000000)-(502000,
/// 2001000) into a map frame of 0.1 m by 0.05 m at (0.05, 0.1) on the
/// sheet, and counts what it is asked.
class tTestLayout final : public tMapPrintLayout
{
public:
    explicit tTestLayout(int& alive)
        : m_alive(alive)
    {
        ++m_alive;
    }
    ~tTestLayout() override { --m_alive; }
    tTestLayout(const tTestLayout&) = delete;
    tTestLayout& operator=(const tTestLayout&) = delete;

    bool GetMapToPageTransform(tMatrix& transform, tExtents& frame) override
    {
        transform = tMatrix();
        transform.Translate(-501000.0, -2000500.0, 0.0);
        transform.Scale(0.00005, 0.00005, 1.0);
        transform.Translate(0.1, 0.125, 0.0);
        frame.Set(0.05, 0.1, 0.15, 0.15);
        return true;
    }
    void Draw(tPortView& /*sheet*/) override { ++draws; }
    void SetFileText(const QString& text) override { fileText = text; }
    QString GetTitle() const override { return QStringLiteral("Roads"); }

    int draws = 0;
    QString fileText;

private:
    int& m_alive;
};

/// The program's print layouts for the test: the test layout, and the page
/// layout dialog answering from a queue.
class tTestLayouts final : public tMapPrintLayouts
{
public:
    std::unique_ptr<tMapPrintLayout> MakeLayout(tBufferedArtistView& /*view*/) override
    {
        ++made;
        auto layout = std::make_unique<tTestLayout>(alive);
        last = layout.get();
        return layout;
    }
    int RunDialog(QWidget* /*parent*/, tMapPrintLayout& layout, bool existed) override
    {
        dialogs.push_back(existed);
        fileTexts << dynamic_cast<tTestLayout&>(layout).fileText;
        const int answer = answers.empty() ? plat::IDCANCEL : answers.front();
        if (!answers.empty()) {
            answers.erase(answers.begin());
        }
        return answer;
    }

    int made = 0;
    int alive = 0;
    tTestLayout* last = nullptr;
    std::vector<int> answers;
    std::vector<bool> dialogs;
    QStringList fileTexts;
};

/// The Map view with data and print layouts; prints go to PDF files.
class MapPrintTest : public MapViewTest
{
protected:
    void SetUp() override
    {
        m_layoutsScope.emplace(m_layouts);
        MapViewTest::SetUp();
        m_view = &OpenMap();
        AddFittedData(*m_view);
        m_folder = velmor::test::MakeTempDir();
        m_chooser.emplace([this](QPrinter& printer, QWidget*) {
            ++m_printed;
            m_chosen = &printer;
            m_chosenFormat = printer.outputFormat();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setResolution(600);
            printer.setOutputFileName(m_folder + QStringLiteral("/print%1.pdf").arg(m_printed));
            m_docName = printer.docName();
            return true;
        });
    }
    void TearDown() override
    {
        m_chooser.reset();
        MapViewTest::TearDown();
        m_layoutsScope.reset();
    }
    [[nodiscard]] qint64 PrintedSize(int number) const
    {
        return QFileInfo(m_folder + QStringLiteral("/print%1.pdf").arg(number)).size();
    }

    tTestLayouts m_layouts;
    std::optional<plat::ServiceScope<tMapPrintLayouts>> m_layoutsScope;
    std::optional<CMapView::PrinterChooserScope> m_chooser;
    CMapView* m_view = nullptr;
    QString m_folder;
    int m_printed = 0;
    QString m_docName;
    QPrinter* m_chosen = nullptr;
    QPrinter::OutputFormat m_chosenFormat = QPrinter::NativeFormat;
};

// Without print layouts of a host's, the program's own are installed: Print
// Layout is enabled with data and opens the page layout dialog on a plot
// layout of the map; Cancel gives it up.
TEST_F(MapViewTest, TheProgramsPrintLayoutsOpenThePageLayoutDialog)
{
    CMapView& view = OpenMap();
    ASSERT_FALSE(IsEnabled(*m_frame, cmd::ID_PRINT_LAYOUT));
    AddFittedData(view);
    ASSERT_TRUE(IsEnabled(*m_frame, cmd::ID_PRINT_LAYOUT));
    bool shown = false;
    WhenModal<CPageLayoutDialog>([&shown](CPageLayoutDialog& dialog) {
        shown = true;
        EXPECT_FALSE(dialog.GetLayout().GetMapWindow().IsEmpty());
        dialog.EndDialog(plat::ui::IDC_CANCEL);
    });
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_PRINT_LAYOUT));
    EXPECT_TRUE(shown);
}

TEST_F(MapPrintTest, CancelGivesTheLayoutUp)
{
    ASSERT_TRUE(IsEnabled(*m_frame, cmd::ID_PRINT_LAYOUT));
    // Print prints the map itself, with or without a layout.
    EXPECT_TRUE(IsEnabled(*m_frame, cmd::ID_FILE_PRINT));
    m_layouts.answers = {plat::IDCANCEL};
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_PRINT_LAYOUT));
    EXPECT_EQ(m_layouts.made, 1);
    EXPECT_EQ(m_layouts.dialogs, std::vector<bool>{false});
    EXPECT_EQ(m_layouts.alive, 0);
    EXPECT_EQ(m_printed, 0);
    EXPECT_EQ(m_view->GetPlotLayout(), nullptr);
    // Without a data file the sheet names none.
    EXPECT_EQ(m_layouts.fileTexts, QStringList{QStringLiteral("(combined data files)")});
}

// Print with the Map active and no layout: the print dialog, then the map as
// the window shows it, at the window's proportions, as wide or as high as
// the printable area takes it and centred in it. The Map open but another
// window active prints the same through the frame.
TEST_F(MapPrintTest, PrintWithoutALayoutPrintsTheMapAsShownFittedToThePage)
{
    ASSERT_TRUE(IsEnabled(*m_frame, cmd::ID_FILE_PRINT));
    ASSERT_TRUE(IsEnabled(*m_frame, cmd::ID_FILE_PRINT_PREVIEW));
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FILE_PRINT));
    EXPECT_EQ(m_printed, 1);
    EXPECT_GT(PrintedSize(1), 0);
    EXPECT_EQ(m_layouts.made, 0);
    EXPECT_EQ(m_docName, QStringLiteral("(combined data files)"));
    const QRect paint = m_chosen->pageLayout().paintRectPixels(600);
    const plat::RECT frame = m_view->GetPrintContext().mapFrame;
    const double width = frame.right - frame.left;
    const double height = frame.bottom - frame.top;
    // A 400 x 300 window on a portrait sheet: as wide as the printable area,
    // centred in it (the printer's origin is the printable area's corner).
    EXPECT_NEAR(width / height, 4.0 / 3.0, 0.01);
    EXPECT_NEAR(width, paint.width(), 2.0);
    EXPECT_NEAR((frame.left + frame.right) / 2.0, paint.width() / 2.0, 2.0);
    EXPECT_NEAR((frame.top + frame.bottom) / 2.0, paint.height() / 2.0, 2.0);
    EXPECT_TRUE(m_boxes.Boxes().empty());

    // Only the Map open, not active: the frame has the Map view print.
    m_frame->GetMdiArea().setActiveSubWindow(nullptr);
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FILE_PRINT));
    EXPECT_EQ(m_printed, 2);
    EXPECT_GT(PrintedSize(2), 0);
}

// Print Preview shows the page as Print would print it; its Print button
// goes to the print dialog and prints.
TEST_F(MapPrintTest, PrintPreviewShowsThePageAndPrintsFromIt)
{
    bool previewed = false;
    WhenModal<QDialog>([&previewed](QDialog& preview) {
        previewed = true;
        auto* pages = preview.findChild<QPrintPreviewWidget*>();
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(pages->pageCount(), 1);
        auto* print = preview.findChild<QPushButton*>(QStringLiteral("print"));
        ASSERT_NE(print, nullptr);
        print->click();
    });
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FILE_PRINT_PREVIEW));
    EXPECT_TRUE(previewed);
    EXPECT_EQ(m_printed, 1);
    EXPECT_GT(PrintedSize(1), 0);
    EXPECT_EQ(m_layouts.made, 0);
}

// A PDF in a folder that cannot be written: the system's reason in a
// message, and no file.
TEST_F(MapPrintTest, APrintIntoAFolderThatCannotBeWrittenSaysWhyAndLeavesNothing)
{
    // A regular file where the folder should be: no one can write below it.
    const QString blocker = m_folder + QStringLiteral("/not-a-folder");
    QFile block(blocker);
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    const QString pdf = blocker + QStringLiteral("/map.pdf");
    const CMapView::PrinterChooserScope chooser([&pdf](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FILE_PRINT));
    ASSERT_EQ(m_boxes.Boxes().size(), 1U);
    const QString text = m_boxes.Boxes().front().text;
    EXPECT_TRUE(text.contains(QStringLiteral("map.pdf"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Not a directory"))) << text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_EQ(QFileInfo(blocker).size(), 0) << "the file in the way is left alone";
}

// A PDF that may be written, in a folder that takes no new file: the page
// is written over it, as the user asked.
TEST_F(MapPrintTest, APdfInAFolderThatTakesNoNewFileIsWrittenInItsPlace)
{
    if (::geteuid() == 0) {
        GTEST_SKIP() << "the system's administrator makes files in any folder";
    }
    const QString closed = m_folder + QStringLiteral("/closed");
    ASSERT_TRUE(QDir().mkpath(closed));
    const QString pdf = closed + QStringLiteral("/map.pdf");
    QFile earlier(pdf);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    ASSERT_GT(earlier.write("an earlier page"), 0);
    earlier.close();
    const QFile::Permissions open = QFile::permissions(closed);
    ASSERT_TRUE(QFile::setPermissions(closed, QFile::ReadOwner | QFile::ExeOwner));
    const CMapView::PrinterChooserScope chooser([&pdf](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_FILE_PRINT));
    EXPECT_TRUE(QFile::setPermissions(closed, open));
    for (const auto& box : m_boxes.Boxes()) {
        ADD_FAILURE() << box.text.toStdString();
    }
    QFile page(pdf);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(page.readAll().startsWith("%PDF"));
    EXPECT_EQ(QDir(closed).entryList(QDir::Files | QDir::Hidden), QStringList{"map.pdf"});
}

TEST_F(MapPrintTest, OkPrintsTheMapIntoTheFrameAndTheLayoutAroundIt)
{
    m_layouts.answers = {plat::IDOK};
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_PRINT_LAYOUT));
    EXPECT_EQ(m_printed, 1);
    EXPECT_EQ(m_docName, QStringLiteral("Roads"));
    EXPECT_GT(PrintedSize(1), 0);
    // The application's printer, printing to PDF where no printer is
    // installed.
    EXPECT_EQ(m_chosen, &plat::Services::Get<plat::ui::Printer>().Get());
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        EXPECT_EQ(m_chosenFormat, QPrinter::PdfFormat);
    }
    EXPECT_EQ(m_layouts.alive, 0);
    // 600 dpi: a line scale of 0.005 / 9600 both ways, the frame of 0.1 m
    // by 0.05 m at 600 / 0.0254 pixels a metre.
    const tMapPrintContext& context = m_view->GetPrintContext();
    EXPECT_DOUBLE_EQ(context.lineScaleX, 0.005 / 9600.0);
    EXPECT_DOUBLE_EQ(context.lineScaleY, 0.005 / 9600.0);
    EXPECT_DOUBLE_EQ(context.printFactor, 1.0);
    EXPECT_EQ(context.printing, 0) << "printing has ended";
    EXPECT_NEAR(context.mapFrame.right - context.mapFrame.left, 2362, 1);
    EXPECT_NEAR(context.mapFrame.bottom - context.mapFrame.top, 1181, 1);
}

TEST_F(MapPrintTest, PreviewKeepsTheLayoutAndTheDialogComesBackWhenItCloses)
{
    m_layouts.answers = {tMapPrintLayouts::kPreview, plat::IDOK};
    bool previewed = false;
    WhenModal<QDialog>([&](QDialog& preview) {
        previewed = true;
        EXPECT_TRUE(m_view->IsPreviewActive());
        EXPECT_FALSE(IsEnabled(*m_frame, cmd::ID_PRINT_LAYOUT));
        EXPECT_TRUE(IsEnabled(*m_frame, cmd::ID_FILE_PRINT));
        preview.reject();
    });
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_PRINT_LAYOUT));
    EXPECT_TRUE(previewed);
    EXPECT_FALSE(m_view->IsPreviewActive());
    EXPECT_EQ(m_layouts.alive, 1) << "kept for the dialog";
    EXPECT_EQ(m_printed, 0);
    // The posted print layout command opens the dialog again for it.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_layouts.made, 1);
    EXPECT_EQ(m_layouts.dialogs, (std::vector<bool>{false, true}));
    EXPECT_EQ(m_printed, 1);
    EXPECT_EQ(m_layouts.alive, 0);
}

TEST_F(MapPrintTest, PrintInThePreviewPrintsAtOnceWithoutTheDialog)
{
    m_layouts.answers = {tMapPrintLayouts::kPreview};
    WhenModal<QDialog>([](QDialog& preview) {
        auto* print = preview.findChild<QPushButton*>(QStringLiteral("print"));
        ASSERT_NE(print, nullptr);
        print->click();
    });
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_PRINT_LAYOUT));
    ASSERT_NE(m_view->GetPlotLayout(), nullptr);
    EXPECT_TRUE(m_view->GetPlotLayout()->IsPrintNow());
    QCoreApplication::processEvents();
    EXPECT_EQ(m_layouts.dialogs, std::vector<bool>{false});
    EXPECT_EQ(m_printed, 1);
    EXPECT_GT(PrintedSize(1), 0);
    EXPECT_EQ(m_layouts.alive, 0);
}

TEST_F(MapPrintTest, ALandscapePrintSetupMakesTheNextLayoutTakeALandscapeTemplate)
{
    plat::ui::Printer& printer = plat::Services::Get<plat::ui::Printer>();
    {
        const plat::ui::Printer::SetupRunnerScope runner([](QPrinter& chosen, QWidget*) {
            chosen.setPageSize(QPageSize(QPageSize::A4));
            chosen.setPageOrientation(QPageLayout::Landscape);
            return true;
        });
        ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FILE_PRINT_SETUP));
    }
    EXPECT_NEAR(printer.GetSheetSize().width(), 0.297, 1e-4);
    EXPECT_NEAR(printer.GetSheetSize().height(), 0.210, 1e-4);

    // The first start placed our templates; the layout takes the landscape
    // one.
    tPlotLayout layout(m_view->GetArtistView(), GetCommonSettings(),
                       plat::Services::Get<tDisplayFormats>());
    EXPECT_TRUE(layout.IsTemplateLoaded());
    EXPECT_EQ(CtPath::GetFileName(layout.GetTemplatePath()),
              QStringLiteral("297X210 A4 landscape.wdd"));
    EXPECT_EQ(layout.Check(), tPlotLayout::kCheckOk);
}

}  // namespace
