/*
 * Recognises range queries by type id and compares them value by value.
 */
#include "graphics/displaylist/RangeQuery.h"

const tIndexQuery* tRangeQuery::QueryType(int id) const
{
    return id == 0 || id == kRangeQueryType ? this : nullptr;
}

bool tRangeQuery::Equals(const tIndexQuery& other) const
{
    if (other.QueryType(kRangeQueryType) == nullptr) {
        return false;
    }
    // tSortedRangeQuery answers to the same type id, so the cast decides whether it is this class.
    const auto* range = dynamic_cast<const tRangeQuery*>(&other);
    return range != nullptr && range->m_filter == m_filter && range->m_data == m_data
           && range->m_low == m_low && range->m_high == m_high && range->m_width == m_width
           && range->m_start == m_start;
}
