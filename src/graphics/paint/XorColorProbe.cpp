#include "graphics/paint/XorColorProbe.h"

CXorColorProbe::CXorColorProbe(int backgroundCode)
    : m_bitmap(plat::CreateCompatibleBitmap(1, 1))
    , m_backgroundCode(backgroundCode)
{}

tColor CXorColorProbe::GetXorResult(const tColor& colour)
{
    plat::BitmapHandle previous = m_dc.SelectBitmap(m_bitmap);
    // The background is written with the copy pen: with the exclusive-or pen
    // left from an earlier call it would mix with the earlier answer.
    m_dc.SetROP2(plat::kR2CopyPen);
    m_dc.SetPixel(0, 0, tColor::FromSysColor(m_backgroundCode).ToColorRef());
    m_dc.SetROP2(plat::kR2XorPen);
    m_dc.SetPixel(0, 0, colour.ToColorRef());
    const plat::ColorRef result = m_dc.GetPixel(0, 0);
    m_dc.SelectBitmap(std::move(previous));
    return tColor::FromColorRef(result);
}
