#include "graphics/displaylist/DisplayListBase.h"
#include "graphics/displaylist/SpatialIndex.h"
#include "graphics/support/Geometry.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using velmor::test::Box;

constexpr int kItems = 6;

/// A display list whose drawing side runs in the test: item k lies at
/// x = k … k + 0.5 and is drawn by announcing it and waiting at its gate,
/// so the test decides when each item is done.
class GatedList : public tDisplayListBase
{
public:
    GatedList()
    {
        for (int k = 0; k < kItems; ++k) {
            (void)started[k].Create(false, true);
            (void)gates[k].Create(false, true);
            m_index.Add(Item(k), Box(k, 0, k + 0.5, 1));
        }
        (void)looping.Create(false, true);
        (void)idle.Create(true, true);
    }

    void* Item(int k) { return &m_cells[k]; }

    void Queue(double low, double high, tPortView* port = nullptr)
    {
        tDrawRequest request(0, 0);
        request.port = port;
        request.query = m_index.MakeQuery(Box(low, 0, high, 1), nullptr, nullptr);
        Enqueue(std::move(request));
    }

    /// The drawing loop of a display list, on its own thread.
    void RunLoop()
    {
        BeginDrawingLoop();
        looping.Set();
        for (;;) {
            m_workEvent.Wait();
            if (IsStopRequested()) {
                return;
            }
            const std::scoped_lock lock(m_lock);
            if (m_queue.empty()) {
                if (!IsStopRequested()) {
                    m_workEvent.Reset();
                }
                idle.Set();
                continue;
            }
            tDrawRequest request = std::move(m_queue.front());
            m_queue.pop_front();
            if (!request.query) {
                continue;
            }
            request.iterator = m_index.IteratorForQuery(*request.query);
            for (int i = 0; i < request.drawnCount; ++i) {
                request.iterator->Advance();
            }
            void* item = request.iterator->Current();
            while (!IsAbortRequested() && item != nullptr) {
                Draw(item);
                if (!IsAbortRequested()) {
                    item = request.iterator->Advance();
                    ++request.drawnCount;
                }
            }
            if (item != nullptr) {
                std::unique_ptr<tIndexQuery> rest = request.iterator->GetQuery();
                if (!rest->Equals(*request.query)) {
                    request.drawnCount = 0;
                }
                request.query = std::move(rest);
                request.iterator.reset();
                ++request.requeueCount;
                m_queue.push_back(std::move(request));
            }
        }
    }

    /// Items drawn so far, in order.
    std::vector<int> Drawn()
    {
        const std::scoped_lock lock(m_drawnMutex);
        return m_drawn;
    }

    /// Under the list's lock, as a writer sees the queue: (first item of
    /// the walk, requeue count, drawn count) per request.
    struct Waiting
    {
        void* first;
        std::int32_t requeues;
        std::int32_t drawn;
    };
    std::vector<Waiting> Queued()
    {
        const std::scoped_lock lock(m_lock);
        std::vector<Waiting> queued;
        queued.reserve(m_queue.size());
        for (const tDrawRequest& r : m_queue) {
            queued.push_back(
                {m_index.IteratorForQuery(*r.query)->Current(), r.requeueCount, r.drawnCount});
        }
        return queued;
    }

    void RemoveItem(int k) { m_index.Remove(Item(k), Box(k, 0, k + 0.5, 1)); }

    /// Whether another thread could take the lock now.
    bool FreeForAnotherThread()
    {
        bool taken = false;
        std::thread other([&] {
            taken = m_lock.try_lock();
            if (taken) {
                m_lock.Leave();
            }
        });
        other.join();
        return taken;
    }

    bool WorkSignalled() { return m_workEvent.Wait(0) == plat::WAIT_OBJECT_0; }

    std::array<tEvent, kItems> started;
    std::array<tEvent, kItems> gates;
    tEvent looping;
    tEvent idle;

private:
    void Draw(void* item)
    {
        const auto k = static_cast<int>(static_cast<int*>(item) - m_cells.data());
        started[k].Set();
        gates[k].Wait();
        const std::scoped_lock lock(m_drawnMutex);
        m_drawn.push_back(k);
    }

    std::array<int, kItems> m_cells{};
    tSpatialIndex m_index;
    std::mutex m_drawnMutex;
    std::vector<int> m_drawn;
};

/// Waits, without a time limit, until the writer on another thread has
/// raised the abort flag on its way into the lock.
void AwaitAbort(const tDisplayListBase& list)
{
    while (!list.IsAbortRequested()) {
        std::this_thread::yield();
    }
}

