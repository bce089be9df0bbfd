#pragma once

#include <QImage>
#include <QRect>

#include <cstddef>
#include <cstring>

namespace plat {

/// Copies the rectangle of `source` into the same place of `target`, row by
/// row into the target's own memory (no detach, no painter). The images
/// have one format, and the rectangle lies within both.
inline void CopyImageRows(QImage& target, const QImage& source, const QRect& rect)
{
    const auto bytes = static_cast<std::size_t>(source.depth() / 8);
    const auto offset = static_cast<std::size_t>(rect.left()) * bytes;
    const auto length = static_cast<std::size_t>(rect.width()) * bytes;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        std::memcpy(target.scanLine(y) + offset, source.constScanLine(y) + offset, length);
    }
}

}  // namespace plat
