#pragma once

#include "data/entries/StoreEntry.h"

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

/// The most recently used entries of the working file, most recent first, as
/// the cache's own copies. With a capacity of 0 or less the cache is off:
/// Put keeps nothing and Get always misses. A hash of the entry numbers finds
/// a node without walking the list.
class tEntryCache
{
public:
    explicit tEntryCache(std::int32_t capacity = 0);
    ~tEntryCache();

    tEntryCache(const tEntryCache&) = delete;
    tEntryCache& operator=(const tEntryCache&) = delete;

    /// Keeps a clone of the entry as entry n, at the front. An entry n cached
    /// already has its copy replaced; otherwise the least recently used
    /// copies go until there is room. The caller keeps its entry.
    void Put(std::int32_t n, const tStoreEntry& entry);

    /// A new clone of the cached entry n, which moves to the front; null on a
    /// miss.
    [[nodiscard]] std::unique_ptr<tStoreEntry> Get(std::int32_t n);

    /// Drops every copy.
    void Clear();

    /// Stores the capacity, drops the least recently used copies beyond it,
    /// and answers the previous capacity.
    std::int32_t SetCapacity(std::int32_t capacity);
    [[nodiscard]] std::int32_t GetCapacity() const { return m_capacity; }

    [[nodiscard]] std::int32_t GetCount() const { return static_cast<std::int32_t>(m_map.size()); }

private:
    struct Node
    {
        std::int32_t n;
        std::unique_ptr<tStoreEntry> copy;
    };

    void DropLast();

    std::list<Node> m_nodes;  // most recent first
    std::unordered_map<std::int32_t, std::list<Node>::iterator> m_map;
    std::int32_t m_capacity = 0;
};
