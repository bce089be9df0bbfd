/*
 * Remembers a rectangle per port as three integer corners and rebuilds the turned rectangle from
 * them on request. Set, Get and Remove share the linear search in Find, and Set overwrites the
 * entry it finds, so a port never has two.
 */
#include "graphics/geometry/RectCache.h"

#include <QPointF>

bool tRectCache::Set(int portId, std::span<const plat::POINT> corners)
{
    if (corners.size() < 4 || portId < 0 || portId > kMaxPortId) {
        return false;
    }
    // The fourth corner is not kept, since three fix a rectangle.
    const Entry entry{{corners[0], corners[1], corners[2]}, portId};
    const auto [found, index] = Find(portId);
    if (found) {
        m_entries[index] = entry;
    } else {
        m_entries.push_back(entry);
    }
    return true;
}

bool tRectCache::Get(int portId, tRotatedRect& rect) const
{
    const auto [found, index] = Find(portId);
    if (!found) {
        return false;
    }
    const auto point = [](const plat::POINT& p) {
        return QPointF(p.x, p.y);
    };
    const Entry& entry = m_entries[index];
    rect = tRotatedRect::FromThreePoints(point(entry.corners[0]), point(entry.corners[1]),
                                         point(entry.corners[2]));
    return true;
}

bool tRectCache::Remove(int portId)
{
    const auto [found, index] = Find(portId);
    if (!found) {
        return false;
    }
    // Erasing shifts the later entries down, so an index from Find holds only until the list
    // changes.
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

std::pair<bool, std::size_t> tRectCache::Find(int portId) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].portId == portId) {
            return {true, i};
        }
    }
    return {false, m_entries.size()};
}
