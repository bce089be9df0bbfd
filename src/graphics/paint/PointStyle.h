#pragma once

#include "core/values/Point3.h"
#include "graphics/geometry/Extents.h"
#include "graphics/geometry/ViewTransform.h"
#include "graphics/paint/Style.h"

#include <QPoint>

#include <cstdint>

class tPortView;

/// The base of the point symbol styles: point items ask it for the world
/// extents the symbol covers at a point and have it draw the symbol there,
/// into the port view its drawing pass began with. A style that is not
/// visible draws nothing.
class tPointStyle : public tStyle
{
public:
    [[nodiscard]] tStyle* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override { return kPointStyleBase; }

    /// The world extents of the symbol at the point under the transform.
    /// `symbolExtents` is the point items' choice between the symbol's
    /// device rectangle (false) and a size taken from the transform's
    /// pixel (true); styles that have no bitmap ignore it.
    [[nodiscard]] virtual tExtents Extents(const tViewTransform& transform,
                                           double x,
                                           double y,
                                           double z,
                                           bool symbolExtents) const = 0;
    /// Keeps the view (not owned) and the mode for the pass: 0 normal, 1
    /// erase, 2 highlight, 3 erase a highlight. Modes 1 and 3 set the port's
    /// pen to its background colour, mode 2 to the highlight colour.
    virtual void BeginDraw(tPortView* view, int drawMode);
    virtual void Draw(double x, double y, double z) = 0;
    /// Whether drawing at the point in the view and mode would change no
    /// pixel of the view's port, known without preparing a drawing: a
    /// drawing pass passes such a symbol over. Never here.
    [[nodiscard]] virtual bool RepeatsLastDrawing(const tPortView& /*view*/,
                                                  int /*drawMode*/,
                                                  double /*x*/,
                                                  double /*y*/,
                                                  double /*z*/) const
    {
        return false;
    }
    /// The pixel that places a drawing at the point in the view, for
    /// styles whose drawing in a view is the same wherever that pixel is
    /// the same: where RepeatsLastDrawing holds at one point, it holds at
    /// every point of the same pixel, and at no other. False where the
    /// drawing is not placed by a pixel, or the point has none.
    [[nodiscard]] virtual bool PlacingPixel(const tPortView& /*view*/,
                                            double /*x*/,
                                            double /*y*/,
                                            double /*z*/,
                                            QPoint& /*pixel*/) const
    {
        return false;
    }

    /// A point item's drawing: the symbol at the point in the view and
    /// mode, begun and ended as a pass of its own, unless it would repeat
    /// the port's last drawing or its extents (not `symbolExtents`) miss
    /// `rect`.
    virtual void DrawInRect(tPortView& view, int drawMode, const tPoint3& at, const tExtents& rect);

    [[nodiscard]] tPortView* GetPortView() const { return m_portView; }
    [[nodiscard]] int GetDrawMode() const { return m_drawMode; }

    /// The zero-size extents at the point: the answer of symbols that cover
    /// no area of their own.
    [[nodiscard]] static tExtents PointExtents(double x, double y);

protected:
    tPointStyle() = default;
    tPointStyle(const tPointStyle&) = default;
    tPointStyle& operator=(const tPointStyle&) = default;

    /// Bits of the attributes set on this style rather than taken from the
    /// parent; each derived class numbers its own.
    std::uint8_t m_setFlags = 0;

private:
    tPortView* m_portView = nullptr;  // not owned
    int m_drawMode = 0;
};
