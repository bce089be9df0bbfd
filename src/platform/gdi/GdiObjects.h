#pragma once

#include "platform/gdi/ColorRef.h"
#include "platform/gdi/GdiBitmap.h"

#include <cstdint>
#include <memory>

namespace plat {

/// Pen styles by the old system's numbers.
enum PenStyle : int
{
    kPsSolid = 0,
    kPsDash = 1,
    kPsDot = 2,
    kPsDashDot = 3,
    kPsDashDotDot = 4,
    kPsNull = 5,
};

/// Hatch styles by the old system's numbers.
enum HatchStyle : int
{
    kHsHorizontal = 0,
    kHsVertical = 1,
    kHsFDiagonal = 2,
    kHsBDiagonal = 3,
    kHsCross = 4,
    kHsDiagCross = 5,
};

/// A pen: style, width in device pixels (0 and 1 both draw one pixel wide),
/// colour.
struct Pen
{
    int style = kPsSolid;
    int width = 0;
    ColorRef colour = 0;
};

/// A brush: solid in a colour, a hatch in a colour, a pattern of a bitmap, or
/// none.
struct Brush
{
    enum class Kind
    {
        Solid,
        Hatch,
        Pattern,
        Null,
    };
    Kind kind = Kind::Solid;
    ColorRef colour = 0;
    int hatch = kHsHorizontal;
    BitmapHandle pattern;
};

using PenHandle = std::shared_ptr<const Pen>;
using BrushHandle = std::shared_ptr<const Brush>;

/// A widest pen: a pen width from a file never asks for more than the
/// diagonal of the largest bitmap, so that no stroke takes forever.
inline constexpr int kMaxPenWidth = 46340;

/// Each Create call makes one object and counts it (see CreatedObjectCount).
[[nodiscard]] PenHandle CreatePen(int style, int width, ColorRef colour);
[[nodiscard]] BrushHandle CreateSolidBrush(ColorRef colour);
[[nodiscard]] BrushHandle CreateHatchBrush(int hatch, ColorRef colour);
/// Null for a null bitmap.
[[nodiscard]] BrushHandle CreatePatternBrush(BitmapHandle pattern);

/// Pens and brushes made so far by this process: lets tests check that a
/// caller makes no object where none is needed. Any thread.
[[nodiscard]] std::uint64_t CreatedObjectCount();

/// The stock objects a new context has selected: a black one-pixel pen and a
/// white brush. Not counted.
[[nodiscard]] const PenHandle& StockBlackPen();
[[nodiscard]] const BrushHandle& StockWhiteBrush();

}  // namespace plat
