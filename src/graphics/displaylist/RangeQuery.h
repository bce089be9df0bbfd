#pragma once

#include "graphics/displaylist/IndexQuery.h"
#include "graphics/displaylist/ItemFilter.h"

#include <optional>

/// One entry of a range index: the x range an item was added under, and the
/// item.
struct RangeKey
{
    double minX = 0.0;
    double maxX = 0.0;
    void* item = nullptr;

    bool operator==(const RangeKey&) const = default;
};

/// A walk over a tSpatialIndex: the window low … high on x, the index's
/// widest entry when the query was made, the filter and its data, and, for
/// a walk that was interrupted, the entry to go on from. Type id 10.
///
/// A resumed walk starts at its entry, found again by its key: entries that
/// were removed or moved meanwhile do not shift it, as a count of entries
/// to skip would.
class tRangeQuery : public tIndexQuery
{
public:
    tRangeQuery(double low,
                double high,
                double width,
                tItemFilter filter,
                void* data,
                std::optional<RangeKey> start = std::nullopt)
        : m_low(low)
        , m_high(high)
        , m_width(width)
        , m_filter(filter)
        , m_data(data)
        , m_start(start)
    {}

    [[nodiscard]] const tIndexQuery* QueryType(int id) const override;
    /// Same kind, filter, data, window, width and start entry.
    [[nodiscard]] bool Equals(const tIndexQuery& other) const override;

    [[nodiscard]] double GetLow() const { return m_low; }
    [[nodiscard]] double GetHigh() const { return m_high; }
    [[nodiscard]] double GetWidth() const { return m_width; }
    [[nodiscard]] tItemFilter GetFilter() const { return m_filter; }
    [[nodiscard]] void* GetData() const { return m_data; }
    [[nodiscard]] const std::optional<RangeKey>& GetStart() const { return m_start; }

private:
    double m_low;
    double m_high;
    double m_width;
    tItemFilter m_filter;
    void* m_data;
    std::optional<RangeKey> m_start;
};
