/*
 * Draws through borrowed contexts: SetDCs stores them, AttachDC makes the memory context current
 * under the port's clip region, and DetachDC lifts that clipping and lets the context go. BlitToDC
 * reads the memory context directly, so it needs SetDCs but no AttachDC.
 */
#include "graphics/paint/BitmapPort.h"

#include "graphics/paint/PortLock.h"
#include "platform/gdi/Blit.h"

tPort* tBitmapPort::QueryType(std::uint16_t type)
{
    return type == kType ? this : tPort::QueryType(type);
}

bool tBitmapPort::SetDCs(plat::DeviceContext* memory, plat::DeviceContext* attribute)
{
    m_memory = memory;
    m_attribute = attribute;
    return memory != nullptr;
}

plat::RECT tBitmapPort::GetClientRect() const
{
    const plat::DeviceContext* dc = m_attribute != nullptr ? m_attribute : m_memory;
    if (dc == nullptr) {
        return {};
    }
    const int technology = dc->GetDeviceCaps(plat::kCapTechnology);
    if (technology != plat::kDtPlotter && technology != plat::kDtRasPrinter) {
        return {0, 0, dc->GetBitmap()->Width(), dc->GetBitmap()->Height()};
    }
    return {0, 0, dc->GetDeviceCaps(plat::kCapHorzRes), dc->GetDeviceCaps(plat::kCapVertRes)};
}

void tBitmapPort::AttachDC()
{
    if (m_memory == nullptr) {
        return;
    }
    SetDC(m_memory);
    m_memory->SelectClipRegion(GetClipRegion());
}

void tBitmapPort::DetachDC()
{
    // Clipping is lifted while the context is still set; after SetDC(nullptr) the port could no
    // longer reach it, and the borrowed context would keep this port's clip region.
    if (GetHDC() != nullptr) {
        GetHDC()->SelectClipRegion(std::nullopt);
    }
    SetDC(nullptr);
}

bool tBitmapPort::BlitToDC(plat::DeviceContext& destination,
                           const plat::RECT& sourceRect,
                           const plat::RECT& destinationRect,
                           std::uint32_t rop)
{
    const std::scoped_lock lock(GetPortLock());
    if (m_memory == nullptr) {
        return false;
    }
    // Only the corner of sourceRect counts: the size comes from destinationRect, so nothing is
    // scaled. Left 10 and right 30 copy 20 columns.
    return plat::BitBlt(destination, destinationRect.left, destinationRect.top,
                        destinationRect.right - destinationRect.left,
                        destinationRect.bottom - destinationRect.top, *m_memory, sourceRect.left,
                        sourceRect.top, rop);
}
