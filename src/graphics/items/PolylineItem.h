#pragma once

#include "graphics/displaylist/Item.h"
#include "graphics/items/ItemGeometry.h"
#include "graphics/items/ItemStyle.h"
#include "graphics/paint/LineStyle.h"
#include "graphics/paint/PointStyle.h"

#include <memory>

/// A polyline of three-coordinate points in a line style, with a symbol at
/// every vertex. Points can be added while it is shown: only the new
/// pieces are drawn. A polyline of fewer than two points has no extents
/// and draws nothing.
class tPolylineItem : public tItem
{
public:
    /// Takes the points over (an empty vector when null).
    tPolylineItem(std::unique_ptr<tPointVector> points,
                  tLineStyleBase* lineStyle,
                  tPointStyle* vertexStyle);

    [[nodiscard]] tItem* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override;
    /// The line style's extents of the four edges of the bounds, united.
    [[nodiscard]] bool GetExtents(const tViewTransform& transform,
                                  tExtents& extents,
                                  bool world) const override;
    /// Some segment meets the rectangle.
    [[nodiscard]] bool HitTest(const tViewTransform& transform,
                               const tExtents& rect) const override;
    /// The line through all points, then the vertex symbols.
    void Draw(tPortView& view, bool erase, const tExtents& rect) override;
    /// A point's worth for each point.
    [[nodiscard]] std::size_t GetDrawWork() const override;
    void WriteFastBackdrop(tExportContext& context) override;
    [[nodiscard]] tStyle* GetLineStyle() const override { return m_lineStyle.Get(); }
    [[nodiscard]] tStyle* GetSymbolStyle() const override { return m_vertexStyle.Get(); }
    /// A copy of every point in order, kept only when all succeed.
    bool TransformPoints(const std::function<bool(tPoint3&)>& callback) override;

    /// Appends the points and draws only them, with the line from the last
    /// old point, into the item's ports at once on the calling thread:
    /// nothing is queued.
    virtual void AddPoints(const tPointVector& points);
    virtual void AddPoint(const tPoint3& point);
    /// Takes the new points over.
    void SetPoints(std::unique_ptr<tPointVector> points);

    [[nodiscard]] const tPointVector& GetPoints() const { return *m_points; }
    /// The box of the points; empty for fewer than two.
    [[nodiscard]] const tExtents& GetBounds() const { return m_bounds; }
    [[nodiscard]] tLineStyleBase* GetLineStyleBase() const { return m_lineStyle.Get(); }
    [[nodiscard]] tPointStyle* GetVertexStyle() const { return m_vertexStyle.Get(); }

private:
    /// Draws points [first, end) and the line into them from point
    /// first − 1 when there is one, into the ports of the item's mask.
    void DrawAdded(std::size_t first);

    tExtents m_bounds{1};
    std::unique_ptr<tPointVector> m_points;
    tItemStyle<tLineStyleBase> m_lineStyle;
    tItemStyle<tPointStyle> m_vertexStyle;
};
