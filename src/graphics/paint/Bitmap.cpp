#include "graphics/paint/Bitmap.h"

#include "graphics/paint/DibRotation.h"
#include "platform/gdi/Dib.h"

tBitmap::tBitmap(const tBitmap& other)
    : tBitmapSource()
{
    if (other.m_bitmap) {
        Attach(std::make_shared<plat::GdiBitmap>(*other.m_bitmap));
        // The image is shared until written; detach it now, so that the copy
        // never changes with the original.
        m_bitmap->image.detach();
    }
}

bool tBitmap::Attach(plat::BitmapHandle bitmap)
{
    if (!bitmap) {
        return false;
    }
    m_bitmap = std::move(bitmap);
    return UpdateSize();
}

bool tBitmap::UpdateSize()
{
    if (!m_bitmap) {
        return false;
    }
    m_width = m_bitmap->Width();
    m_height = m_bitmap->Height();
    return true;
}

bool tBitmap::CreateMonochrome(int width, int height)
{
    return Attach(plat::CreateMonochromeBitmap(width, height));
}

bool tBitmap::CreateCompatible(int width, int height, const plat::DeviceContext& /*dc*/)
{
    // Every context of this layer draws in the true-colour format.
    return Attach(plat::CreateCompatibleBitmap(width, height));
}

bool tBitmap::DeleteObject()
{
    m_width = 0;
    m_height = 0;
    const bool had = m_bitmap != nullptr;
    m_bitmap = nullptr;
    return had;
}

std::unique_ptr<plat::DeviceContext> tBitmap::CreateMemoryDC(const plat::DeviceContext& /*dc*/)
{
    if (!m_bitmap) {
        return nullptr;
    }
    auto memoryDC = std::make_unique<plat::DeviceContext>();
    memoryDC->SelectBitmap(m_bitmap);
    return memoryDC;
}

void tBitmap::DeleteMemoryDC(std::unique_ptr<plat::DeviceContext>& memoryDC)
{
    memoryDC.reset();
}

plat::BitmapHandle tBitmap::RotateDIB(double angle, const tColor& background)
{
    const tPackedDib source = GetDIB(nullptr);
    const tPackedDib rotated = RotatePackedDib(source, angle, background, false);
    return rotated.empty() ? nullptr : CreateBitmapFromDIB(rotated);
}

plat::BitmapHandle tBitmap::CreateBitmapFromDIB(std::span<const std::uint8_t> packed)
{
    // The display is true-colour: no palette is needed to make the bitmap.
    const std::optional<plat::DibView> dib = plat::ReadPackedDib(packed);
    return dib ? plat::CreateDIBitmap(*dib) : nullptr;
}

tPackedDib tBitmap::GetDIB(const tPalette* /*palette*/)
{
    // A palette only matters on a palette display.
    return m_bitmap ? plat::GetDIBits(*m_bitmap) : tPackedDib();
}
