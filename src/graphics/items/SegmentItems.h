#pragma once

#include "graphics/displaylist/Item.h"
#include "graphics/items/ItemStyle.h"
#include "graphics/paint/LineStyle.h"

#include <QPointF>

/// A straight segment between two points of the plane.
class tLineSegmentItem : public tItem
{
public:
    tLineSegmentItem(const QPointF& start, const QPointF& end, tLineStyleBase* style);

    [[nodiscard]] tItem* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override;
    /// The line style's extents of the segment.
    [[nodiscard]] bool GetExtents(const tViewTransform& transform,
                                  tExtents& extents,
                                  bool world) const override;
    [[nodiscard]] bool HitTest(const tViewTransform& transform,
                               const tExtents& rect) const override;
    void Draw(tPortView& view, bool erase, const tExtents& rect) override;
    void WriteFastBackdrop(tExportContext& context) override;
    [[nodiscard]] tStyle* GetLineStyle() const override { return m_style.Get(); }
    /// The start, then the end; a refused point stops the rest, and an
    /// accepted start keeps its new place.
    bool TransformPoints(const std::function<bool(tPoint3&)>& callback) override;

    [[nodiscard]] QPointF GetStart() const { return m_start; }
    [[nodiscard]] QPointF GetEnd() const { return m_end; }
    [[nodiscard]] tLineStyleBase* GetLineStyleBase() const { return m_style.Get(); }

private:
    QPointF m_start;
    QPointF m_end;
    tItemStyle<tLineStyleBase> m_style;
};

/// The three points of an arc as an importer reads them.
struct tArcPoints
{
    QPointF start;
    QPointF end;
    QPointF centre;
};

/// A circular arc round a centre that runs from its start point, with the
/// start's distance as radius, clockwise or counter-clockwise until the
/// direction of its end point.
class tArcItem : public tItem
{
public:
    tArcItem(const QPointF& start,
             const QPointF& end,
             const QPointF& centre,
             bool clockwise,
             tLineStyleBase* style);
    /// Without points all three are unset and the arc has no geometry.
    tArcItem(const tArcPoints* points, bool clockwise, tLineStyleBase* style);

    [[nodiscard]] tItem* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override;
    [[nodiscard]] bool GetExtents(const tViewTransform& transform,
                                  tExtents& extents,
                                  bool world) const override;
    /// The extents meet the rectangle and so does the arc.
    [[nodiscard]] bool HitTest(const tViewTransform& transform,
                               const tExtents& rect) const override;
    void Draw(tPortView& view, bool erase, const tExtents& rect) override;
    void WriteFastBackdrop(tExportContext& context) override;
    [[nodiscard]] tStyle* GetLineStyle() const override { return m_style.Get(); }
    /// Start, end, centre, stopping at the first refusal; the geometry is
    /// computed again either way.
    bool TransformPoints(const std::function<bool(tPoint3&)>& callback) override;

    [[nodiscard]] QPointF GetStart() const { return m_start; }
    [[nodiscard]] QPointF GetEnd() const { return m_end; }
    [[nodiscard]] QPointF GetCentre() const { return m_centre; }
    [[nodiscard]] bool IsClockwise() const { return m_clockwise != 0; }
    [[nodiscard]] double GetRadius() const { return m_radius; }
    [[nodiscard]] double GetStartAngle() const { return m_startAngle; }
    [[nodiscard]] double GetEndAngle() const { return m_endAngle; }
    [[nodiscard]] const tExtents& GetCachedExtents() const { return m_extents; }
    [[nodiscard]] tLineStyleBase* GetLineStyleBase() const { return m_style.Get(); }

private:
    void ComputeGeometry();

    QPointF m_start;
    QPointF m_end;
    QPointF m_centre;
    std::uint8_t m_clockwise;
    double m_radius;
    double m_startAngle;
    double m_endAngle;
    tItemStyle<tLineStyleBase> m_style;
    tExtents m_extents{1};
};
