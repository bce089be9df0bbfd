#pragma once

#include "core/values/Point3.h"
#include "graphics/displaylist/Item.h"
#include "graphics/items/ItemStyle.h"
#include "graphics/paint/LineStyle.h"

/// The outline of a circle in a line style.
class tCircleItem : public tItem
{
public:
    tCircleItem(double x, double y, double z, double radius, tLineStyleBase* style);

    [[nodiscard]] tItem* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override;
    /// The square round the centre, whatever the transform.
    [[nodiscard]] bool GetExtents(const tViewTransform& transform,
                                  tExtents& extents,
                                  bool world) const override;
    /// The square meets the rectangle and so does the outline.
    [[nodiscard]] bool HitTest(const tViewTransform& transform,
                               const tExtents& rect) const override;
    /// Two half arcs from the rightmost point, counter-clockwise.
    void Draw(tPortView& view, bool erase, const tExtents& rect) override;
    void WriteFastBackdrop(tExportContext& context) override;
    [[nodiscard]] tStyle* GetLineStyle() const override { return m_style.Get(); }
    /// The centre, then the rightmost point; the radius becomes the
    /// distance between the new two when both succeed.
    bool TransformPoints(const std::function<bool(tPoint3&)>& callback) override;

    [[nodiscard]] const tPoint3& GetCentre() const { return m_centre; }
    [[nodiscard]] double GetRadius() const { return m_radius; }
    [[nodiscard]] tLineStyleBase* GetLineStyleBase() const { return m_style.Get(); }

private:
    tPoint3 m_centre;
    double m_radius;
    tItemStyle<tLineStyleBase> m_style;
};
