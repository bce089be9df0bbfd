#include "graphics/displaylist/PortNotifierMap.h"
#include "platform/ui/Window.h"
#include "platform/user/WindowHandle.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Post
{
    quintptr wParam;
    qintptr lParam;
    bool operator==(const Post&) const = default;
};

/// An offscreen window that keeps the "VORNGDS_PORT" posts it receives.
class PortWindow
{
public:
    PortWindow()
        : m_window(std::make_unique<plat::ui::Window<QWidget>>())
        , m_registration(std::make_unique<plat::WindowRegistration>(m_window.get()))
    {
        m_window->Messages().OnRegistered(QStringLiteral("VORNGDS_PORT"),
                                          [this](quintptr wParam, qintptr lParam) -> qintptr {
                                              m_posts.push_back({wParam, lParam});
                                              return 0;
                                          });
        m_window->show();
    }

    plat::HWND Handle() const { return m_registration->Handle(); }

    /// The posts delivered since the last call.
    std::vector<Post> Take()
    {
        QCoreApplication::sendPostedEvents();
        return std::exchange(m_posts, {});
    }

    /// The window closes: its number goes first, then the window.
    void Close()
    {
        m_registration.reset();
        m_window.reset();
    }

private:
    std::vector<Post> m_posts;
    std::unique_ptr<plat::ui::Window<QWidget>> m_window;
    std::unique_ptr<plat::WindowRegistration> m_registration;
};

struct Ports
{
    const tPortView* operator[](int i) const
    {
        return reinterpret_cast<const tPortView*>(&cells[i]);
    }
    qintptr Key(int i) const { return reinterpret_cast<qintptr>(&cells[i]); }
    int cells[4] = {};
};

enum : int
{
    kStarted = tPortNotifier::kDrawingStarted,
    kFinished = tPortNotifier::kDrawingFinished,
    kCancelled = tPortNotifier::kDrawingCancelled,
};

TEST(PortNotifierMap, ThreeRequestsStartOnceAndFinishAfterTheLast)
{
    Ports ports;
    PortWindow window;
    tPortNotifierMap map;
    ASSERT_TRUE(map.SetPortWindow(ports[0], window.Handle()));
    const std::vector<Post> started = {{kStarted, ports.Key(0)}};
    const std::vector<Post> finished = {{kFinished, ports.Key(0)}};

    for (int i = 0; i < 3; ++i) {
        map.BeginDraw(ports[0], tPortNotifier::kPost);
    }
    EXPECT_EQ(window.Take(), started);
    EXPECT_EQ(map.GetOpenCount(ports[0]), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        map.EndDraw(ports[0], tPortNotifier::kMarkPending);
        map.PostPending(ports[0], 1);
        EXPECT_EQ(window.Take(), i < 2 ? std::vector<Post>{} : finished);
    }
}

TEST(PortNotifierMap, InterruptedRequestPostsNothingUntilItEnds)
{
    Ports ports;
    PortWindow window;
    tPortNotifierMap map;
    ASSERT_TRUE(map.SetPortWindow(ports[0], window.Handle()));
    map.BeginDraw(ports[0], tPortNotifier::kPost);
    EXPECT_EQ(window.Take().size(), 1u);

    // Taken, interrupted and queued again, twice.
    for (int i = 0; i < 2; ++i) {
        map.EndDraw(ports[0], tPortNotifier::kMarkPending);
        map.ClearPending(ports[0], 1);
        map.BeginDraw(ports[0], tPortNotifier::kCountOnly);
        EXPECT_TRUE(window.Take().empty());
    }
    map.EndDraw(ports[0], tPortNotifier::kMarkPending);
    map.PostPending(ports[0], 1);
    const std::vector<Post> finished = {{kFinished, ports.Key(0)}};
    EXPECT_EQ(window.Take(), finished);
    EXPECT_EQ(map.GetOpenCount(ports[0]), 0);

    // A pending start posts when asked to.
    map.PostPending(ports[0], 0);
    const std::vector<Post> started = {{kStarted, ports.Key(0)}};
    EXPECT_EQ(window.Take(), started);
}

