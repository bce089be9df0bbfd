/*
 * Keeps a bounding box that grows as points and other boxes are merged in, with a flag for holding
 * nothing yet. The first merge into an empty box replaces the placeholder coordinates, later ones
 * only move sides outwards. Merges and tests take x1, y1 as the lower corner, so corners stored in
 * another order need Normalize(0) first.
 */
#include "graphics/geometry/Extents.h"

#include <algorithm>
#include <utility>

tExtents::tExtents(int emptyState)
{
    if (emptyState == 1) {
        SetEmpty();
    }
}

void tExtents::SetEmpty()
{
    // The defaulted comparison reads the coordinates too, so one fixed value makes two emptied
    // extents equal.
    x1 = kUnset;
    y1 = kUnset;
    x2 = kUnset;
    y2 = kUnset;
    empty = true;
}

void tExtents::Set(double left, double bottom, double right, double top)
{
    x1 = left;
    y1 = bottom;
    x2 = right;
    y2 = top;
    empty = false;
}

void tExtents::SetCorners(const QPointF& first, const QPointF& second)
{
    Set(first.x(), first.y(), second.x(), second.y());
}

void tExtents::Normalize(int mode)
{
    if (empty) {
        return;
    }
    const bool xAscending = mode == 0 || mode == 3;
    const bool yAscending = mode == 0 || mode == 1;
    if ((xAscending && x1 > x2) || (!xAscending && x1 < x2)) {
        std::swap(x1, x2);
    }
    if ((yAscending && y1 > y2) || (!yAscending && y1 < y2)) {
        std::swap(y1, y2);
    }
}

void tExtents::Inflate(double d)
{
    if (empty) {
        return;
    }
    // A negative d beyond half the size crosses the corners: x 0 … 4 with d = −3 becomes x1 = 3,
    // x2 = 1.
    x1 -= d;
    y1 -= d;
    x2 += d;
    y2 += d;
}

void tExtents::ScaleAboutCentre(double f)
{
    if (empty) {
        return;
    }
    // f is the factor for the whole size: f = 3 takes x 0 … 2 to −2 … 4, still centred on 1.
    const double dx = (f - 1.0) * (x2 - x1) / 2.0;
    const double dy = (f - 1.0) * (y2 - y1) / 2.0;
    x1 -= dx;
    x2 += dx;
    y1 -= dy;
    y2 += dy;
}

void tExtents::IncludePoint(double x, double y)
{
    if (empty) {
        Set(x, y, x, y);
        return;
    }
    // On ties the stored value stays.
    if (x < x1) {
        x1 = x;
    }
    if (x > x2) {
        x2 = x;
    }
    if (y < y1) {
        y1 = y;
    }
    if (y > y2) {
        y2 = y;
    }
}

void tExtents::IncludeExtents(const tExtents& other)
{
    if (other.empty) {
        return;
    }
    if (empty) {
        *this = other;
        return;
    }
    if (other.x1 < x1) {
        x1 = other.x1;
    }
    if (other.x2 > x2) {
        x2 = other.x2;
    }
    if (other.y1 < y1) {
        y1 = other.y1;
    }
    if (other.y2 > y2) {
        y2 = other.y2;
    }
}

bool tExtents::Intersects(const tExtents& other) const
{
    if (empty || other.empty) {
        return false;
    }
    return !(std::max(x1, other.x1) > std::min(x2, other.x2)
             || std::max(y1, other.y1) > std::min(y2, other.y2));
}

bool tExtents::ContainsPoint(double x, double y) const
{
    return !empty && x1 <= x && x <= x2 && y1 <= y && y <= y2;
}

QPointF tExtents::Centre() const
{
    return {(x1 + x2) / 2.0, (y1 + y2) / 2.0};
}
