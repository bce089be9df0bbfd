#include "platform/kernel/Thread.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/CommandActions.h"
#include "platform/ui/CommandTarget.h"
#include "platform/ui/Window.h"
#include "platform/user/MessageEvent.h"
#include "platform/user/Messages.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace plat;
using namespace std::chrono_literals;
using ui::CmdUI;
using ui::CommandTarget;

constexpr std::chrono::seconds kPatience{30};

TEST(Window, PostedSentAndRegisteredMessagesReachTheirHandlers)
{
    ui::Window<QWidget> window;
    std::vector<std::string> seen;
    window.Messages().On(WM_USER + 1, [&](quintptr w, qintptr l) {
        seen.push_back("posted " + std::to_string(w) + " " + std::to_string(l));
        return qintptr{0};
    });
    window.Messages().On(WM_USER + 2, [&](quintptr w, qintptr l) {
        seen.push_back("sent");
        return static_cast<qintptr>(w) * l;
    });
    const unsigned port =
        window.Messages().OnRegistered(QStringLiteral("Window test port"), [&](quintptr, qintptr) {
            seen.push_back("registered");
            return qintptr{1};
        });
    EXPECT_EQ(port, RegisterWindowMessage(QStringLiteral("WINDOW TEST PORT")));
    EXPECT_TRUE(window.Messages().Handles(port));

    EXPECT_EQ(SendMessage(&window, WM_USER + 2, 6, 7), 42);
    EXPECT_TRUE(PostMessage(&window, WM_USER + 1, 3, -4));
    EXPECT_TRUE(PostMessage(&window, port));
    // A message without a handler goes on to the widget class and is lost
    // there; it answers 0.
    EXPECT_EQ(SendMessage(&window, WM_USER + 9), 0);
    EXPECT_TRUE(WaitProcessingEvents([&] { return seen.size() == 3; }, kPatience));
    EXPECT_EQ(seen, (std::vector<std::string>{"sent", "posted 3 -4", "registered"}));

    // A handler replaced, then removed.
    window.Messages().On(WM_USER + 2, [](quintptr, qintptr) { return qintptr{5}; });
    EXPECT_EQ(SendMessage(&window, WM_USER + 2), 5);
    window.Messages().On(WM_USER + 2, nullptr);
    EXPECT_FALSE(window.Messages().Handles(WM_USER + 2));
    EXPECT_EQ(SendMessage(&window, WM_USER + 2), 0);
}

TEST(Window, TimersAreKeptByWindowAndId)
{
    ui::Window<QWidget> first;
    ui::Window<QWidget> second;
    std::vector<std::string> ticks;
    first.Messages().On(WM_TIMER, [&](quintptr id, qintptr) {
        ticks.push_back("first " + std::to_string(id));
        // A timer that ends itself from its own tick.
        if (id == 7) {
            EXPECT_TRUE(first.KillTimer(7));
        }
        return qintptr{0};
    });
    second.Messages().On(WM_TIMER, [&](quintptr id, qintptr) {
        ticks.push_back("second " + std::to_string(id));
        EXPECT_TRUE(second.KillTimer(static_cast<unsigned>(id)));
        return qintptr{0};
    });
    first.SetTimer(7, 1ms);
    second.SetTimer(7, 1ms);
    EXPECT_TRUE(first.IsTimerSet(7));
    EXPECT_TRUE(second.IsTimerSet(7));
    EXPECT_TRUE(WaitProcessingEvents([&] { return ticks.size() == 2; }, kPatience));
    EXPECT_FALSE(first.IsTimerSet(7));
    EXPECT_FALSE(second.IsTimerSet(7));
    std::sort(ticks.begin(), ticks.end());
    EXPECT_EQ(ticks, (std::vector<std::string>{"first 7", "second 7"}));
    EXPECT_FALSE(first.KillTimer(7));

    // Setting a running id again restarts it instead of adding a second one.
    ticks.clear();
    first.SetTimer(3, std::chrono::hours(1));
    first.SetTimer(3, 1ms);
    EXPECT_TRUE(WaitProcessingEvents([&] { return ticks.size() >= 2; }, kPatience));
    EXPECT_TRUE(first.KillTimer(3));
    EXPECT_EQ(ticks[0], "first 3");
    EXPECT_EQ(ticks[1], "first 3");
}

