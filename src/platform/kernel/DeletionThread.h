#pragma once

#include <memory>
#include <utility>

namespace plat {

/// Something handed to the deletion thread: deleting it frees what it
/// holds.
class tDisposal
{
public:
    tDisposal() = default;
    virtual ~tDisposal() = default;
    tDisposal(const tDisposal&) = delete;
    tDisposal& operator=(const tDisposal&) = delete;
};

/// Hands the disposal to the program's deletion thread, which deletes what
/// it is handed one at a time, in the order handed. A structure of hundreds
/// of thousands of heap blocks (a large file's time line bars and items)
/// takes tens of milliseconds to free: handed over, it no longer holds up
/// the user-interface thread. What is handed must be deletable on any
/// thread: its destruction frees its own memory and touches nothing that
/// another thread uses (no windows, notifiers or objects that outlive it).
/// The thread starts with the first hand-over and, when the program exits,
/// deletes everything still waiting before it ends. Where it cannot run,
/// the disposal is deleted at once on the caller's thread.
void DeleteOnDeletionThread(std::unique_ptr<tDisposal> disposal);

/// Hands the value over as DeleteOnDeletionThread does: it is moved into a
/// disposal of its own.
template <class T>
void DeleteLater(T value)
{
    class tHeld final : public tDisposal
    {
    public:
        explicit tHeld(T&& held)
            : m_held(std::move(held))
        {}

    private:
        T m_held;
    };
    DeleteOnDeletionThread(std::make_unique<tHeld>(std::move(value)));
}

/// Waits until everything handed over so far has been deleted: for callers
/// that count the heap, and tests.
void WaitForDeletions();

}  // namespace plat
