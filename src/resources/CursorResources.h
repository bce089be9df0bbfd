#pragma once

#include <QImage>
#include <QPoint>

#include <optional>

/// A cursor of the program's own resources: its picture (32 × 32, with
/// transparency) and its hot spot.
struct tCursorResource
{
    QImage image;
    QPoint hotSpot;
};

/// The cursor of that resource number: 131 zoom in, 132 zoom out, 133 pan,
/// 164 measure, 173 delete in a rectangle; none for any other number.
/// User-interface thread.
[[nodiscard]] std::optional<tCursorResource> FindCursorResource(int number);
