#pragma once

#include "core/values/Point3.h"
#include "graphics/displaylist/Item.h"
#include "graphics/items/ItemStyle.h"
#include "graphics/paint/PointStyle.h"

/// An item drawn as a point symbol at one position: its point symbol style
/// gives the extents of the symbol there and draws it.
class tPointItem : public tItem
{
public:
    [[nodiscard]] tItem* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override;
    /// The symbol's extents at the position through the transform; `world`
    /// chooses the symbol's size from the transform's pixel. None without a
    /// style.
    [[nodiscard]] bool GetExtents(const tViewTransform& transform,
                                  tExtents& extents,
                                  bool world) const override;
    /// The symbol's extents (not `world`) meet the rectangle.
    [[nodiscard]] bool HitTest(const tViewTransform& transform,
                               const tExtents& rect) const override;
    /// The symbol at the position, when the item meets the rectangle in the
    /// view. The style tests its extents itself: a derived item whose hit
    /// test differs draws for itself.
    void Draw(tPortView& view, bool erase, const tExtents& rect) override;
    [[nodiscard]] tStyle* GetSymbolStyle() const override { return m_style.Get(); }
    void WriteFastBackdrop(tExportContext& context) override;

    [[nodiscard]] virtual tPoint3 GetPosition() const = 0;
    [[nodiscard]] tPointStyle* GetPointStyle() const { return m_style.Get(); }

protected:
    /// The style is shared when a display list keeps it, else cloned.
    explicit tPointItem(tPointStyle* style);

private:
    tItemStyle<tPointStyle> m_style;
};

/// A point symbol at a position of three coordinates.
class tMarkerItem : public tPointItem
{
public:
    tMarkerItem(double x, double y, double z, tPointStyle* style);

    [[nodiscard]] tItem* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override;
    [[nodiscard]] tPoint3 GetPosition() const override { return m_position; }
    /// The callback changes a copy of the position, which is kept when it
    /// succeeds.
    bool TransformPoints(const std::function<bool(tPoint3&)>& callback) override;

private:
    tPoint3 m_position;
};

/// A point symbol at a point of the plane (z 0).
class tSymbolItem : public tPointItem
{
public:
    tSymbolItem(double x, double y, tPointStyle* style);

    [[nodiscard]] tItem* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override;
    [[nodiscard]] tPoint3 GetPosition() const override { return {m_x, m_y, 0.0}; }
    bool TransformPoints(const std::function<bool(tPoint3&)>& callback) override;
    /// The style and position while the item is not selected (a selected
    /// symbol draws in another colour); no look when selected or without
    /// a style.
    [[nodiscard]] tRepeatPlace GetRepeatPlace() const override;

private:
    double m_x;
    double m_y;
};
