#pragma once

#include "graphics/items/ItemStyle.h"
#include "graphics/items/PolylineItem.h"
#include "mapview/artists/FeatureLineStyle.h"

#include <cstdint>
#include <memory>
#include <vector>

/// A polyline of positions: each point is (x, y, radius), the radius in z
/// (kUnset when the position has none), with a precision circle at every
/// point that has one, a marker at every vertex, and a larger marker for
/// the vertices that come from averaged positions (one flag per point).
class tMapPolylineItem : public tPolylineItem
{
public:
    static constexpr std::uint16_t kType = 101;

    /// Takes both vectors over; radii that are NaN, infinite or negative
    /// become unset, and missing flags are 0. Styles kept by a display list
    /// are shared, others cloned.
    tMapPolylineItem(std::unique_ptr<tPointVector> points,
                     std::unique_ptr<std::vector<std::uint8_t>> flags,
                     tFeatureLineStyle* lineStyle,
                     tPointStyle* vertexStyle,
                     tFeatureLineStyle* precisionStyle,
                     tPointStyle* averagedStyle);

    /// Answers 101, 31 and 0.
    [[nodiscard]] tItem* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override { return kType; }
    /// Some segment meets the rectangle; failing that, while the precision
    /// style is visible, some point's circle does.
    [[nodiscard]] bool HitTest(const tViewTransform& transform,
                               const tExtents& rect) const override;
    /// Each point, and with a radius the point a radius along +x, through
    /// the callback; the new radius is the distance of the two. False, with
    /// nothing changed, when a point cannot be transformed.
    bool TransformPoints(const std::function<bool(tPoint3&)>& callback) override;
    /// The circles of the points whose circle meets the rectangle
    /// (precision style, the erase flag as its state), the line through all
    /// points, then the markers of the points inside the rectangle (edges
    /// count), each in the averaged or the vertex style by its flag.
    void Draw(tPortView& view, bool erase, const tExtents& rect) override;

    /// Appends the points (their flags through AppendFlags). With a port
    /// view the new segments and markers are drawn into the item's ports at
    /// once and the new circles into that port, under the locks of every
    /// artist of the port's view when it has one: the caller holds no
    /// display-list lock.
    void AddPoints(const tPointVector& points, tPortView* port);
    void AddPoint(const tPoint3& point, tPortView* port);
    /// Appends flags under the list's lock: the drawing thread reads them.
    void AppendFlags(const std::vector<std::uint8_t>& flags);
    /// Takes new points and their flags over together (missing flags are
    /// 0; radii checked as the constructor does); the item is redrawn.
    void SetPointsAndFlags(std::unique_ptr<tPointVector> points,
                           std::unique_ptr<std::vector<std::uint8_t>> flags);

    /// The line's extents; with `withCircles`, while the precision style is
    /// visible, grown by the largest radius.
    [[nodiscard]] bool GetMapExtents(const tViewTransform& transform,
                                     tExtents& extents,
                                     bool withCircles) const;
    [[nodiscard]] tFeatureLineStyle* GetPrecisionStyle() const { return m_precision.Get(); }
    [[nodiscard]] tPointStyle* GetAveragedStyle() const { return m_averaged.Get(); }
    [[nodiscard]] const std::vector<std::uint8_t>& GetFlags() const { return *m_flags; }
    /// The largest set radius; 0 when none is set.
    [[nodiscard]] double GetMaxRadius() const { return m_maxRadius; }
    [[nodiscard]] bool CirclesShown() const;

private:
    using tPolylineItem::AddPoint;
    using tPolylineItem::AddPoints;

    void DrawCircles(tPortView& view, const tPointVector& points, std::size_t first, int state);
    void RecomputeMaxRadius();

    std::unique_ptr<std::vector<std::uint8_t>> m_flags;
    double m_maxRadius = 0.0;
    tItemStyle<tFeatureLineStyle> m_precision;
    tItemStyle<tPointStyle> m_averaged;
};

/// Radii that are NaN, infinite or negative become unset.
void CheckRadii(tPointVector& points);
