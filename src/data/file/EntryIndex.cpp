/*
 * Stores records in pages that are allocated as entries arrive and never moved, so a reference
 * from At holds until Clear. Append fills the last leaf page, and three fill counts tell it when
 * to start a new one.
 */
#include "data/file/EntryIndex.h"

#include <cassert>

tEntryIndex::tEntryIndex() = default;

tEntryIndex::~tEntryIndex() = default;

bool tEntryIndex::Append(const tEntryIndexRecord& record)
{
    // An empty index has its leaf and record counts at kPageSize, so the first Append skips this
    // branch and allocates both pages.
    if (m_recordCount < kPageSize) {
        (*(*m_top[static_cast<std::size_t>(m_middleCount - 1)])[static_cast<std::size_t>(
            m_leafCount - 1)])[static_cast<std::size_t>(m_recordCount)] = record;
        ++m_recordCount;
        ++m_count;
        return true;
    }
    if (m_leafCount >= kPageSize) {
        if (m_middleCount >= kPageSize) {
            return false;
        }
        m_top[static_cast<std::size_t>(m_middleCount)] = std::make_unique<MiddlePage>();
        ++m_middleCount;
        m_leafCount = 0;
    }
    auto leaf = std::make_unique<LeafPage>();
    (*leaf)[0] = record;
    (*m_top[static_cast<std::size_t>(m_middleCount - 1)])[static_cast<std::size_t>(m_leafCount)] =
        std::move(leaf);
    ++m_leafCount;
    m_recordCount = 1;
    ++m_count;
    return true;
}

tEntryIndexRecord& tEntryIndex::At(std::int32_t n)
{
    assert(n >= 0 && n < m_count);
    // Seven bits of n select the slot at each level: entry 20000 lies in middle page 1, leaf page
    // 28, record 32.
    const auto top = static_cast<std::size_t>((n >> 14) & (kPageSize - 1));
    const auto middle = static_cast<std::size_t>((n >> 7) & (kPageSize - 1));
    const auto leaf = static_cast<std::size_t>(n & (kPageSize - 1));
    return (*(*m_top[top])[middle])[leaf];
}

const tEntryIndexRecord& tEntryIndex::At(std::int32_t n) const
{
    return const_cast<tEntryIndex*>(this)->At(n);
}

void tEntryIndex::Clear()
{
    for (std::int32_t i = 0; i < m_middleCount; ++i) {
        m_top[static_cast<std::size_t>(i)].reset();
    }
    m_middleCount = 0;
    // Full counts, not 0, make the next Append allocate new pages.
    m_leafCount = kPageSize;
    m_recordCount = kPageSize;
    m_count = 0;
}

std::int32_t tEntryIndex::GetLeafPageCount() const
{
    return m_middleCount == 0 ? 0 : (m_middleCount - 1) * kPageSize + m_leafCount;
}
