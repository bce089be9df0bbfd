// Draws the program's own 100 point symbols and writes them as the 4-bit
// symbol bitmap file: 260 × 280 pixels, symbol k in column (k - 1) mod 10
// and row (k - 1) div 10, its 16 × 16 cell at x = 25 × column + 5,
// y = 25 × row + 29. White is the transparent colour of every symbol.
// Runs at build time:  velmor_make_symbols <output file>
#include "platform/gdi/Dib.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <array>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 260;
constexpr int kHeight = 280;

/// The 16 colours of the file: the classic display palette, white last.
constexpr std::array<QRgb, 16> kPalette = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFF808080,
    0xFFC0C0C0, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

/// The colour of each row of ten symbols.
constexpr std::array<int, 10> kRowColours = {0, 9, 2, 12, 1, 4, 5, 6, 3, 7};

enum class Shape
{
    Disc,
    Ring,
    Square,
    Box,
    TriangleUp,
    TriangleDown,
    Diamond,
    Plus,
    Cross,
    Flag,
};

void DrawShape(QPainter& p, Shape shape, const QColor& colour)
{
    p.setPen(QPen(colour, 1));
    p.setBrush(Qt::NoBrush);
    switch (shape) {
    case Shape::Disc:
        p.setBrush(colour);
        p.drawEllipse(QRect(3, 3, 9, 9));
        break;
    case Shape::Ring:
        p.setPen(QPen(colour, 2));
        p.drawEllipse(QRect(3, 3, 9, 9));
        break;
    case Shape::Square:
        p.fillRect(QRect(3, 3, 10, 10), colour);
        break;
    case Shape::Box:
        p.drawRect(QRect(3, 3, 9, 9));
        p.drawRect(QRect(4, 4, 7, 7));
        break;
    case Shape::TriangleUp:
        p.setBrush(colour);
        p.drawPolygon(QPolygon({QPoint(8, 2), QPoint(14, 13), QPoint(2, 13)}));
        break;
    case Shape::TriangleDown:
        p.setBrush(colour);
        p.drawPolygon(QPolygon({QPoint(2, 3), QPoint(14, 3), QPoint(8, 14)}));
        break;
    case Shape::Diamond:
        p.setBrush(colour);
        p.drawPolygon(QPolygon({QPoint(8, 1), QPoint(14, 8), QPoint(8, 14), QPoint(2, 8)}));
        break;
    case Shape::Plus:
        p.fillRect(QRect(7, 2, 2, 12), colour);
        p.fillRect(QRect(2, 7, 12, 2), colour);
        break;
    case Shape::Cross:
        p.setPen(QPen(colour, 2));
        p.drawLine(3, 3, 12, 12);
        p.drawLine(12, 3, 3, 12);
        break;
    case Shape::Flag:
        p.fillRect(QRect(4, 2, 1, 12), colour);
        p.setBrush(colour);
        p.drawPolygon(QPolygon({QPoint(5, 2), QPoint(12, 5), QPoint(5, 8)}));
        break;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmor_make_symbols <output file>\n");
        return 2;
    }
    QImage drawn(kWidth, kHeight, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        QPainter p(&drawn);
        p.setRenderHint(QPainter::Antialiasing, false);
        for (int k = 0; k < 100; ++k) {
            const int column = k % 10;
            const int row = k / 10;
            p.save();
            p.translate(25 * column + 5, 25 * row + 29);
            p.setClipRect(0, 0, 16, 16);
            DrawShape(p, static_cast<Shape>(column), QColor::fromRgb(kPalette[kRowColours[row]]));
            p.restore();
        }
    }
    // Every pixel is a palette colour: the indexed image is exact.
    QList<QRgb> table(kPalette.begin(), kPalette.end());
    QImage indexed(kWidth, kHeight, QImage::Format_Indexed8);
    indexed.setColorTable(table);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const qsizetype index = table.indexOf(drawn.pixel(x, y) | 0xFF000000u);
            if (index < 0) {
                std::fprintf(stderr, "velmor_make_symbols: a colour outside the palette\n");
                return 1;
            }
            indexed.setPixel(x, y, static_cast<uint>(index));
        }
    }
    const std::vector<std::uint8_t> file =
        plat::EncodeBitmapFile(plat::GdiBitmap{indexed, 4, true});
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr || std::fwrite(file.data(), 1, file.size(), out) != file.size()
        || std::fclose(out) != 0) {
        std::fprintf(stderr, "velmor_make_symbols: %s cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