/// A target of the route that logs the commands it takes.
class tTarget : public CommandTarget
{
public:
    tTarget(std::string name, std::vector<std::string>& log)
        : m_name(std::move(name))
        , m_log(log)
    {}

    void Handle(unsigned id)
    {
        OnCommand(id, [this, id] { m_log.push_back(m_name + " " + std::to_string(id)); });
    }

    CommandTarget* GetNextCommandTarget() const override { return m_next; }

    CommandTarget* m_next = nullptr;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

/// frame -> view -> document -> application.
struct tRoute
{
    std::vector<std::string> log;
    tTarget application{"application", log};
    tTarget document{"document", log};
    tTarget view{"view", log};
    tTarget frame{"frame", log};

    tRoute()
    {
        frame.m_next = &view;
        view.m_next = &document;
        document.m_next = &application;
    }
};

TEST(CommandTarget, ACommandGoesToTheFirstTargetOnTheRouteThatHandlesIt)
{
    tRoute route;
    route.application.Handle(100);
    route.application.Handle(101);
    route.document.Handle(101);
    route.document.Handle(102);
    route.view.Handle(102);
    route.view.Handle(103);
    route.frame.Handle(103);
    for (unsigned id = 100; id <= 104; ++id) {
        EXPECT_EQ(route.frame.RouteCommand(id), id != 104) << id;
    }
    EXPECT_EQ(route.log, (std::vector<std::string>{"application 100", "document 101", "view 102",
                                                   "frame 103"}));
    // Started at the view, the frame's handlers are not on the route.
    route.log.clear();
    EXPECT_FALSE(route.view.RouteCommand(104));
    EXPECT_TRUE(route.document.RouteCommand(100));
    EXPECT_EQ(route.log, (std::vector<std::string>{"application 100"}));
}

TEST(CommandTarget, TheFirstUpdateRuleOnTheRouteDecides)
{
    tRoute route;
    route.application.Handle(200);
    route.document.OnUpdateCommand(201, [](CmdUI& ui) {
        ui.Enable(false);
        ui.SetText(QStringLiteral("Nothing to undo"));
    });
    route.frame.OnUpdateCommand(201, [](CmdUI& ui) { ui.SetCheck(); });
    route.view.OnUpdateCommand(202, [](CmdUI& ui) { ui.SetCheck(); });
    struct Case
    {
        unsigned id;
        bool enabled;
        bool checked;
        const char* text;
    };
    const Case cases[] = {
        {200, true, false, nullptr},   // handled, no rule: enabled
        {201, true, true, nullptr},    // the frame's rule comes first
        {202, true, true, nullptr},    // a rule that only checks
        {203, false, false, nullptr},  // nobody handles it: disabled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CmdUI state(c.id);
        route.frame.RouteUpdate(state);
        EXPECT_EQ(state.IsEnabled(), c.enabled);
        EXPECT_EQ(state.IsChecked(), c.checked);
        EXPECT_FALSE(state.GetText().has_value());
    }
    CmdUI fromView(201);
    route.view.RouteUpdate(fromView);
    EXPECT_FALSE(fromView.IsEnabled());
    EXPECT_EQ(fromView.GetText(), QStringLiteral("Nothing to undo"));
}

TEST(CommandTarget, ACommandIsTestedAgainBeforeItRunsAndDroppedWhenDisabled)
{
    tRoute route;
    bool canRun = false;
    route.view.Handle(400);
    route.frame.OnUpdateCommand(400, [&](CmdUI& ui) { ui.Enable(canRun); });
    // Arrived after its rule turned it off (a posted command, a stale button).
    EXPECT_FALSE(route.frame.RouteCommand(400));
    EXPECT_TRUE(route.log.empty());
    canRun = true;
    EXPECT_TRUE(route.frame.RouteCommand(400));
    EXPECT_EQ(route.log, (std::vector<std::string>{"view 400"}));
}

/// A main frame's route: the active child's view and document, the child,
/// then the main frame and the application.
class tMainRoute : public tTarget
{
public:
    using tTarget::tTarget;
    void AppendCommandRoute(std::vector<CommandTarget*>& route) override
    {
        if (m_child != nullptr) {
            m_child->AppendCommandRoute(route);
        }
        route.push_back(this);
        if (m_next != nullptr) {
            m_next->AppendCommandRoute(route);
        }
    }
    CommandTarget* m_child = nullptr;
};

TEST(CommandTarget, AMainFrameRoutesThroughTheActiveChildFirst)
{
    std::vector<std::string> log;
    tTarget application("application", log);
    tTarget document("document", log);
    tTarget view("view", log);
    tMainRoute main("main", log);
    view.m_next = &document;
    main.m_next = &application;
    for (unsigned id = 500; id <= 504; ++id) {
        application.Handle(id);
    }
    main.Handle(500);
    main.Handle(501);
    main.Handle(502);
    main.Handle(503);
    document.Handle(500);
    document.Handle(501);
    view.Handle(500);
    // The child frame's route: its view, the document, the child itself.
    struct tChildRoute : tTarget
    {
        using tTarget::tTarget;
        void AppendCommandRoute(std::vector<CommandTarget*>& route) override
        {
            m_view->AppendCommandRoute(route);
            route.push_back(this);
        }
        CommandTarget* m_view = nullptr;
    };
    tChildRoute childRoute("child", log);
    childRoute.m_view = &view;
    childRoute.Handle(500);
    childRoute.Handle(501);
    childRoute.Handle(502);
    main.m_child = &childRoute;
    for (unsigned id = 500; id <= 504; ++id) {
        EXPECT_TRUE(main.RouteCommand(id)) << id;
    }
    EXPECT_EQ(log, (std::vector<std::string>{"view 500", "document 501", "child 502", "main 503",
                                             "application 504"}));
    // Without an active child the main frame comes first.
    log.clear();
    main.m_child = nullptr;
    EXPECT_TRUE(main.RouteCommand(500));
    EXPECT_EQ(log, (std::vector<std::string>{"main 500"}));
}

/// A frame with a route of its own: the active view, then the application.
class tFrame : public ui::Window<QMainWindow>
{
public:
    CommandTarget* GetNextCommandTarget() const override { return m_view; }
    CommandTarget* m_view = nullptr;
};

TEST(CommandActions, ActionsRouteTheirCommandsAndFollowTheRulesInIdleTimeAndBeforeAMenuOpens)
{
    std::vector<std::string> log;
    tTarget view("view", log);
    tFrame frame;
    frame.m_view = &view;
    bool canSave = false;
    view.Handle(300);
    view.OnUpdateCommand(300, [&](CmdUI& ui) { ui.Enable(canSave); });
    frame.OnCommand(301, [&] { log.emplace_back("frame 301"); });
    frame.OnUpdateCommand(301, [&](CmdUI& ui) { ui.SetCheck(canSave); });

    QMenu menu;
    QAction* save = menu.addAction(QStringLiteral("Save"));
    QAction* grid = menu.addAction(QStringLiteral("Grid"));
    QAction* orphan = menu.addAction(QStringLiteral("Nobody's"));
    ui::CommandActions actions(frame);
    actions.Add(save, 300);
    actions.Add(grid, 301);
    actions.Add(orphan, 302);
    actions.WatchMenu(&menu);
    EXPECT_EQ(actions.GetId(grid), 301u);

    // Idle time: the loop is about to wait.
    EXPECT_TRUE(WaitProcessingEvents([&] { return !save->isEnabled(); }, kPatience));
    EXPECT_FALSE(grid->isChecked());
    EXPECT_FALSE(orphan->isEnabled());
    // A rule that sets the check, even unchecked, makes the action one that
    // shows it; a rule that leaves the check alone does not.
    EXPECT_TRUE(grid->isCheckable());
    EXPECT_FALSE(save->isCheckable());

    // Before the menu opens, its actions see the latest state. The update is
    // done by the time the menu has shown, before any idle time.
    canSave = true;
    menu.popup(QPoint(0, 0));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(grid->isChecked());
    menu.hide();

    save->trigger();
    grid->trigger();
    EXPECT_EQ(log, (std::vector<std::string>{"view 300", "frame 301"}));

    // An action deleted by its widget drops out.
    delete orphan;
    actions.UpdateAll();
    EXPECT_EQ(actions.GetId(orphan), 0u);
}

}  // namespace
