/*
 * Runs a backdrop list together with its drawing thread and checks what locking, replacing,
 * cancelling, detaching and stopping do to queued and running requests. Test primitives count
 * their drawings and can hold the loop at a chosen spot, so an interruption hits a known place.
 * The window's posts are the other evidence: 0 when a port's drawing begins, 1 when it ends and 2
 * when it is cancelled, with the port's key, or 0 when no single port is meant. Where the test
 * thread is busy in the interrupting call, a helper thread opens the gate.
 */
#include "graphics/displaylist/DrawingThread.h"
#include "graphics/fastbackdrop/BackdropDisplayList.h"
#include "graphics/support/ListSupport.h"
#include "platform/kernel/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using velmor::test::Box;
using velmor::test::Canvas;
using velmor::test::Gate;
using velmor::test::Key;
using velmor::test::PortPost;
using velmor::test::PortWindow;

constexpr auto kPatience = 20s;

/// A primitive at x that counts its drawings and may be held inside one by
/// a gate.
class CountedPrimitive : public tFBKPrimitive
{
public:
    explicit CountedPrimitive(double x)
        : tFBKPrimitive(0)
        , m_x(x)
    {}
    void Draw(tPortView& /*view*/,
              const tExtents& /*window*/,
              const tFbkDrawContext& /*context*/) override
    {
        // Counted before the gate, so a held primitive already shows 1. The counter is atomic
        // because the drawing thread raises it while the test thread reads it. The gate is a plain
        // function and therefore has to be set before the thread starts.
        drawn.fetch_add(1);
        if (gate) {
            gate();
        }
    }
    [[nodiscard]] double GetLeft() const override { return m_x; }
    [[nodiscard]] double GetRight() const override { return m_x; }
    [[nodiscard]] bool Transform(const tFbkPointConverter& /*convert*/) override { return true; }
    [[nodiscard]] std::uint8_t GetTag() const override { return kFbkTagPoint; }

    std::atomic<int> drawn{0};
    std::function<void()> gate;

protected:
    [[nodiscard]] bool WriteFields(QIODevice& /*out*/) const override { return true; }

private:
    double m_x;
};

/// A backdrop list of `count` primitives at x = 0, 1, 2, ..., a drawing
/// thread and a port whose window keeps its posts.
struct Backdrop
{
    explicit Backdrop(int count, bool fill = true)
    {
        if (fill) {
            list->CreatePrimitiveList(Box(0, 0, count, 1), static_cast<std::uint32_t>(count), 0);
            for (int i = 0; i < count; ++i) {
                auto primitive = std::make_unique<CountedPrimitive>(i);
                row.push_back(primitive.get());
                list->AddPrimitive(std::move(primitive));
            }
        }
        EXPECT_TRUE(list->AttachPort(canvas.view.get(), window.Handle()));
    }
    ~Backdrop() { Delete(); }
    Backdrop(const Backdrop&) = delete;
    Backdrop& operator=(const Backdrop&) = delete;

    void Start() { ASSERT_TRUE(thread->Start()); }
    void Stop()
    {
        if (thread) {
            StopDrawingThread(*list, *thread);
            thread.reset();
        }
    }
    // The order matters: the thread works on the list, so it is stopped and dropped first, then
    // the row of pointers into the list, then the list itself. A second call finds nothing left to
    // do, so a test may delete early and still run the destructor.
    void Delete()
    {
        Stop();
        row.clear();
        list.reset();
    }
    void QueueAll(bool replace = false)
    {
        list->QueueDraw(canvas.view.get(), Box(-1, -1, 1e6, 2), replace);
    }
    bool WaitForPosts(std::size_t count)
    {
        // Waits for at least `count` posts and returns false once the patience runs out. A surplus
        // post shows only in the comparison afterwards.
        return plat::WaitProcessingEvents([&] { return window.Posts().size() >= count; },
                                          kPatience);
    }
    [[nodiscard]] qintptr PortKey() const { return Key(canvas.view.get()); }

    Canvas canvas;
    PortWindow window;
    std::unique_ptr<tBackdropDisplayList> list = std::make_unique<tBackdropDisplayList>();
    std::unique_ptr<tDrawingThread> thread = std::make_unique<tDrawingThread>(*list);
    std::vector<CountedPrimitive*> row;
};

