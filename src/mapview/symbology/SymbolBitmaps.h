#pragma once

#include "graphics/paint/Bitmap.h"

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

/// The 100 symbols of point features and waypoints, 16 × 16 pixels each, cut
/// from the grid of one 4-bit bitmap file in the configuration folder. Read
/// once on the user-interface thread; afterwards the bitmaps never change and
/// drawing threads read them freely.
///
/// Symbol k (1 to 100) lies in column (k − 1) mod 10 and row (k − 1) div 10
/// of the grid; its cell starts at x = 25 × column + 5, y = 25 × row + 29 of
/// the image (top row 0). Cell pixels outside the image are white.
class tSymbolBitmaps
{
public:
    static constexpr int kSymbolCount = 100;
    static constexpr int kSymbolSize = 16;

    /// Reads the file of the setting "Bitmap symbols file" in the
    /// configuration folder (its name matched without regard to case). When
    /// no symbol was read, message 5976 with the path says so.
    tSymbolBitmaps();
    /// The same for the file at `path`.
    explicit tSymbolBitmaps(const QString& path);
    ~tSymbolBitmaps();

    tSymbolBitmaps(const tSymbolBitmaps&) = delete;
    tSymbolBitmaps& operator=(const tSymbolBitmaps&) = delete;

    /// Symbol 1 to GetCount(); null outside that range.
    [[nodiscard]] const tBitmap* GetBitmap(int symbol) const;
    /// 100 when the file was read, 0 otherwise.
    [[nodiscard]] int GetCount() const { return m_count; }

    /// The image of a symbol file's bytes, or nothing. The file is read as
    /// its headers say: an information header of 40 bytes or more (biSize),
    /// a colour table of biClrUsed entries (16 when 0) after it, the rows at
    /// the file header's offset, bottom row first. Anything but 4 bits, one
    /// plane, uncompressed rows and a positive height and width is refused,
    /// as are headers, tables and rows that do not lie inside the bytes.
    [[nodiscard]] static std::optional<QImage> DecodeFile(std::span<const std::uint8_t> bytes);

    /// The cell of symbol k (1 to 100) in the grid.
    [[nodiscard]] static QPoint CellOrigin(int symbol);

private:
    void Read(const QString& path);

    int m_count = 0;
    std::array<std::unique_ptr<tBitmap>, kSymbolCount> m_bitmaps;
};
