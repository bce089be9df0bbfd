#pragma once

#include "graphics/paint/LineStyle.h"

/// The map's line style: lines, precision circles, and single points as
/// dots of the line's width. On a port with a print scale the pen grows by
/// the x scale, so that lines keep their width on paper.
class tFeatureLineStyle : public tLineStyle
{
public:
    static constexpr std::uint16_t kType = 101;

    tFeatureLineStyle() = default;

    /// Answers 101, 32, 30 and 0.
    [[nodiscard]] tStyle* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override { return kType; }
    [[nodiscard]] std::unique_ptr<tStyle> Clone() const override;

    using tLineStyle::Polyline;
    /// When visible, the line through the points; when that draws nothing
    /// (one point, or a line of no length) a dot of the line's width and
    /// colour at the first point. Not visible: nothing. Always true.
    bool Polyline(const std::vector<QPointF>& points) override;
    bool Polyline(const std::vector<tPoint3>& points) override;
    /// Polyline of the points' x and y: the map items keep a radius in z.
    /// The points are gathered in a buffer of the style's, which grows and
    /// is kept, so that drawing allocates nothing once it is large enough.
    void PolylineXY(const std::vector<tPoint3>& points);
    /// The line style's pen; on a port with a print scale the pen width is
    /// the style's width times the x scale.
    void BeginDraw(tPortView* view, int drawMode) override;
    /// When visible, the circle of the world radius around the point, in
    /// the pass's pen: its pixel radius is the distance of the centre's
    /// pixel to that of the point a radius along x, rounded up. Below 2
    /// pixels a pixel with a thin pen, else a dot of the pen's width.
    /// Nothing when either pixel lies outside -32767 .. 32766.
    void DrawCircle(double x, double y, double z, double radius);

private:
    /// The dot a line that drew nothing shows at the point.
    void DotAt(double x, double y);

    std::vector<QPointF> m_scratch;  // drawing threads, under the list's lock
};
