#include "gui/WindowPlacements.h"
#include "support/Waits.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(WindowPlacements, TheMainFrameAloneOpensMaximisedAndDialogsKeepTheirSize)
{
    QWidget main;
    ApplyWindowPlacement(main, 0, {20, 30, 300, 200, tWindowPlacement::kMaximised, 1}, false);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, velmor::test::kWindowWait));
    EXPECT_TRUE(main.isMaximized());
    // Read back: the normal rectangle, maximised, open.
    const tWindowPlacement read = ReadWindowPlacement(main);
    EXPECT_EQ(read, (tWindowPlacement{20, 30, 300, 200, tWindowPlacement::kMaximised, 1}));

    // A child frame saved maximised opens normal, at its rectangle.
    QWidget area;
    area.resize(600, 400);
    auto* const child = new QWidget(&area);
    ApplyWindowPlacement(*child, 1, {-10, 40, 250, 120, tWindowPlacement::kMaximised, 1}, false);
    EXPECT_FALSE(child->isMaximized());
    EXPECT_EQ(child->geometry(), QRect(-10, 40, 250, 120));
    EXPECT_EQ(ReadWindowPlacement(*child), (tWindowPlacement{-10, 40, 250, 120, 0, 1}));

    // New Waypoint: the position only.
    QWidget dialog;
    dialog.resize(180, 90);
    ApplyWindowPlacement(dialog, 9, {40, 50, 400, 300, tWindowPlacement::kNormal, 1}, true);
    EXPECT_EQ(dialog.pos(), QPoint(40, 50));
    EXPECT_EQ(dialog.size(), QSize(180, 90));
}

// A main window placed at the top of the screen's work area (a first start,
// or a placement saved there) shows its frame there, title bar and all, not
// its client area with the title bar above the screen; a title bar that
// would lie above the work area comes down onto it. Read back, the
// placement is the one given.
TEST(WindowPlacements, TheFrameNotTheClientAreaIsPlacedOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct
    {
        int top;       // from the work area's top
        int expected;  // the frame's top, from the work area's top
    } cases[] = {{0, 0}, {30, 30}, {-40, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.top);
        QWidget main;
        const tWindowPlacement placement{screen.left(), screen.top() + c.top,      300,
                                         200,           tWindowPlacement::kNormal, 1};
        ApplyWindowPlacement(main, 0, placement, false);
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, velmor::test::kWindowWait));
        ASSERT_NE(main.frameGeometry(), main.geometry()) << "the window system draws a frame";
        EXPECT_EQ(main.frameGeometry().topLeft(), QPoint(screen.left(), screen.top() + c.expected));
        EXPECT_EQ(main.size(), QSize(300, 200));
        tWindowPlacement read = placement;
        read.top = screen.top() + c.expected;
        EXPECT_EQ(ReadWindowPlacement(main), read);
    }
}

TEST(WindowPlacements, ARectangleOffEveryScreenMovesOntoTheNearest)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case
    {
        QPoint topLeft;
        QSize size;
        QRect expected;
    };
    const Case cases[] = {
        // Partly visible: left as it is.
        {screen.topLeft() + QPoint(-100, 10), QSize(200, 100),
         QRect(screen.topLeft() + QPoint(-100, 10), QSize(200, 100))},
        // Far right and below: into the bottom-right corner.
        {screen.bottomRight() + QPoint(5000, 5000), QSize(200, 100),
         QRect(screen.bottomRight() - QPoint(199, 99), QSize(200, 100))},
        // Far up-left and larger than the screen: the whole screen.
        {screen.topLeft() - QPoint(9000, 9000), screen.size() + QSize(500, 500), screen},
    };
    for (const Case& c : cases) {
        QWidget window;
        ApplyWindowPlacement(window, 3,
                             {c.topLeft.x(), c.topLeft.y(), c.size.width(), c.size.height(),
                              tWindowPlacement::kNormal, 0},
                             false);
        EXPECT_EQ(window.geometry(), c.expected);
    }
}

}  // namespace