TEST(DisplayListBase, StartsStoppedWithTheIndexScale)
{
    GatedList list;
    EXPECT_TRUE(list.IsStopRequested());
    EXPECT_FALSE(list.IsAbortRequested());
    EXPECT_EQ(list.GetLockDepth(), 0);
    EXPECT_FALSE(list.WorkSignalled());
    const tMatrix& world = list.GetIndexTransform().GetWorld();
    EXPECT_EQ(world.Get(0, 0), 0.001);
    EXPECT_EQ(world.Get(1, 1), 0.001);
    EXPECT_EQ(world.Get(2, 2), 1.0);

    list.Queue(0, 1);
    EXPECT_TRUE(list.WorkSignalled());
    EXPECT_FALSE(list.IsAbortRequested());
    EXPECT_EQ(list.Queued().size(), 1u);
}

TEST(DisplayListBase, NestedLockKeepsTheLockWithTheFlagClear)
{
    GatedList list;
    list.Lock();
    list.Lock();
    EXPECT_TRUE(list.IsAbortRequested());
    EXPECT_EQ(list.GetLockDepth(), 2);
    list.Unlock();
    EXPECT_FALSE(list.IsAbortRequested());
    EXPECT_EQ(list.GetLockDepth(), 1);
    EXPECT_FALSE(list.FreeForAnotherThread());
    list.Unlock();
    EXPECT_EQ(list.GetLockDepth(), 0);
    EXPECT_TRUE(list.FreeForAnotherThread());
}

TEST(DisplayListBaseThreads, WriterGetsTheLockAfterTheCurrentItem)
{
    GatedList list;
    std::thread loop([&] { list.RunLoop(); });
    list.gates[0].Set();
    list.Queue(0, 100);
    list.started[1].Wait();

    std::vector<int> drawnWhenLocked;
    std::vector<GatedList::Waiting> queuedWhenLocked;
    bool secondStarted = true;
    std::thread writer([&] {
        list.Lock();
        drawnWhenLocked = list.Drawn();
        secondStarted = list.started[2].Wait(0) == plat::WAIT_OBJECT_0;
        queuedWhenLocked = list.Queued();
        // The writer takes out an item that was drawn and one still to come:
        // the rest of the request does not shift.
        list.RemoveItem(0);
        list.RemoveItem(3);
        list.Unlock();
    });
    AwaitAbort(list);
    list.gates[1].Set();
    writer.join();

    EXPECT_EQ(drawnWhenLocked, (std::vector<int>{0, 1}));
    EXPECT_FALSE(secondStarted);
    ASSERT_EQ(queuedWhenLocked.size(), 1u);
    // The item during which the flag rose is drawn again; those before are not.
    EXPECT_EQ(queuedWhenLocked[0].first, list.Item(1));
    EXPECT_GE(queuedWhenLocked[0].requeues, 1);
    EXPECT_EQ(queuedWhenLocked[0].drawn, 0);

    for (int k = 2; k < kItems; ++k) {
        list.gates[k].Set();
    }
    list.idle.Wait();
    EXPECT_EQ(list.Drawn(), (std::vector<int>{0, 1, 1, 2, 4, 5}));
    list.StopDrawing();
    loop.join();
}

TEST(DisplayListBaseThreads, SuspendKeepsTheQueueAndResumeWakesTheLoop)
{
    GatedList list;
    // Both wait before the loop runs: a loop that took the first at once
    // would hold the lock at item 0's gate while the second waited for it.
    list.Queue(0, 2.5);  // items 0, 1, 2
    list.Queue(3, 100);  // items 3, 4, 5
    std::thread loop([&] { list.RunLoop(); });
    list.started[0].Wait();

    std::thread writer([&] { list.Suspend(true); });
    AwaitAbort(list);
    list.gates[0].Set();
    writer.join();

    // Suspended between two items: the interrupted request went to the
    // back, to go on with the item it was drawing.
    const std::vector<GatedList::Waiting> queued = list.Queued();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].first, list.Item(3));
    EXPECT_EQ(queued[1].first, list.Item(0));
    EXPECT_FALSE(list.WorkSignalled());
    EXPECT_EQ(list.Drawn(), std::vector<int>{0});

    for (int k = 1; k < kItems; ++k) {
        list.gates[k].Set();
    }
    list.Suspend(false);
    EXPECT_FALSE(list.IsAbortRequested());
    list.idle.Wait();
    EXPECT_EQ(list.Drawn(), (std::vector<int>{0, 3, 4, 5, 0, 1, 2}));
    list.StopDrawing();
    loop.join();
}

TEST(DisplayListBaseThreads, StopDrawingEndsAWaitingLoop)
{
    GatedList list;
    std::thread loop([&] { list.RunLoop(); });
    list.looping.Wait();
    list.StopDrawing();
    loop.join();
    EXPECT_TRUE(list.IsStopRequested());
    EXPECT_TRUE(list.IsAbortRequested());
    EXPECT_TRUE(list.Drawn().empty());
}

}  // namespace
