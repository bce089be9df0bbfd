/*
 * Keeps a layer's port mask and extents; port views are turned into mask bits by the display list,
 * so per-port visibility needs one to be set.
 */
#include "graphics/displaylist/Layer.h"

#include "graphics/displaylist/DisplayList.h"

#include <utility>

tLayer::tLayer(QString name)
    : m_name(std::move(name))
    , m_extents(1)
{}

void tLayer::SetVisibility(bool on, std::uint16_t mask)
{
    // Load and store are separate steps, so only one thread may change the mask. Clearing 0x0004
    // from 0x0005 leaves 0x0001.
    const std::uint16_t old = m_portMask.load();
    const auto changed = static_cast<std::uint16_t>(on ? (old | mask) : (old & ~mask));
    m_portMask.store(changed);
    // A changed mask draws nothing by itself: the owner queues what it needs.
}

void tLayer::SetVisibleInPort(bool on, const tPortView* port)
{
    if (port == nullptr) {
        SetVisibility(on, 0xFFFF);
        return;
    }
    int slot = 0;
    // Without a list the mask is 0, which changes nothing.
    SetVisibility(on, m_displayList != nullptr ? m_displayList->GetPortBit(port, slot) : 0);
}

bool tLayer::IsVisibleInPort(const tPortView* port) const
{
    int slot = 0;
    return m_displayList != nullptr && (GetPortMask() & m_displayList->GetPortBit(port, slot)) != 0;
}

void tLayer::IncludeExtents(const tExtents& extents)
{
    if (HasExtents()) {
        m_extents.IncludeExtents(extents);
    } else {
        m_extents = extents;
    }
}

void tLayer::ResetExtents()
{
    m_extents = tExtents();
}

bool tLayer::HasExtents() const
{
    return !m_extents.IsEmpty() && (m_extents.x1 != 0.0 || m_extents.y2 != 0.0);
}
