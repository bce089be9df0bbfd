/*
 * Lends a bitmap to the port's drawing through a memory device context that exists only from
 * AttachDC to DetachDC.
 */
#include "mapview/MemoryPort.h"

#include "graphics/paint/Bitmap.h"

tMemoryPort::tMemoryPort(tBitmap& bitmap)
    : m_bitmap(bitmap)
{}

tMemoryPort::~tMemoryPort()
{
    if (IsDrawing()) {
        EndPortDraw();
    }
}

plat::RECT tMemoryPort::GetClientRect() const
{
    return {0, 0, m_bitmap.GetWidth(), m_bitmap.GetHeight()};
}

void tMemoryPort::AttachDC()
{
    if (!m_bitmap.GetHandle()) {
        return;
    }
    m_context.emplace();
    (void)m_context->SelectBitmap(m_bitmap.GetHandle());
    m_context->SelectClipRegion(GetClipRegion());
    SetDC(&*m_context);
}

void tMemoryPort::DetachDC()
{
    // Cleared first, so the port never holds a pointer to a destroyed context.
    SetDC(nullptr);
    m_context.reset();
}
