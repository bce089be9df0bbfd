#pragma once

#include "graphics/geometry/Extents.h"

#include <QString>

#include <atomic>
#include <cstdint>

class tDisplayList;
class tPortView;

/// A named group of a display list's items, with the ports its items show
/// in (bit i: the port of slot i), its own extents and a value of the
/// caller's. The display list deletes its layers in RemoveAllLayers.
///
/// The port mask is read by the drawing thread while the user-interface
/// thread may change it, so it is atomic; changing it draws nothing by
/// itself. The extents are kept under the list's lock.
class tLayer
{
public:
    /// Visible in all 16 ports, empty extents, user value 0.
    explicit tLayer(QString name);
    tLayer(const tLayer&) = delete;
    tLayer& operator=(const tLayer&) = delete;

    [[nodiscard]] QString GetName() const { return m_name; }
    [[nodiscard]] std::uint16_t GetPortMask() const { return m_portMask.load(); }
    /// Sets (on) or clears the bits of the mask.
    void SetVisibility(bool on, std::uint16_t mask);
    /// The bit of the port in the layer's display list, or all 16 bits
    /// without a port.
    void SetVisibleInPort(bool on, const tPortView* port);
    [[nodiscard]] bool IsVisibleInPort(const tPortView* port) const;
    void SetDisplayList(tDisplayList* list) { m_displayList = list; }
    [[nodiscard]] tDisplayList* GetDisplayList() const { return m_displayList; }

    [[nodiscard]] tExtents GetExtents() const { return m_extents; }
    /// Widened by the extents, or replaced by them while the layer's are
    /// reset (x1 and y2 both 0).
    void IncludeExtents(const tExtents& extents);
    /// All four coordinates 0, not empty.
    void ResetExtents();
    /// Whether the extents count: set, with x1 or y2 not 0.
    [[nodiscard]] bool HasExtents() const;

    void SetUserValue(std::int32_t value) { m_userValue = value; }
    [[nodiscard]] std::int32_t GetUserValue() const { return m_userValue; }

private:
    QString m_name;
    tDisplayList* m_displayList = nullptr;  // not owned
    std::atomic<std::uint16_t> m_portMask{0xFFFF};
    tExtents m_extents;
    std::int32_t m_userValue = 0;
};
