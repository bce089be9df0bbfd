#pragma once

#include "graphics/items/ItemStyle.h"
#include "graphics/items/PointItems.h"
#include "mapview/artists/FeatureLineStyle.h"

/// A point symbol with a precision circle: the circle of the point's
/// horizontal precision (a radius in display units) is drawn in the
/// precision style, whose visibility switches all circles on and off; they
/// count in hit tests and extents only while it is visible.
class tMapPointItem : public tPointItem
{
public:
    static constexpr std::uint16_t kType = 100;

    /// A NaN, infinite or negative radius is unset. Styles kept by a
    /// display list are shared, others cloned.
    tMapPointItem(double x,
                  double y,
                  double radius,
                  tPointStyle* symbolStyle,
                  tFeatureLineStyle* precisionStyle);

    /// Answers 100, 10 and 0.
    [[nodiscard]] tItem* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override { return kType; }
    /// The symbol's hit test; failing that, while the precision style is
    /// visible, whether the set radius's circle meets the rectangle.
    [[nodiscard]] bool HitTest(const tViewTransform& transform,
                               const tExtents& rect) const override;
    /// The point and, with a set radius, the point a radius along +x go
    /// through the callback; the new radius is the distance of the two.
    /// False, with nothing changed, when the point cannot be transformed.
    bool TransformPoints(const std::function<bool(tPoint3&)>& callback) override;
    /// The circle first (precision style with the erase flag as its state),
    /// then the symbol in the draw state: on printers and plotters the
    /// erase flag alone, elsewhere the item's state.
    void Draw(tPortView& view, bool erase, const tExtents& rect) override;
    [[nodiscard]] tPoint3 GetPosition() const override { return {m_x, m_y, 0.0}; }

    /// The symbol's extents; with `withCircle`, while the precision style is
    /// visible and the radius set, grown to hold the circle's square.
    [[nodiscard]] bool GetMapExtents(const tViewTransform& transform,
                                     tExtents& extents,
                                     bool withCircle) const;
    [[nodiscard]] tFeatureLineStyle* GetPrecisionStyle() const { return m_precision.Get(); }
    [[nodiscard]] double GetRadius() const { return m_radius; }
    [[nodiscard]] bool CirclesShown() const;

private:
    double m_x;
    double m_y;
    double m_radius;
    tItemStyle<tFeatureLineStyle> m_precision;
};

/// The draw state of a map item: on printers and plotters (technology 2 or
/// 0) the erase flag alone (0 or 1), elsewhere the item's state (0 to 3).
[[nodiscard]] int MapDrawState(const tItem& item, tPortView& view, bool erase);