TEST(PortNotifierMap, WindowsOfAPort)
{
    Ports ports;
    PortWindow first;
    PortWindow second;
    tPortNotifierMap map;
    EXPECT_EQ(map.GetPortWindow(ports[0]), plat::kNoWindow);
    EXPECT_TRUE(map.SetPortWindow(ports[0], first.Handle()));
    EXPECT_TRUE(map.SetPortWindow(ports[0], first.Handle()));
    EXPECT_FALSE(map.SetPortWindow(ports[0], second.Handle()));
    EXPECT_EQ(map.GetPortWindow(ports[0]), first.Handle());

    // Without a window the port is forgotten: it neither counts nor posts.
    EXPECT_TRUE(map.SetPortWindow(ports[0], plat::kNoWindow));
    EXPECT_EQ(map.GetPortWindow(ports[0]), plat::kNoWindow);
    map.BeginDraw(ports[0], tPortNotifier::kPost);
    EXPECT_EQ(map.GetOpenCount(ports[0]), 0);
    EXPECT_TRUE(first.Take().empty());
    EXPECT_TRUE(map.SetPortWindow(ports[0], second.Handle()));
    EXPECT_EQ(map.GetPortWindow(ports[0]), second.Handle());
}

TEST(PortNotifierMap, CancelPostsOnlyForOpenRequests)
{
    Ports ports;
    PortWindow a;
    PortWindow b;
    PortWindow c;
    tPortNotifierMap map;
    ASSERT_TRUE(map.SetPortWindow(ports[0], a.Handle()));
    ASSERT_TRUE(map.SetPortWindow(ports[1], b.Handle()));
    ASSERT_TRUE(map.SetPortWindow(ports[2], c.Handle()));

    map.CancelPort(ports[0]);
    EXPECT_TRUE(a.Take().empty());
    map.BeginDraw(ports[0], tPortNotifier::kPost);
    map.BeginDraw(ports[0], tPortNotifier::kPost);
    a.Take();
    map.CancelPort(ports[0]);
    const std::vector<Post> cancelled = {{kCancelled, ports.Key(0)}};
    EXPECT_EQ(a.Take(), cancelled);
    EXPECT_EQ(map.GetOpenCount(ports[0]), 0);
    map.CancelPort(ports[0]);
    EXPECT_TRUE(a.Take().empty());

    map.BeginDraw(ports[0], tPortNotifier::kPost);
    map.BeginDraw(ports[1], tPortNotifier::kPost);
    a.Take();
    b.Take();
    map.CancelAll();
    const std::vector<Post> all = {{kCancelled, 0}};
    EXPECT_EQ(a.Take(), all);
    EXPECT_EQ(b.Take(), all);
    EXPECT_TRUE(c.Take().empty());

    // The counters start again: a begin and its end post as they should.
    map.BeginDraw(ports[2], tPortNotifier::kPost);
    map.EndDraw(ports[2], tPortNotifier::kPost);
    const std::vector<Post> both = {{kStarted, ports.Key(2)}, {kFinished, ports.Key(2)}};
    EXPECT_EQ(c.Take(), both);
}

TEST(PortNotifierMap, PostsFromTheDrawingThreadAndToAClosedWindow)
{
    Ports ports;
    PortWindow window;
    PortWindow other;
    tPortNotifierMap map;
    ASSERT_TRUE(map.SetPortWindow(ports[0], window.Handle()));
    ASSERT_TRUE(map.SetPortWindow(ports[1], other.Handle()));

    std::thread drawing([&] { map.BeginDraw(ports[0], tPortNotifier::kPost); });
    drawing.join();
    const std::vector<Post> started = {{kStarted, ports.Key(0)}};
    EXPECT_EQ(window.Take(), started);

    // A post queued before the window closed goes with it; a post after
    // that finds no window and is dropped.
    map.EndDraw(ports[0], tPortNotifier::kPost);
    window.Close();
    EXPECT_FALSE(
        plat::PostMessage(map.GetPortWindow(ports[0]), tPortNotifierMap::GetPortMessage()));
    map.BeginDraw(ports[0], tPortNotifier::kPost);
    map.CancelAll();
    EXPECT_TRUE(other.Take().empty());
}

}  // namespace
