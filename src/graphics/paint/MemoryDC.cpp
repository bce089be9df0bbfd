/*
 * Copies pixels by GDI blits between the memory context of one bitmap source, that of another
 * tMemoryDC and the target context. Memory contexts exist only between Open and Close, so each
 * copy first checks the ones it uses and answers false before touching a pixel; otherwise it
 * passes on the blit's own answer.
 */
#include "graphics/paint/MemoryDC.h"

#include "platform/gdi/Blit.h"

bool tMemoryDC::BlitTo(tMemoryDC& other, std::uint32_t rop)
{
    if (!m_memoryDC || !other.m_memoryDC) {
        return false;
    }
    return plat::BitBlt(*other.m_memoryDC, 0, 0, m_source.GetWidth(), m_source.GetHeight(),
                        *m_memoryDC, 0, 0, rop);
}

bool tMemoryDC::StretchTo(int x1, int y1, int x2, int y2, tMemoryDC& other, std::uint32_t rop)
{
    if (!m_memoryDC || !other.m_memoryDC) {
        return false;
    }
    // The stretch mode belongs to the receiving context, so it is set there, and it stays set
    // afterwards.
    other.m_memoryDC->SetStretchBltMode(plat::kColorOnColor);
    return plat::StretchBlt(*other.m_memoryDC, 0, 0, other.m_source.GetWidth(),
                            other.m_source.GetHeight(), *m_memoryDC, x1, y1, x2 - x1, y2 - y1, rop);
}

bool tMemoryDC::CopyFromTarget(int x, int y, std::uint32_t rop)
{
    if (!m_memoryDC) {
        return false;
    }
    return plat::BitBlt(*m_memoryDC, 0, 0, m_source.GetWidth(), m_source.GetHeight(), m_target, x,
                        y, rop);
}

bool tMemoryDC::BlitToTarget(int x1, int y1, int x2, int y2, std::uint32_t rop)
{
    if (!m_memoryDC) {
        return false;
    }
    // The edges become a size: x1 = 10 and x2 = 30 copy 20 columns, 10 to 29.
    return plat::BitBlt(m_target, x1, y1, x2 - x1, y2 - y1, *m_memoryDC, 0, 0, rop);
}

bool tMemoryDC::DrawToTarget(const QRect& source, const QRect& destination, std::uint32_t rop)
{
    if (!m_memoryDC) {
        return false;
    }
    // Equality covers position as well as size, so equal-sized rectangles at different places take
    // the stretch below.
    if (source == destination) {
        return plat::BitBlt(m_target, destination.x(), destination.y(), destination.width(),
                            destination.height(), *m_memoryDC, source.x(), source.y(), rop);
    }
    m_target.SetStretchBltMode(plat::kColorOnColor);
    return plat::StretchBlt(m_target, destination.x(), destination.y(), destination.width(),
                            destination.height(), *m_memoryDC, source.x(), source.y(),
                            source.width(), source.height(), rop);
}
