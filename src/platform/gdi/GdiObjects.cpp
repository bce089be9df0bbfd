/*
 * Makes pens and brushes as shared, immutable objects and counts the creation calls. The Create
 * functions replace unknown styles with a default rather than fail, while stock objects are built
 * once on first use and bypass the counter.
 */
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <atomic>

namespace plat {
namespace {

// Relaxed order is enough, as the number guards no other data. It only grows; destroying an object
// does not lower it.
std::atomic<std::uint64_t> s_created{0};

void Count()
{
    s_created.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

PenHandle CreatePen(int style, int width, ColorRef colour)
{
    Count();
    const int known = style >= kPsSolid && style <= kPsNull ? style : kPsSolid;
    // A negative width becomes 0, and one above kMaxPenWidth is cut to it.
    return std::make_shared<const Pen>(Pen{known, std::clamp(width, 0, kMaxPenWidth), colour});
}

BrushHandle CreateSolidBrush(ColorRef colour)
{
    Count();
    return std::make_shared<const Brush>(Brush{Brush::Kind::Solid, colour, kHsHorizontal, {}});
}

BrushHandle CreateHatchBrush(int hatch, ColorRef colour)
{
    Count();
    const int known = hatch >= kHsHorizontal && hatch <= kHsDiagCross ? hatch : kHsHorizontal;
    return std::make_shared<const Brush>(Brush{Brush::Kind::Hatch, colour, known, {}});
}

BrushHandle CreatePatternBrush(BitmapHandle pattern)
{
    // Refused before Count, so a null pattern is not counted.
    if (!pattern) {
        return nullptr;
    }
    Count();
    return std::make_shared<const Brush>(
        Brush{Brush::Kind::Pattern, 0, kHsHorizontal, std::move(pattern)});
}

std::uint64_t CreatedObjectCount()
{
    return s_created.load(std::memory_order_relaxed);
}

const PenHandle& StockBlackPen()
{
    // A local static is initialised once even with several threads, so callers share one pen and
    // the returned reference stays valid.
    static const PenHandle pen = std::make_shared<const Pen>();
    return pen;
}

const BrushHandle& StockWhiteBrush()
{
    static const BrushHandle brush =
        std::make_shared<const Brush>(Brush{Brush::Kind::Solid, 0x00FFFFFF, kHsHorizontal, {}});
    return brush;
}

}  // namespace plat
