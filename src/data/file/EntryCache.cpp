/*
 * Keeps clones of recently used entries in a list ordered by use, with a map from entry number to
 * list node. Both must change together, since each map value is an iterator into the list.
 */
#include "data/file/EntryCache.h"

tEntryCache::tEntryCache(std::int32_t capacity)
    : m_capacity(capacity)
{}

tEntryCache::~tEntryCache() = default;

void tEntryCache::Put(std::int32_t n, const tStoreEntry& entry)
{
    if (m_capacity <= 0) {
        return;
    }
    if (const auto found = m_map.find(n); found != m_map.end()) {
        // Splicing relinks the node without moving it, so the iterator in m_map stays valid.
        m_nodes.splice(m_nodes.begin(), m_nodes, found->second);
        found->second->copy = entry.Clone();
        return;
    }
    while (GetCount() >= m_capacity) {
        DropLast();
    }
    m_nodes.push_front(Node{n, entry.Clone()});
    m_map.emplace(n, m_nodes.begin());
}

std::unique_ptr<tStoreEntry> tEntryCache::Get(std::int32_t n)
{
    if (m_capacity <= 0) {
        return nullptr;
    }
    const auto found = m_map.find(n);
    if (found == m_map.end()) {
        return nullptr;
    }
    m_nodes.splice(m_nodes.begin(), m_nodes, found->second);
    return found->second->copy->Clone();
}

void tEntryCache::Clear()
{
    m_map.clear();
    m_nodes.clear();
}

std::int32_t tEntryCache::SetCapacity(std::int32_t capacity)
{
    const std::int32_t previous = m_capacity;
    m_capacity = capacity;
    // A negative capacity counts as 0 here and empties the cache.
    while (!m_nodes.empty() && GetCount() > (capacity > 0 ? capacity : 0)) {
        DropLast();
    }
    return previous;
}

void tEntryCache::DropLast()
{
    // The map entry goes first, because its key is read from the node that pop_back destroys.
    m_map.erase(m_nodes.back().n);
    m_nodes.pop_back();
}
