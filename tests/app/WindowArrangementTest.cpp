#include "AppTestSupport.h"
#include "app/VelmorDoc.h"
#include "app/WindowArrangement.h"
#include "app/WindowKinds.h"
#include "data/features/Feature.h"
#include "data/features/FeatureIterator.h"
#include "data/features/FeatureManager.h"
#include "data/selection/SelectionManager.h"
#include "gui/WindowPlacements.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"
#include "support/Waits.h"
#include "views/ui/query/FeatureAttributePage.h"
#include "views/ui/query/QueryFeatureView.h"

#include <QAbstractScrollArea>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

/// The controls of a window's view that a user cannot see whole: each shown
/// control must lie inside the window and inside every widget around it
/// (a page too short for its form cuts its lower controls off). What lies
/// in a scrolled area scrolls into sight and is left out.
std::vector<std::string> ControlsCutOff(const QMdiSubWindow& window)
{
    std::vector<std::string> cut;
    const QWidget* const view = window.widget();
    for (const QWidget* control : view->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(&window) || control->isWindow()) {
            continue;
        }
        bool scrolled = false;
        QRect seen = control->rect();
        QPoint offset;
        for (const QWidget* around = control; around != &window; around = around->parentWidget()) {
            const QWidget* const parent = around->parentWidget();
            if (qobject_cast<const QAbstractScrollArea*>(parent) != nullptr) {
                scrolled = true;
            }
            offset += around->pos();
            seen = seen.intersected(parent->rect().translated(-offset));
        }
        if (!scrolled && seen != control->rect()) {
            const QString name = control->metaObject()->className() + QStringLiteral(" \"")
                                 + control->property("text").toString() + QStringLiteral("\" ")
                                 + QString::number(control->width()) + u'x'
                                 + QString::number(control->height()) + QStringLiteral(" shows ")
                                 + QString::number(seen.width()) + u'x'
                                 + QString::number(seen.height());
            cut.push_back(name.toStdString());
        }
    }
    return cut;
}

/// The features of the file that have a type, in file order.
std::vector<tFeature*> TypedFeatures(CFeatureManager& features)
{
    std::vector<tFeature*> typed;
    tFeatureIterator walk(features);
    for (tFeature* f = walk.First(); f != nullptr; f = walk.Next()) {
        if (f->GetKind() != tFeature::kNote && f->GetKind() != tFeature::kNotInFeature) {
            typed.push_back(f);
        }
    }
    return typed;
}

/// The first feature of the file with a type, selected as a click on the
/// Map selects it.
void SelectFirstTypedFeature(CVelmorDoc& document)
{
    const std::vector<tFeature*> typed = TypedFeatures(document.GetFeatureManager());
    ASSERT_FALSE(typed.empty());
    document.GetSelectionManager().SelectFeature(typed.front(), 0);
}

/// Edit Feature at the size it opened: for each feature with a type, each
/// tab of the attribute page shows its page whole (the values page with
/// each attribute's editor), and the attribute list above keeps its height.
void ExpectEveryTabWhole(const QMdiSubWindow& window, CVelmorDoc& document)
{
    auto* const view = dynamic_cast<CQueryFeatureView*>(window.widget());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetShownPageType(), CQueryFeatureView::kDetailsPage) << "a feature is shown";
    CFeatureAttributePage& page = view->GetAttributePage();
    auto* const tabs = page.GetItem<QTabWidget>(CFeatureAttributePage::kTabs);
    const QWidget* const list = page.GetDlgItem(CFeatureAttributePage::kReport);
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(list, nullptr);
    const int listHeight = list->height();
    const auto expectWhole = [&] {
        QCoreApplication::processEvents();
        EXPECT_EQ(ControlsCutOff(window), std::vector<std::string>{});
        EXPECT_EQ(list->height(), listHeight);
    };
    for (tFeature* feature : TypedFeatures(document.GetFeatureManager())) {
        SCOPED_TRACE(feature->GetEntryIndex());
        document.GetSelectionManager().SelectFeature(feature, 0);
        QCoreApplication::processEvents();
        for (int tab = 0; tab < tabs->count(); ++tab) {
            SCOPED_TRACE(tabs->tabText(tab).toStdString());
            tabs->setCurrentIndex(tab);
            expectWhole();
            const int rows = view->GetValueList() != nullptr ? view->GetValueList()->GetCount() : 0;
            for (int row = 0; tab == CFeatureAttributePage::kValueTab && row < rows; ++row) {
                SCOPED_TRACE(row);
                page.SelectRow(row);
                expectWhole();
            }
        }
        tabs->setCurrentIndex(CFeatureAttributePage::kDetailsTab);
    }
    SelectFirstTypedFeature(document);
    QCoreApplication::processEvents();
}

