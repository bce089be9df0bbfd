#include "graphics/paint/RefHandle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

/// Counts its own deletions.
struct Counted
{
    explicit Counted(std::atomic<int>& deletions)
        : deleted(deletions)
    {}
    virtual ~Counted() { ++deleted; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    std::atomic<int>& deleted;
};

TEST(RefHandle, CountsHandlesAndDeletesOnce)
{
    std::atomic<int> deleted{0};
    {
        tRefHandle<Counted> first(new Counted(deleted));
        EXPECT_EQ(first.GetCount(), 1);
        tRefHandle<Counted> second = first;
        EXPECT_EQ(second.GetCount(), 2);
        EXPECT_EQ(second.Get(), first.Get());
        tRefHandle<Counted> moved = std::move(second);
        EXPECT_FALSE(second);  // NOLINT(bugprone-use-after-move): a moved handle is empty
        EXPECT_EQ(moved.GetCount(), 2);
        first.Release();
        EXPECT_FALSE(first);
        EXPECT_EQ(deleted, 0);
        moved = tRefHandle<Counted>();
        EXPECT_EQ(deleted, 1);
    }
    EXPECT_EQ(deleted, 1);

    const tRefHandle<Counted> empty(nullptr);
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_EQ(empty.Get(), nullptr);
}

/// Holds handles of its own, which it lets go when it is deleted: a port
/// view releasing its port and viewport.
struct Holder
{
    tRefHandle<Counted> first;
    tRefHandle<Counted> second;
};

TEST(RefHandle, SelfAssignmentNullPayloadAndPayloadsThatReleaseHandles)
{
    std::atomic<int> deleted{0};
    tRefHandle<Counted> handle(new Counted(deleted));
    const tRefHandle<Counted>& same = handle;
    handle = same;  // the count rises before the old reference goes
    EXPECT_EQ(handle.GetCount(), 1);
    EXPECT_EQ(deleted, 0);

    // An empty handle copied stays empty; dropping it does nothing.
    const tRefHandle<Counted> empty;
    tRefHandle<Counted> copy = empty;  // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_FALSE(copy);
    copy.Release();

    // The last drop deletes the payload without the block's lock held, so
    // the payload's destructor may drop handles of its own, even to the
    // same object kind.
    {
        tRefHandle<Holder> holder(new Holder{handle, tRefHandle<Counted>(new Counted(deleted))});
        EXPECT_EQ(handle.GetCount(), 2);
        tRefHandle<Holder> other = holder;
        holder.Release();
        EXPECT_EQ(deleted, 0);
    }
    EXPECT_EQ(deleted, 1);  // the holder's own counted object
    EXPECT_EQ(handle.GetCount(), 1);
    handle.Release();
    EXPECT_EQ(deleted, 2);
}

TEST(RefHandleThreads, SharedByEightThreads)
{
    std::atomic<int> deleted{0};
    {
        const tRefHandle<Counted> shared(new Counted(deleted));
        std::vector<std::thread> threads;
        threads.reserve(8);
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&shared] {
                for (int i = 0; i < 2000; ++i) {
                    tRefHandle<Counted> copy = shared;
                    tRefHandle<Counted> again = copy;
                    copy.Release();
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(shared.GetCount(), 1);
        EXPECT_EQ(deleted, 0);
    }
    EXPECT_EQ(deleted, 1);

    // The last of eight handles dropped on eight threads deletes the object.
    tRefHandle<Counted> origin(new Counted(deleted));
    std::vector<tRefHandle<Counted>> handles(8, origin);
    origin.Release();
    std::vector<std::thread> threads;
    threads.reserve(handles.size());
    for (tRefHandle<Counted>& handle : handles) {
        threads.emplace_back([&handle] { handle.Release(); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(deleted, 2);
}

}  // namespace
