#pragma once

#include <mutex>
#include <utility>

/// A counted handle to a shared object: ports, viewports and other objects
/// that pass between threads and owners. The count changes under a lock of
/// the shared block, so handles to one object may be copied and dropped on
/// any threads at once; the object is deleted exactly once, by the drop that
/// takes the count from 1 to 0. The object itself is not guarded.
template <class T>
class tRefHandle
{
public:
    /// The empty handle.
    tRefHandle() = default;

    /// Takes ownership of the object in a new block with count 1; null gives
    /// the empty handle.
    explicit tRefHandle(T* object)
        : m_block(object != nullptr ? new Block{object} : nullptr)
    {}

    tRefHandle(const tRefHandle& other)
        : m_block(other.m_block)
    {
        if (m_block != nullptr) {
            const std::scoped_lock lock(m_block->mutex);
            // The analyzer cannot see that the other handle keeps the count
            // at 1 or more while it is copied.
            ++m_block->count;  // NOLINT(clang-analyzer-cplusplus.NewDelete)
        }
    }

    tRefHandle(tRefHandle&& other) noexcept
        : m_block(std::exchange(other.m_block, nullptr))
    {}

    tRefHandle& operator=(tRefHandle other) noexcept
    {
        std::swap(m_block, other.m_block);
        return *this;
    }

    ~tRefHandle() { Release(); }

    /// The shared object; null for the empty handle.
    [[nodiscard]] T* Get() const { return m_block != nullptr ? m_block->object : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return m_block != nullptr; }

    /// Handles to the object, this one included; 0 for the empty handle.
    [[nodiscard]] int GetCount() const
    {
        if (m_block == nullptr) {
            return 0;
        }
        const std::scoped_lock lock(m_block->mutex);
        // As in the copy: the analyzer cannot see that this handle keeps the
        // count at 1 or more, so that a release elsewhere never freed it.
        return m_block->count;  // NOLINT(clang-analyzer-cplusplus.NewDelete)
    }

    /// Drops this handle's count; it is empty afterwards.
    void Release()
    {
        Block* block = std::exchange(m_block, nullptr);
        if (block == nullptr) {
            return;
        }
        int before = 0;
        {
            const std::scoped_lock lock(block->mutex);
            before = block->count--;
        }
        if (before == 1) {
            delete block->object;
            delete block;
        }
    }

private:
    struct Block
    {
        explicit Block(T* o)
            : object(o)
        {}
        T* object;
        int count = 1;
        std::mutex mutex;  // guards count
    };

    Block* m_block = nullptr;
};