template <class Condition>
void SpinUntil(Condition condition)
{
    // There is no time limit, so the condition has to come true through another thread.
    while (!condition()) {
        std::this_thread::yield();
    }
}

TEST(BackdropLoopThreads, ALockMidRequestStopsAfterTheCurrentPrimitiveWhichAloneIsDrawnTwice)
{
    constexpr int kCount = 10000;
    constexpr int kHeld = 6543;
    Backdrop b(kCount);
    Gate gate;
    bool held = false;
    b.row[kHeld]->gate = [&] {
        // Only the first drawing waits: exchange returns the old value, false once and true from
        // then on, so the repeat after the unlock runs straight through. `held` is touched by the
        // drawing thread alone and needs no protection.
        if (!std::exchange(held, true)) {
            gate.Pass();
        }
    };
    b.Start();
    b.QueueAll();
    gate.WaitForArrivals(1);
    // Lock comes back only when the loop has left the held primitive, so the test thread cannot
    // open the gate itself. A lock depth of 1 tells the helper that the request is in place.
    std::thread opener([&] {
        SpinUntil([&] { return b.list->GetLockDepth() == 1; });
        gate.Open();
    });
    b.list->Lock();
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(b.row[i]->drawn.load(), i <= kHeld ? 1 : 0) << i;
    }
    EXPECT_EQ(b.list->GetQueuedPorts(), std::vector<tPortView*>{b.canvas.view.get()})
        << "the rest went back to the queue";
    b.list->Unlock();
    opener.join();

    ASSERT_TRUE(b.WaitForPosts(2));
    // The request resumes at the primitive where it was cut, 6543, and not after it, hence the
    // single count of 2. The window sees one begin and one end; the interruption itself is not
    // posted.
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(b.row[i]->drawn.load(), i == kHeld ? 2 : 1) << i;
    }
    EXPECT_EQ(b.window.Posts(), (std::vector<PortPost>{{0, b.PortKey()}, {1, b.PortKey()}}));
}

TEST(BackdropLoopThreads, ReplaceDropsOnlyThatPortsRequests)
{
    Backdrop b(3);
    Canvas second;
    Canvas third;
    PortWindow otherWindow;
    ASSERT_TRUE(b.list->AttachPort(second.view.get(), otherWindow.Handle()));
    ASSERT_TRUE(b.list->AttachPort(third.view.get(), otherWindow.Handle()));
    const tExtents all = Box(0, 0, 3, 1);
    // The thread is not running yet, so the queue stays as built: second, first, third, first,
    // second. The replacing call takes out both entries of the first port, leaves the others in
    // order and appends the new one.
    b.list->QueueDraw(second.view.get(), all, false);
    b.list->QueueDraw(b.canvas.view.get(), all, false);
    b.list->QueueDraw(third.view.get(), all, false);
    b.list->QueueDraw(b.canvas.view.get(), all, false);
    b.list->QueueDraw(second.view.get(), all, false);
    b.list->QueueDraw(b.canvas.view.get(), all, true);
    EXPECT_EQ(b.list->GetQueuedPorts(),
              (std::vector<tPortView*>{second.view.get(), third.view.get(), second.view.get(),
                                       b.canvas.view.get()}));
    // The replaced requests were cancelled, then drawing began anew.
    EXPECT_EQ(b.window.Take(),
              (std::vector<PortPost>{{0, b.PortKey()}, {2, b.PortKey()}, {0, b.PortKey()}}));
    b.Start();
    ASSERT_TRUE(b.WaitForPosts(1));
    b.Stop();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(b.window.Posts(), (std::vector<PortPost>{{1, b.PortKey()}}));
    // Both canvases were declared after `b` and are destroyed before it, so their views are
    // detached while they still exist.
    b.list->DetachPort(second.view.get());
    b.list->DetachPort(third.view.get());
}