/// The program started on the survey in UTM 14 N, its main window normal
/// at 1024 x 720.
void StartOnSurveyAt1024By720(std::unique_ptr<tTestApp>& app)
{
    ASSERT_TRUE(StartOnFile(app, CopySurvey(QStringLiteral("survey.rvx")),
                            CtCoordinateSystem::Utm(14, true)));
    CVelmorFrameWnd& frame = *app->GetMainFrame();
    frame.showNormal();
    frame.resize(1024, 720);
    QCoreApplication::processEvents();
}

// Every window kind of the main frame's client area, from the placement a
// run that never opened it saved and from none, in a main window of
// 1024 x 720, with a feature selected: it opens inside the client area, at
// least at the size that shows its view whole (a window with a form shows
// every control of it) where the client area has room for that; Enter
// Attributes, taller than that client area, fits it and its form scrolls.
TEST(WindowPlacement, EveryKindOpensInsideTheClientAreaLargeEnoughForItsView)
{
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "stored 100 100 200 200" : "nothing stored");
        ForgetLayout();
        if (stored) {
            CtRegistry registry = UserRegistry();
            for (const tWindowKind& row : GetWindowKinds()) {
                ASSERT_TRUE(registry.SetString(kLayoutSection, QString::fromUtf16(row.layoutName),
                                               QStringLiteral("100 100 200 200 0 0")));
            }
            ASSERT_TRUE(registry.Flush());
        }
        plat::MessageBoxRecorder boxes;
        std::unique_ptr<tTestApp> app;
        ASSERT_NO_FATAL_FAILURE(StartOnSurveyAt1024By720(app));
        CVelmorFrameWnd& frame = *app->GetMainFrame();
        CWindowManager& windows = *app->GetWindowManager();
        SelectFirstTypedFeature(*windows.GetDocument());
        const QRect client = frame.GetMdiArea().viewport()->rect();
        for (const tWindowKind& row : GetWindowKinds()) {
            // A dialog is a window of its own, outside the client area;
            // Waypoint Properties opens over a waypoint file.
            if (row.frame == tKindFrame::Dialog
                || row.kind == CWindowManager::kWaypointProperties) {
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
            const QSize shows = (hasForm ? view.sizeHint() : view.minimumSizeHint())
                                    .boundedTo(client.size() - edges);
            EXPECT_GE(view.width(), shows.width());
            EXPECT_GE(view.height(), shows.height());
            if (hasForm) {
                EXPECT_EQ(ControlsCutOff(*window), std::vector<std::string>{});
            }
            if (row.kind == CWindowManager::kEditFeature) {
                ExpectEveryTabWhole(*window, *windows.GetDocument());
            }
            ASSERT_TRUE(windows.Close(row.kind));
        }
        (void)app->ExitInstance();
    }
}

// Edit Feature opened with nothing selected shows the file's last feature,
// a note; stepped to the first feature, the window grows to show that
// feature's form whole, on every tab.
TEST(WindowPlacement, EditFeatureGrowsToTheFormOfAFeatureSteppedTo)
{
    ForgetLayout();
    plat::MessageBoxRecorder boxes;
    std::unique_ptr<tTestApp> app;
    ASSERT_NO_FATAL_FAILURE(StartOnSurveyAt1024By720(app));
    CWindowManager& windows = *app->GetWindowManager();
    ASSERT_TRUE(windows.Open(CWindowManager::kEditFeature));
    QCoreApplication::processEvents();
    auto* const window =
        qobject_cast<QMdiSubWindow*>(windows.GetWindow(CWindowManager::kEditFeature));
    ASSERT_NE(window, nullptr);
    auto* const view = dynamic_cast<CQueryFeatureView*>(window->widget());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetShownPageType(), CQueryFeatureView::kNotePage);

    view->GetForm().GetItem<QPushButton>(CQueryFeatureView::kFirst)->click();
    ASSERT_EQ(view->GetShownPageType(), CQueryFeatureView::kDetailsPage);
    // The layouts take a turn of the event loop for each widget they climb.
    EXPECT_TRUE(QTest::qWaitFor([window] { return ControlsCutOff(*window).empty(); },
                                velmor::test::kWindowWait))
        << testing::PrintToString(ControlsCutOff(*window));
    ExpectEveryTabWhole(*window, *windows.GetDocument());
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
