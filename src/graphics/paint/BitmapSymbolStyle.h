#pragma once

#include "graphics/paint/Color.h"
#include "graphics/paint/PointStyle.h"

#include <QPoint>

class tBitmap;
class tPort;

/// A bitmap symbol: the bitmap placed with its hot spot (the offset) on the
/// point, its pixels of the key colour left transparent. The bitmap, offset
/// and key colour are taken from the parent when not set here. Selected
/// symbols get a frame; erasing fills the symbol's box with the port's
/// background colour.
class tBitmapSymbolStyle : public tPointStyle
{
public:
    tBitmapSymbolStyle() = default;

    [[nodiscard]] tStyle* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override { return kBitmapSymbolStyle; }
    [[nodiscard]] std::unique_ptr<tStyle> Clone() const override;

    /// Without `symbolExtents`: the device rectangle of the bitmap at the
    /// point mapped back to world coordinates. With it: the bitmap's pixels
    /// laid out from the point at the world size of one device pixel.
    [[nodiscard]] tExtents Extents(const tViewTransform& transform,
                                   double x,
                                   double y,
                                   double z,
                                   bool symbolExtents) const override;
    /// The keyed bitmap at the point's pixel; mode 2 frames it in the
    /// highlight colour, mode 3 in the background colour, and modes 1 and 3
    /// then fill its box with the background colour.
    void Draw(double x, double y, double z) override;
    /// In mode 0, when the port knows the keyed blit Draw would make as a
    /// repeat of its last one.
    [[nodiscard]] bool RepeatsLastDrawing(const tPortView& view,
                                          int drawMode,
                                          double x,
                                          double y,
                                          double z) const override;
    /// In mode 0 the look, point and pixel are found once for the repeat
    /// check, the extents and the drawing.
    void DrawInRect(tPortView& view,
                    int drawMode,
                    const tPoint3& at,
                    const tExtents& rect) override;
    /// The point's device pixel, which the bitmap's hot spot covers.
    [[nodiscard]] bool PlacingPixel(const tPortView& view,
                                    double x,
                                    double y,
                                    double z,
                                    QPoint& pixel) const override;

    /// Not owned; it outlives the style. Takes its width and height.
    void SetBitmap(const tBitmap* bitmap);
    [[nodiscard]] const tBitmap* GetBitmap() const;
    [[nodiscard]] int GetBitmapWidth() const;
    [[nodiscard]] int GetBitmapHeight() const;
    /// The pixel of the bitmap placed on the point.
    void SetOffset(int x, int y);
    [[nodiscard]] QPoint GetOffset() const;
    /// The key colour, drawn transparent; black when none sets it.
    void SetColor(const tColor& colour);
    [[nodiscard]] tColor GetColor() const;

protected:
    /// For derived styles: the bitmap goes behind the earlier drawing, only
    /// into pixels of the port's background colour.
    void SetBehind(bool behind);

private:
    static constexpr std::uint8_t kBitmapSet = 1;
    static constexpr std::uint8_t kOffsetSet = 2;
    static constexpr std::uint8_t kColorSet = 4;
    static constexpr std::uint8_t kBehind = 8;

    [[nodiscard]] const tBitmapSymbolStyle* Setter(std::uint8_t bit) const;

    /// The bitmap, its size, offset and key colour as the getters find
    /// them, each looked up once.
    struct tLook
    {
        const tBitmap* bitmap = nullptr;
        int width = 0;
        int height = 0;
        QPoint offset;
        tColor colour;
    };
    [[nodiscard]] tLook Look() const;
    /// The world extents of the look's device box at the device point.
    [[nodiscard]] static tExtents BoxExtents(const tLook& look,
                                             const QPointF& device,
                                             const tMatrix& inverse);
    /// The point's pixel from its device point, as PlacingPixel finds it.
    [[nodiscard]] static bool DevicePixel(const QPointF& device, QPoint& pixel);
    /// The keyed blit of the look at the pixel.
    void Blit(tPort& port, const tLook& look, const QPoint& pixel) const;
    /// Whether the keyed blit of the look at the pixel repeats the port's
    /// last one.
    [[nodiscard]] bool RepeatsBlit(const tPort& port, const tLook& look, const QPoint& pixel) const;
    /// The keyed blit's rectangles for the look at the pixel.
    struct tPlace
    {
        int left;
        int top;
        int width;
        int height;
    };
    [[nodiscard]] static tPlace PlaceAt(const tLook& look, const QPoint& pixel);

    const tBitmap* m_bitmap = nullptr;  // not owned
    QPoint m_offset;
    tColor m_colour;
    int m_width = 0;
    int m_height = 0;
};
