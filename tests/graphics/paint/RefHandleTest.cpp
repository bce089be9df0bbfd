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
