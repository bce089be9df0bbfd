#pragma once

#include "core/values/Point3.h"
#include "graphics/paint/Color.h"
#include "graphics/paint/RefHandle.h"
#include "graphics/paint/Style.h"
#include "platform/gdi/Rect.h"

#include <QPointF>

#include <vector>

class tPort;
class tPortView;

/// The base of the fill styles: the port view a drawing pass fills into and
/// the draw state it was begun with (0 normal, 1 erase, 2 selected, 3 erase a
/// selected item). Both stay stored after the pass ends.
class tFillStyle : public tStyle
{
public:
    [[nodiscard]] tStyle* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override { return kFillStyleBase; }

    /// Stores the port view (not owned) and the draw state and sets the
    /// prepared flag; sets nothing in the port.
    virtual void BeginDraw(tPortView* portView, int drawState);

    [[nodiscard]] tPortView* GetPortView() const { return m_portView; }
    [[nodiscard]] int GetDrawState() const { return m_drawState; }

    /// Fills the polygon of world points through the view's full product,
    /// clipped to just beyond the port's client area. Nothing when hidden.
    virtual void FillPolygon(const std::vector<QPointF>& points) = 0;
    /// The same for 3-D points; x and y of the mapped points are used.
    virtual void FillPolygon3D(const std::vector<tPoint3>& points) = 0;

protected:
    tFillStyle() = default;
    tFillStyle(const tFillStyle&) = default;
    tFillStyle& operator=(const tFillStyle&) = default;

    /// The port of the pass when the style is visible and has one; null
    /// otherwise. Borrowed: the pass's view holds it while the pass runs.
    [[nodiscard]] tPort* DrawingPort() const;
    /// The mapped points as 32-bit device points (saturated), clipped to the
    /// square from −10 to 10 beyond the larger side of the port's client
    /// rectangle. The points are the thread's, until its next call: the
    /// fills of a pass share one allocation.
    [[nodiscard]] const std::vector<plat::POINT>& DevicePolygon(const std::vector<QPointF>& points,
                                                                const tPort& port) const;
    [[nodiscard]] const std::vector<plat::POINT>& DevicePolygon(const std::vector<tPoint3>& points,
                                                                const tPort& port) const;
    /// The port's background colour to erase (draw states 1 and 3), else
    /// the style's colour.
    [[nodiscard]] tColor ColourFor(const tPort& port, const tColor& own) const;

private:
    tPortView* m_portView = nullptr;
    int m_drawState = 0;
};
