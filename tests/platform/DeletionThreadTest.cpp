/*
 * Checks that values handed to DeleteLater are destroyed on a thread other than the caller's and
 * in the order they were handed over, for a moved object as well as a unique_ptr.
 */
#include "platform/kernel/DeletionThread.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

/// Where, and in which order, the values handed over were deleted.
struct Deletions
{
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
};

class Recorded
{
public:
    Recorded(Deletions& deletions, int number)
        : m_deletions(&deletions)
        , m_number(number)
    {}
    Recorded(Recorded&& other) noexcept
        : m_deletions(std::exchange(other.m_deletions, nullptr))
        , m_number(other.m_number)
    {}
    Recorded& operator=(Recorded&&) = delete;
    Recorded(const Recorded&) = delete;
    Recorded& operator=(const Recorded&) = delete;
    ~Recorded()
    {
        // A moved-from object holds null and records nothing, so each number is recorded once, by
        // its last holder.
        if (m_deletions != nullptr) {
            const std::scoped_lock lock(m_deletions->mutex);
            m_deletions->order.push_back(m_number);
            m_deletions->threads.push_back(std::this_thread::get_id());
        }
    }

private:
    Deletions* m_deletions;
    int m_number;
};

TEST(DeletionThreads, WhatIsHandedOverIsDeletedOnAnotherThreadInOrder)
{
    Deletions deletions;
    for (int number = 0; number < 5; ++number) {
        plat::DeleteLater(Recorded(deletions, number));
    }
    plat::DeleteLater(std::make_unique<Recorded>(deletions, 5));
    // Needed before the lists are read and before `deletions` goes out of scope, since pending
    // destructors still write to it.
    plat::WaitForDeletions();
    const std::scoped_lock lock(deletions.mutex);
    EXPECT_EQ(deletions.order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    for (const std::thread::id thread : deletions.threads) {
        EXPECT_NE(thread, std::this_thread::get_id());
    }
}

}  // namespace
