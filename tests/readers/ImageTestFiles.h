#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace velmor::test {

/// A bitmap file: 14-byte file header, a 40-byte info header (or `infoSize`
/// bytes of it), `table` colour entries (blue, green, red, 0 each) and the
/// rows as given. `height` negative for a top-down file.
inline QByteArray BitmapFile(std::int32_t width,
                             std::int32_t height,
                             std::uint16_t bits,
                             const std::vector<std::uint32_t>& table,
                             std::uint32_t clrUsed,
                             const QByteArray& rows,
                             std::uint32_t infoSize = 40,
                             std::uint32_t compression = 0)
{
    QByteArray out;
    const auto put = [&out](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    };
    const auto offset = static_cast<std::uint32_t>(14 + infoSize + 4 * table.size());
    out.append("BM");
    put(offset + static_cast<std::uint32_t>(rows.size()), 4);
    put(0, 4);
    put(offset, 4);
    put(infoSize, 4);
    put(static_cast<std::uint32_t>(width), 4);
    put(static_cast<std::uint32_t>(height), 4);
    put(1, 2);
    put(bits, 2);
    put(compression, 4);
    put(static_cast<std::uint32_t>(rows.size()), 4);
    put(0, 4);
    put(0, 4);
    put(clrUsed, 4);
    put(0, 4);
    while (out.size() < 14 + static_cast<qsizetype>(infoSize)) {
        out.append('\0');
    }
    out.truncate(14 + static_cast<qsizetype>(infoSize));
    for (const std::uint32_t entry : table) {
        put(entry, 4);
    }
    out.append(rows);
    return out;
}

}  // namespace velmor::test