TEST(BackdropLoopThreads, TwoRequestsEndOnceAndAnUnfilledListStillEnds)
{
    Backdrop b(3);
    // Two requests of one port count as one drawing: it begins with the first and ends after the
    // second, though each request draws the primitives.
    b.QueueAll();
    b.QueueAll();
    b.Start();
    ASSERT_TRUE(b.WaitForPosts(2));
    b.Stop();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(b.window.Posts(), (std::vector<PortPost>{{0, b.PortKey()}, {1, b.PortKey()}}));
    EXPECT_EQ(b.row[1]->drawn.load(), 2);

    // Before the reader filled it, a request has nothing to walk: it is
    // taken and finished all the same.
    Backdrop unfilled(0, false);
    unfilled.QueueAll();
    unfilled.Start();
    ASSERT_TRUE(unfilled.WaitForPosts(2));
    EXPECT_EQ(unfilled.window.Posts(),
              (std::vector<PortPost>{{0, unfilled.PortKey()}, {1, unfilled.PortKey()}}));
}

/// Holds the loop inside primitive 0 until `raise` saw the abort flag.
void CancelWhileDrawing(Backdrop& b, const std::function<void()>& cancel)
{
    Gate gate;
    b.row[0]->gate = [&] {
        gate.Pass();
    };
    b.Start();
    b.QueueAll();
    gate.WaitForArrivals(1);
    std::thread opener([&] {
        SpinUntil([&] { return b.list->IsAbortRequested(); });
        gate.OpenWide();
    });
    cancel();
    opener.join();
}

TEST(BackdropLoopThreads, CancelAndDetachTellThePortItsDrawingWasCancelled)
{
    {
        Backdrop b(3);
        CancelWhileDrawing(b, [&] { b.list->CancelRequests(b.canvas.view.get()); });
        ASSERT_TRUE(b.WaitForPosts(2));
        b.Stop();
        EXPECT_EQ(b.window.Posts(), (std::vector<PortPost>{{0, b.PortKey()}, {2, b.PortKey()}}));
        EXPECT_EQ(b.row[1]->drawn.load(), 0) << "the rest was dropped";
    }
    {
        Backdrop b(3);
        CancelWhileDrawing(b, [&] { b.list->CancelRequests(nullptr); });
        ASSERT_TRUE(b.WaitForPosts(2));
        // Null cancels for all ports, and the post then carries 0 in place of a port key.
        EXPECT_EQ(b.window.Posts(), (std::vector<PortPost>{{0, b.PortKey()}, {2, 0}}));
    }
    {
        Backdrop b(3);
        CancelWhileDrawing(b, [&] { b.list->DetachPort(b.canvas.view.get()); });
        ASSERT_TRUE(b.WaitForPosts(2));
        b.Stop();
        EXPECT_EQ(b.window.Posts(), (std::vector<PortPost>{{0, b.PortKey()}, {2, b.PortKey()}}));
        // A detached port hears nothing more.
        b.QueueAll();
        // Queueing alone posts a begin for an attached port, even with no thread running, so the
        // silence here shows that the port is gone.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(b.window.Posts().size(), 2u);
        b.list->DetachPort(b.canvas.view.get());  // unknown now: nothing
    }
}

TEST(BackdropLoopThreads, StopWhileDrawingThenDelete)
{
    Backdrop b(4);
    Gate gate;
    b.row[1]->gate = [&] {
        gate.Pass();
    };
    b.Start();
    b.QueueAll();
    gate.WaitForArrivals(1);
    std::thread opener([&] {
        SpinUntil([&] { return b.list->IsStopRequested(); });
        gate.Open();
    });
    b.Stop();
    opener.join();
    // Primitive 1 was held when the stop came and is finished; primitive 2 is not begun. These
    // checks must come before Delete, which frees the primitives.
    EXPECT_EQ(b.row[0]->drawn.load(), 1);
    EXPECT_EQ(b.row[1]->drawn.load(), 1);
    EXPECT_EQ(b.row[2]->drawn.load(), 0);
    // The list goes right after its thread, with its request still queued.
    b.Delete();
    // The unfinished request leaves a cancel with key 0 and no end post.
    EXPECT_EQ(b.window.Posts(), (std::vector<PortPost>{{0, b.PortKey()}, {2, 0}}));
}

}  // namespace
