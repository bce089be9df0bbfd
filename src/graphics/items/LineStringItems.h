#pragma once

#include "graphics/displaylist/Item.h"
#include "graphics/items/ItemGeometry.h"
#include "graphics/items/ItemStyle.h"
#include "graphics/paint/FillStyle.h"
#include "graphics/paint/LineStyle.h"
#include "graphics/paint/PointStyle.h"

#include <memory>

/// The points of a line string or polygon with their extents, kept equal to
/// the points' box. Fewer than two points have no extents.
class tPointListItem : public tItem
{
public:
    /// Takes the new points over, between the change notifications.
    void SetPoints(std::unique_ptr<tPoint2Vector> points);
    /// Every point in turn on a copy; the copy is kept only when all were
    /// accepted.
    bool TransformPoints(const std::function<bool(tPoint3&)>& callback) override;

    [[nodiscard]] const tPoint2Vector& GetPoints() const { return *m_points; }
    [[nodiscard]] const tExtents& GetBounds() const { return m_extents; }

protected:
    /// Takes the points over (an empty list when null).
    explicit tPointListItem(std::unique_ptr<tPoint2Vector> points);

    /// Whether there are points to draw and the item meets the rectangle in
    /// the view.
    [[nodiscard]] bool IsDrawn(const tPortView& view, const tExtents& rect) const;
    /// The point symbol at every point, for the item's draw state.
    void DrawSymbols(tPointStyle* style, tPortView& view, int state) const;

private:
    tExtents m_extents{1};
    std::unique_ptr<tPoint2Vector> m_points;
};

/// An open line through points in a line style.
class tLineStringItem : public tPointListItem
{
public:
    tLineStringItem(std::unique_ptr<tPoint2Vector> points, tLineStyleBase* lineStyle);

    [[nodiscard]] tItem* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override;
    /// The line style's extents of the four edges of the box, united.
    [[nodiscard]] bool GetExtents(const tViewTransform& transform,
                                  tExtents& extents,
                                  bool world) const override;
    /// Some segment meets the rectangle.
    [[nodiscard]] bool HitTest(const tViewTransform& transform,
                               const tExtents& rect) const override;
    void Draw(tPortView& view, bool erase, const tExtents& rect) override;
    void WriteFastBackdrop(tExportContext& context) override;
    [[nodiscard]] tStyle* GetLineStyle() const override { return m_lineStyle.Get(); }
    [[nodiscard]] tLineStyleBase* GetLineStyleBase() const { return m_lineStyle.Get(); }

private:
    tItemStyle<tLineStyleBase> m_lineStyle;
};

/// A line string with a point symbol at every vertex.
class tMarkedLineStringItem : public tLineStringItem
{
public:
    tMarkedLineStringItem(std::unique_ptr<tPoint2Vector> points,
                          tLineStyleBase* lineStyle,
                          tPointStyle* symbolStyle);

    [[nodiscard]] tItem* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override;
    /// The line, then a symbol at every point.
    void Draw(tPortView& view, bool erase, const tExtents& rect) override;
    void WriteFastBackdrop(tExportContext& context) override;
    [[nodiscard]] tStyle* GetSymbolStyle() const override { return m_symbolStyle.Get(); }

private:
    tItemStyle<tPointStyle> m_symbolStyle;
};

/// A closed polygon filled in a fill style and outlined in a line style.
class tFilledPolylineItem : public tPointListItem
{
public:
    tFilledPolylineItem(std::unique_ptr<tPoint2Vector> points,
                        tLineStyleBase* lineStyle,
                        tFillStyle* fillStyle);

    [[nodiscard]] tItem* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override;
    [[nodiscard]] bool GetExtents(const tViewTransform& transform,
                                  tExtents& extents,
                                  bool world) const override;
    /// The extents meet the rectangle and so does the polygon.
    [[nodiscard]] bool HitTest(const tViewTransform& transform,
                               const tExtents& rect) const override;
    /// The fill, then the closed outline point by point.
    void Draw(tPortView& view, bool erase, const tExtents& rect) override;
    void WriteFastBackdrop(tExportContext& context) override;
    [[nodiscard]] tStyle* GetLineStyle() const override { return m_lineStyle.Get(); }
    [[nodiscard]] tStyle* GetFillStyle() const override { return m_fillStyle.Get(); }

protected:
    [[nodiscard]] tLineStyleBase* LineStyle() const { return m_lineStyle.Get(); }
    [[nodiscard]] tFillStyle* FillStyle() const { return m_fillStyle.Get(); }
    /// The fill of the polygon for the draw state.
    void DrawFill(tPortView& view, int state) const;

private:
    tItemStyle<tLineStyleBase> m_lineStyle;
    tItemStyle<tFillStyle> m_fillStyle;
};

/// A filled polygon with a point symbol at every vertex.
class tAreaItem : public tFilledPolylineItem
{
public:
    tAreaItem(std::unique_ptr<tPoint2Vector> points,
              tLineStyleBase* lineStyle,
              tFillStyle* fillStyle,
              tPointStyle* symbolStyle);

    [[nodiscard]] tItem* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override;
    /// The fill, the line through the points and the closing segment, then
    /// the symbols.
    void Draw(tPortView& view, bool erase, const tExtents& rect) override;
    void WriteFastBackdrop(tExportContext& context) override;
    [[nodiscard]] tStyle* GetSymbolStyle() const override { return m_symbolStyle.Get(); }

private:
    tItemStyle<tPointStyle> m_symbolStyle;
};
