#pragma once

/// A description of an index walk that can be kept and walked again later:
/// a draw request holds one while it waits in its display list's queue.
/// Owned by whoever made or took it; deleted through this base.
class tIndexQuery
{
public:
    /// The type id of the range queries.
    static constexpr int kRangeQueryType = 10;

    tIndexQuery() = default;
    virtual ~tIndexQuery() = default;
    tIndexQuery(const tIndexQuery&) = delete;
    tIndexQuery& operator=(const tIndexQuery&) = delete;

    /// This object when `id` is 0 or the query's type id, else null.
    [[nodiscard]] virtual const tIndexQuery* QueryType(int id) const = 0;
    /// The other query describes the same walk.
    [[nodiscard]] virtual bool Equals(const tIndexQuery& other) const = 0;
};
