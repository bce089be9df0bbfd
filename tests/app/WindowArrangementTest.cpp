#include "AppTestSupport.h"
#include "app/WindowArrangement.h"
#include "app/WindowKinds.h"
#include "gui/WindowPlacements.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

namespace {

TEST(WindowPlacement, KeepInsideMovesUpAndLeftAndShrinksOnlyWhatCannotFit)
{
    const QRect area(0, 0, 800, 600);
    const struct
    {
        QRect rect;
        QSize minimum;
        QRect expected;
    } cases[] = {
        // Inside already: as it is.
        {{10, 20, 300, 200}, {100, 100}, {10, 20, 300, 200}},
        // Out at the bottom right: moved up and left, its size kept.
        {{700, 500, 300, 200}, {100, 100}, {500, 400, 300, 200}},
        // Smaller than its least size: grown to it, then moved in.
        {{700, 100, 200, 200}, {546, 480}, {254, 100, 546, 480}},
        // Larger than the area: the area's size, at its corner.
        {{50, 50, 1000, 900}, {100, 100}, {0, 0, 800, 600}},
        // A least size larger than the area: the area's.
        {{50, 50, 200, 200}, {900, 700}, {0, 0, 800, 600}},
        // Out at the top left: moved in.
        {{-40, -10, 300, 200}, {100, 100}, {0, 0, 300, 200}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeepInside(c.rect, c.minimum, area), c.expected)
            << c.rect.x() << ',' << c.rect.y() << ' ' << c.rect.width() << 'x' << c.rect.height();
    }
}

// Every window kind of the main frame's client area, from the placement a
// run that never opened it saved, in a main window of 1024 x 720: it opens
// inside the client area, at least at the size that shows its view whole
// (a window with a form at the size its form asks for) where the client area
// has room for that; Enter Attributes, taller than that client area, fits it
// and its form scrolls.
TEST(WindowPlacement, EveryKindOpensInsideTheClientAreaLargeEnoughForItsView)
{
    ForgetLayout();
    {
        CtRegistry registry = UserRegistry();
        for (const tWindowKind& row : GetWindowKinds()) {
            ASSERT_TRUE(registry.SetString(kLayoutSection, QString::fromUtf16(row.layoutName),
                                           QStringLiteral("100 100 200 200 0 0")));
        }
        ASSERT_TRUE(registry.Flush());
    }
    plat::MessageBoxRecorder boxes;
    std::unique_ptr<tTestApp> app;
    ASSERT_TRUE(StartOnFile(app, CopySurvey(QStringLiteral("survey.rvx")),
                            CtCoordinateSystem::Utm(14, true)));
    CVelmorFrameWnd& frame = *app->GetMainFrame();
    frame.showNormal();
    frame.resize(1024, 720);
    QCoreApplication::processEvents();
    CWindowManager& windows = *app->GetWindowManager();
    const QRect client = frame.GetMdiArea().viewport()->rect();
    for (const tWindowKind& row : GetWindowKinds()) {
        // A dialog is a window of its own, outside the client area; Waypoint
        // Properties opens over a waypoint file.
        if (row.frame == tKindFrame::Dialog || row.kind == CWindowManager::kWaypointProperties) {
            continue;
        }
        SCOPED_TRACE(row.kind);
        ASSERT_TRUE(windows.Open(row.kind));
        QCoreApplication::processEvents();
        auto* window = qobject_cast<QMdiSubWindow*>(windows.GetWindow(row.kind));
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->widget(), nullptr);
        const QWidget& view = *window->widget();
        EXPECT_TRUE(client.contains(window->geometry()))
            << window->x() << ',' << window->y() << ' ' << window->width() << 'x'
            << window->height();
        const bool hasForm =
            row.frame == tKindFrame::Tool || row.frame == tKindFrame::ResizableTool;
        // As large as that, or as the client area lets it be.
        const QSize edges = window->size() - view.size();
        const QSize shows =
            (hasForm ? view.sizeHint() : view.minimumSizeHint()).boundedTo(client.size() - edges);
        EXPECT_GE(view.width(), shows.width());
        EXPECT_GE(view.height(), shows.height());
        ASSERT_TRUE(windows.Close(row.kind));
    }
    (void)app->ExitInstance();
}

// Six windows, among them the Map and the Time Line, which take any width:
// Cascade and Tile leave each a usable size inside the client area, and the
// main window keeps its size.
TEST(WindowArrangement, CascadeAndTileKeepEveryWindowUsableInsideTheMainWindow)
{
    ForgetLayout();
    plat::MessageBoxRecorder boxes;
    std::unique_ptr<tTestApp> app;
    ASSERT_TRUE(StartOnFile(app, CopySurvey(QStringLiteral("survey.rvx")),
                            CtCoordinateSystem::Utm(14, true)));
    CVelmorFrameWnd& frame = *app->GetMainFrame();
    CWindowManager& windows = *app->GetWindowManager();
    const int kinds[] = {CWindowManager::kMap,
                         CWindowManager::kTimeLine,
                         CWindowManager::kPositionProperties,
                         CWindowManager::kEditFeature,
                         CWindowManager::kFindNote,
                         CWindowManager::kFindFeature};
    for (const int kind : kinds) {
        ASSERT_TRUE(windows.Open(kind)) << kind;
    }
    QCoreApplication::processEvents();
    const QSize mainSize = frame.size();
    const QRect client = frame.GetMdiArea().viewport()->rect();
    for (const unsigned command : {cmd::ID_WINDOW_CASCADE, cmd::ID_WINDOW_TILE}) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(frame.RouteCommand(command));
        QCoreApplication::processEvents();
        EXPECT_EQ(frame.size(), mainSize);
        for (const int kind : kinds) {
            SCOPED_TRACE(kind);
            const QWidget* window = windows.GetWindow(kind);
            ASSERT_NE(window, nullptr);
            EXPECT_FALSE(window->isMinimized());
            EXPECT_TRUE(client.contains(window->geometry()))
                << window->x() << ',' << window->y() << ' ' << window->width() << 'x'
                << window->height();
            EXPECT_GE(window->width(), window->minimumSizeHint().width());
            EXPECT_GE(window->height(), window->minimumSizeHint().height());
        }
        // The windows of any size get a share of the area worth working in.
        const int share = command == cmd::ID_WINDOW_CASCADE ? 2 : 3;
        for (const int kind : {CWindowManager::kMap, CWindowManager::kTimeLine}) {
            EXPECT_GE(windows.GetWindow(kind)->width(), client.width() / share - 1) << kind;
        }
        EXPECT_GE(windows.GetWindow(CWindowManager::kMap)->height(),
                  command == cmd::ID_WINDOW_CASCADE ? client.height() / 2 : 100);
    }
    (void)app->ExitInstance();
}

}  // namespace
