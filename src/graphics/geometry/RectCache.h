#pragma once

#include "graphics/geometry/RotatedRect.h"
#include "platform/gdi/Rect.h"

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

/// Where an item was last drawn in each port of its display list: at most
/// one rotated device rectangle per port id 0 … 15, kept as three corners
/// in whole pixels. Belongs to one item and is used under its display
/// list's lock.
///
/// Corners keep their full 32 bits: a box far outside the window is given
/// back where it was, not wrapped into a small range.
class tRectCache
{
public:
    static constexpr int kMaxPortId = 15;

    /// Stores corners 0, 1 and 2 of `corners` for the port, replacing its
    /// entry or appending a new one. False, with nothing stored, for fewer
    /// than four corners or a port id outside 0 … 15.
    bool Set(int portId, std::span<const plat::POINT> corners);
    /// The rectangle through the stored corners; false when the port has no
    /// entry.
    bool Get(int portId, tRotatedRect& rect) const;
    /// Removes the port's entry, keeping the order of the others; false when
    /// it has none.
    bool Remove(int portId);
    /// (found, index) of the port's entry; not found gives the entry count.
    [[nodiscard]] std::pair<bool, std::size_t> Find(int portId) const;

    [[nodiscard]] std::size_t Count() const { return m_entries.size(); }

private:
    struct Entry
    {
        plat::POINT corners[3];
        int portId;
    };

    std::vector<Entry> m_entries;
};
