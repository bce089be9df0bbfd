#pragma once

#include "platform/kernel/Unset.h"

#include <QPointF>

/// An axis-aligned rectangle in world coordinates with an empty state: the
/// bounds and dirty areas of items, layers, display lists and redraw
/// requests. A plain value, copied everywhere.
///
/// The setters store corners as given; the tests that read corners
/// (intersection, containment, union) expect x1 <= x2 and y1 <= y2, which
/// Normalize(0) establishes.
class tExtents
{
public:
    /// 1 makes the empty extents (1e308 in all four coordinates, flag set);
    /// any other value the zero rectangle.
    explicit tExtents(int empty = 0);

    /// Stores the corners unchanged and clears the empty flag.
    void Set(double left, double bottom, double right, double top);
    void SetCorners(const QPointF& first, const QPointF& second);

    [[nodiscard]] bool IsEmpty() const { return empty; }
    /// The empty state again.
    void SetEmpty();

    /// Orders the corners: mode 0 x1 <= x2, y1 <= y2; 1 x1 >= x2, y1 <= y2;
    /// 2 both descending; 3 x1 <= x2, y1 >= y2; any other mode as 2. No-op
    /// when empty.
    void Normalize(int mode);
    /// Grows every side by d (shrinks for negative d). No-op when empty.
    void Inflate(double d);
    /// Grows each side by (f − 1)·size/2 at both ends. No-op when empty.
    void ScaleAboutCentre(double f);
    /// Widens to hold the point; empty extents become that point.
    void IncludePoint(double x, double y);
    /// Union; an empty operand changes nothing, an empty target takes it.
    void IncludeExtents(const tExtents& other);

    /// False when either is empty; shared edges and corners count.
    [[nodiscard]] bool Intersects(const tExtents& other) const;
    /// False when empty; the border counts as inside.
    [[nodiscard]] bool ContainsPoint(double x, double y) const;
    /// The middle of the corners; no empty check.
    [[nodiscard]] QPointF Centre() const;

    bool operator==(const tExtents&) const = default;

    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    bool empty = false;
};
