/*
 * Checks when a map of ports to windows posts the start, the finish and the cancelling of drawing.
 * A port gets its window first, then begins and ends move its count of open requests, and the
 * posts are read back from the window. Posts can go out at once or be marked as pending and then
 * posted or cleared by a later call, which lets an interrupted request continue without a second
 * start. Taking the posts from a window empties it, so each comparison covers what came since the
 * last take.
 */
#include "graphics/displaylist/PortNotifierMap.h"
#include "graphics/support/ListSupport.h"
#include "platform/user/WindowHandle.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using Post = velmor::test::PortPost;
using velmor::test::PortWindow;

// Ports are known here by address alone. The cells are plain ints, so nothing may be read through
// the cast pointers, and Key gives the same address in the form a post carries.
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
        // The count goes 1, 2, 3, and only the step from 0 to 1 posts a start.
        map.BeginDraw(ports[0], tPortNotifier::kPost);
    }
    EXPECT_EQ(window.Take(), started);
    EXPECT_EQ(map.GetOpenCount(ports[0]), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        map.EndDraw(ports[0], tPortNotifier::kMarkPending);
        // The 1 selects the pending finish. It goes out only once the count is back at 0: after
        // the first two ends 2 and 1 requests are still open, so nothing is posted.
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
        // Clearing has to come between the end and the new begin: the finish marked by the end is
        // dropped before it can be posted. The count-only begin then reopens the request without
        // announcing it.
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
    // A port keeps its first window: setting the same one again succeeds, a different one is
    // refused. To change it, set no window first, as done below.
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
    // Two open requests give one cancel post, and the count drops from 2 straight to 0. A second
    // cancel then finds nothing open and stays silent.
    map.CancelPort(ports[0]);
    const std::vector<Post> cancelled = {{kCancelled, ports.Key(0)}};
    EXPECT_EQ(a.Take(), cancelled);
    EXPECT_EQ(map.GetOpenCount(ports[0]), 0);
    map.CancelPort(ports[0]);
    EXPECT_TRUE(a.Take().empty());

    map.BeginDraw(ports[0], tPortNotifier::kPost);
    map.BeginDraw(ports[1], tPortNotifier::kPost);
    // Takes the start posts out of the way, so that the comparisons below see the cancel posts
    // alone.
    a.Take();
    b.Take();
    map.CancelAll();
    // Cancelling everything posts the key 0 instead of a port's address, once to each window with
    // open requests. The third port has none, so its window gets nothing.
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
    // The join comes before the take, so the start is sure to have been posted when the window is
    // read.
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
    // The second port has no open request, so cancelling everything must leave its window empty,
    // whatever becomes of the closed one.
    map.CancelAll();
    EXPECT_TRUE(other.Take().empty());
}

}  // namespace
