/*
 * Builds, copies and rotates device-independent images, and blits an image onto the
 * background-coloured parts of a destination. CreateDIBFromInfo makes a section first and passes
 * 1-bit images on to CopyToMonochrome unless a section is demanded. Image data is parsed by the
 * platform readers before a bitmap is made from it, and a failed read gives a null handle or
 * false.
 */
#include "graphics/paint/DibFunctions.h"

#include "graphics/paint/Bitmap.h"
#include "graphics/paint/DibRotation.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/Dib.h"

#include <cstdlib>

plat::BitmapHandle CreateDIBFromInfo(std::span<const std::uint8_t> info,
                                     std::span<const std::uint8_t> rows,
                                     bool forceSection)
{
    const std::optional<plat::BitmapInfoHeader> header = plat::ReadBitmapInfoHeader(info);
    if (!header) {
        return nullptr;
    }
    // Declared outside the block because rows becomes a view of this buffer and is still read when
    // the section is created.
    std::vector<std::uint8_t> blank;
    if (rows.empty()) {
        // A section without rows starts at 0; its size is checked before
        // anything is allocated.
        const std::int64_t height = std::abs(std::int64_t{header->height});
        // A negative height counts by its magnitude, and widening it to 64 bits before abs keeps
        // the lowest 32-bit value from overflowing. These limits also bound the size of the buffer
        // allocated next.
        if (header->width < 1 || header->width > plat::kMaxBitmapSide || height < 1
            || height > plat::kMaxBitmapSide || header->bitCount > 32) {
            return nullptr;
        }
        blank.resize(
            static_cast<std::size_t>(plat::DibRowBytes(header->width, header->bitCount) * height));
        rows = blank;
    }
    const std::optional<plat::DibView> dib = plat::ReadDib(info, rows);
    if (!dib) {
        return nullptr;
    }
    plat::BitmapHandle section = plat::CreateDIBSection(*dib);
    // Only a 1-bit image goes on to become a monochrome bitmap; other depths stay sections even
    // when forceSection is false.
    if (!section || forceSection || dib->bitsPerPixel != 1) {
        return section;
    }
    plat::BitmapHandle mono = plat::CreateMonochromeBitmap(dib->width, dib->height);
    // This also catches a monochrome bitmap that could not be created, since CopyToMonochrome
    // returns false for a null handle.
    if (!CopyToMonochrome(section, mono, dib->width, dib->height)) {
        return nullptr;
    }
    return mono;
}

bool CopyToMonochrome(const plat::BitmapHandle& source,
                      const plat::BitmapHandle& target,
                      int width,
                      int height)
{
    if (!source || !target) {
        return false;
    }
    plat::DeviceContext from;
    plat::DeviceContext to;
    from.SelectBitmap(source);
    to.SelectBitmap(target);
    return plat::BitBlt(to, 0, 0, width, height, from, 0, 0, plat::kSrcCopy);
}

bool CopyBitmapInfo(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& target)
{
    const std::optional<plat::BitmapInfoHeader> header = plat::ReadBitmapInfoHeader(source);
    if (!header) {
        return false;
    }
    // Counts the header and its table but no rows: 256 four-byte colours make 40 + 1024 = 1064
    // bytes. A source shorter than that is refused before target is touched, so target keeps its
    // old content on failure.
    const std::int64_t bytes = plat::kBitmapInfoHeaderSize + plat::DibTableBytes(*header);
    if (bytes > static_cast<std::int64_t>(source.size())) {
        return false;
    }
    target.assign(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(bytes));
    return true;
}

plat::BitmapHandle RotateBitmap(const tBitmap& bitmap, double angle, const tColor& background)
{
    if (!bitmap.GetHandle()) {
        return nullptr;
    }
    const std::vector<std::uint8_t> source = plat::GetDIBits(*bitmap.GetHandle());
    // tBitmap::RotateDIB passes false here and builds its result with CreateDIBitmap; this one
    // passes true and returns a section.
    const std::vector<std::uint8_t> rotated = RotatePackedDib(source, angle, background, true);
    const std::optional<plat::DibView> dib = plat::ReadPackedDib(rotated);
    return dib ? plat::CreateDIBSection(*dib) : nullptr;
}

bool TransparentBlitWithMask(plat::DeviceContext& destination,
                             int x,
                             int y,
                             int width,
                             int height,
                             const plat::DeviceContext& source,
                             int sourceX,
                             int sourceY,
                             int sourceWidth,
                             int sourceHeight)
{
    // Mask: 1 where the destination shows its background colour.
    plat::DeviceContext maskDC;
    const plat::BitmapHandle mask = plat::CreateMonochromeBitmap(width, height);
    // Image: the source in the destination's format, stretched to the size.
    plat::DeviceContext imageDC;
    const plat::BitmapHandle image = plat::CreateCompatibleBitmap(width, height);
    if (!mask || !image) {
        return false;
    }
    maskDC.SelectBitmap(mask);
    imageDC.SelectBitmap(image);
    // The mask has to be taken before the last blit, which alters the destination it is derived
    // from.
    plat::BitBlt(maskDC, 0, 0, width, height, destination, x, y, plat::kSrcCopy);
    imageDC.SelectPalette(destination.GetPalette(), false);
    imageDC.RealizePalette();
    // Palette and stretch mode come from the destination and must be in place before StretchBlt,
    // which scales the source by them.
    imageDC.SetStretchBltMode(destination.GetStretchBltMode());
    plat::StretchBlt(imageDC, 0, 0, width, height, source, sourceX, sourceY, sourceWidth,
                     sourceHeight, plat::kSrcCopy);
    // image ^ destination, kept only under the mask, XORed back into the
    // destination: the source where the mask is 1, the destination elsewhere.
    plat::BitBlt(imageDC, 0, 0, width, height, destination, x, y, plat::kSrcInvert);
    // Take a destination byte 0x0F and a source byte 0x35, whose XOR is 0x3A. Under the mask 0x3A
    // survives and 0x0F ^ 0x3A gives 0x35, the source; elsewhere the AND leaves 0 and the
    // destination keeps 0x0F.
    plat::BitBlt(imageDC, 0, 0, width, height, maskDC, 0, 0, plat::kSrcAnd);
    return plat::BitBlt(destination, x, y, width, height, imageDC, 0, 0, plat::kSrcInvert);
}
