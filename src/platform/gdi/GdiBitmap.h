#pragma once

#include <QImage>

#include <memory>

namespace plat {

/// A bitmap object of the device-context layer: a QImage plus the depth the
/// old system would report for it. Shared by handle; a memory device context
/// selects a handle and draws into its image.
///
/// Kinds and their images:
/// - compatible with the screen (a true-colour display): Format_RGB32, 32 bits;
/// - monochrome device bitmap: Format_Mono (index 0 black, 1 white), 1 bit;
/// - DIB section of 1, 4, 8, 16, 24 or 32 bits: Format_Mono with the section's
///   two colours, Format_Indexed8 (also for 4 bits, tagged 4, with 16
///   colours), Format_RGB555 or Format_RGB16 (5-6-5 masks), Format_BGR888,
///   Format_RGB32. The rows of these formats have the byte layout of the
///   section's rows, top row first.
struct GdiBitmap
{
    QImage image;
    int bitsPerPixel = 0;
    bool section = false;

    /// A device bitmap of the old system's monochrome kind: drawing between
    /// it and colour images follows the background and text colour rules.
    [[nodiscard]] bool IsMonochromeDevice() const { return bitsPerPixel == 1 && !section; }
    [[nodiscard]] int Width() const { return image.width(); }

    /// Stores an RGB32 drawing of the image in the image's own format
    /// (indexed and monochrome ones by their nearest colours): drawing code
    /// draws the other formats as RGB32 and puts the result back with this.
    void StoreRgb32(const QImage& drawn);
    [[nodiscard]] int Height() const { return image.height(); }
};

using BitmapHandle = std::shared_ptr<GdiBitmap>;

/// Largest side of any bitmap the layer makes.
inline constexpr int kMaxBitmapSide = 32767;

/// A bitmap of the screen's format, black; null when a side is not in
/// 1..kMaxBitmapSide or the memory is not there.
[[nodiscard]] BitmapHandle CreateCompatibleBitmap(int width, int height);
/// A monochrome device bitmap, all 0 (black); null as above.
[[nodiscard]] BitmapHandle CreateMonochromeBitmap(int width, int height);

}  // namespace plat
