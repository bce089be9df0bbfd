#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/ExportContext.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/fastbackdrop/FastBackdropRecords.h"
#include "graphics/fastbackdrop/FastBackdropText.h"
#include "graphics/items/CircleItem.h"
#include "graphics/items/LineStringItems.h"
#include "graphics/items/LinkItems.h"
#include "graphics/items/PointItems.h"
#include "graphics/items/PolylineItem.h"
#include "graphics/items/SegmentItems.h"
#include "graphics/items/TextItems.h"
#include "graphics/paint/BitmapSymbolStyle.h"
#include "graphics/paint/FillStyle42.h"
#include "graphics/paint/FillStyle43.h"
#include "graphics/paint/MarkerStyle.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

// Each item's record of the fast backdrop file: which record it writes and
// where each value comes from. Byte fields keep the low 8 bits of their
// values.

namespace {

/// The low 8 bits of a value truncated towards zero; 0 for what is not a
/// number.
std::uint8_t LowByte(double value)
{
    if (!std::isfinite(value)) {
        return 0;
    }
    const auto whole = static_cast<std::int64_t>(std::clamp(std::trunc(value), -9.0e18, 9.0e18));
    return static_cast<std::uint8_t>(whole & 0xFF);
}

std::uint8_t LowByte(std::int64_t value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}

std::uint8_t PaletteByte(const tColor& colour)
{
    return LowByte(static_cast<std::int64_t>(PaletteIndexOfColor(colour)));
}

QPointF Plane(const tPoint3& p)
{
    return {p.x, p.y};
}

/// Whether the item writes at all: not when a filter port hides its layer.
bool IsWritten(const tItem& item, const tExportContext& context)
{
    return !(context.filterPort != nullptr && context.onlyVisible && item.GetLayer() != nullptr
             && !item.GetLayer()->IsVisibleInPort(context.filterPort));
}

/// The position of the item's layer in the layer table; 255 when absent.
std::uint8_t LayerIndex(const tItem& item, const tExportContext& context)
{
    if (context.layers == nullptr) {
        return 255;
    }
    const auto& layers = *context.layers;
    const auto it = std::find(layers.begin(), layers.end(), item.GetLayer());
    const auto index = static_cast<std::size_t>(it - layers.begin());
    return it == layers.end() || index > 254 ? 255 : static_cast<std::uint8_t>(index);
}

/// The line bytes of the item's line style; none for a style of type 31,
/// whose items write nothing.
std::optional<tFbkLine> LineBytes(const tItem& item, const tExportContext& context)
{
    tFbkLine line;
    line.layer = LayerIndex(item, context);
    const tStyle* style = item.GetLineStyle();
    if (style == nullptr) {
        return line;
    }
    switch (style->GetType()) {
    case 31:
        return std::nullopt;
    case kLineStyle: {
        const auto* s = static_cast<const tLineStyle*>(style);
        line.colour = PaletteByte(s->GetColor());
        line.width = LowByte(static_cast<std::int64_t>(s->GetWidth()));
        line.pattern = LowByte(static_cast<std::int64_t>(s->GetPattern()));
        break;
    }
    case kLineStyle33: {
        const auto* s = static_cast<const tLineStyle33*>(style);
        line.colour = PaletteByte(s->GetColor());
        line.width = LowByte(s->GetWidth());
        break;
    }
    default:
        break;
    }
    return line;
}

/// The marker bytes: the point style's colour and size, and the display
/// mode from which styles are enabled.
tFbkMarker MarkerBytes(const tItem& item)
{
    tFbkMarker marker;
    const tStyle* symbol = item.GetSymbolStyle();
    const tStyle* line = item.GetLineStyle();
    if (symbol != nullptr && symbol->GetType() == kMarkerStyle) {
        const auto* s = static_cast<const tMarkerStyle*>(symbol);
        marker.colour = PaletteByte(s->GetColor());
        marker.size = LowByte(s->GetSize());
    } else if (symbol != nullptr && symbol->GetType() == kBitmapSymbolStyle) {
        marker.colour = PaletteByte(tColor::FromSysColor(3));
        marker.size = LowByte(static_cast<std::int64_t>(
            static_cast<const tBitmapSymbolStyle*>(symbol)->GetBitmapWidth()));
    }
    const bool symbolOn =
        symbol != nullptr
        && (symbol->GetType() == kMarkerStyle || symbol->GetType() == kBitmapSymbolStyle)
        && symbol->IsVisible();
    const bool lineOn = line != nullptr
                        && (line->GetType() == kLineStyle || line->GetType() == kLineStyle33)
                        && line->IsVisible();
    marker.mode = static_cast<std::uint8_t>((symbolOn ? 1 : 0) + (lineOn ? 2 : 0));
    return marker;
}

tFbkFill FillBytes(const tItem& item)
{
    tFbkFill fill;
    const tStyle* style = item.GetFillStyle();
    if (style == nullptr) {
        return fill;
    }
    if (style->GetType() == kSolidFillStyle) {
        fill.colour = PaletteByte(static_cast<const tFillStyle42*>(style)->GetColor());
        fill.kind = 254;
    } else if (style->GetType() == kHatchedFillStyle) {
        const auto* s = static_cast<const tFillStyle43*>(style);
        fill.colour = PaletteByte(s->GetColor());
        fill.kind = LowByte(static_cast<std::int64_t>(s->GetHatch()));
        fill.extra = s->GetTransparent() ? 1 : 0;
    }
    return fill;
}

/// The item's extents through the export's transform; empty without.
tExtents ExtentsOf(const tItem& item, const tExportContext& context)
{
    tExtents extents(1);
    const tViewTransform identity;
    (void)item.GetExtents(context.transform != nullptr ? *context.transform : identity, extents,
                          true);
    return extents;
}

void Count(tExportContext& context, bool written)
{
    if (!written) {
        context.failed = true;
    } else if (context.recordCount != nullptr) {
        ++*context.recordCount;
    }
}

/// A segment record with the end of smaller x first (the first on a tie).
void WriteSegment(tExportContext& context,
                  const tFbkLine& line,
                  const QPointF& first,
                  const QPointF& second)
{
    const bool swap = second.x() < first.x();
    Count(context,
          WriteFbkSegment(*context.output, line, swap ? second : first, swap ? first : second));
}

/// Consecutive records of at most 4000 points each.
template <class Write>
void WriteSplit(tExportContext& context, const tPoint2Vector& points, Write write)
{
    const std::span<const QPointF> all(points);
    std::size_t record = 0;
    for (std::size_t from = 0; from < all.size() && !context.failed; from += kFbkMaxRecordPoints) {
        const std::size_t n = std::min(kFbkMaxRecordPoints, all.size() - from);
        Count(context, write(all.subspan(from, n)));
        context.AskWithinItem(record++,
                              static_cast<double>(from + n) / static_cast<double>(all.size()));
    }
}

tPoint2Vector PlanePoints(const tPointVector& points)
{
    tPoint2Vector plane;
    plane.reserve(points.size());
    for (const tPoint3& p : points) {
        plane.push_back(Plane(p));
    }
    return plane;
}

/// A polyline's records: a segment for two points, else line records.
void WriteLineRecords(const tItem& item,
                      tExportContext& context,
                      const tPoint2Vector& points,
                      const tExtents& bounds)
{
    if (points.size() < 2 || !IsWritten(item, context)) {
        return;
    }
    const std::optional<tFbkLine> line = LineBytes(item, context);
    if (!line) {
        return;
    }
    if (points.size() == 2) {
        WriteSegment(context, *line, points[0], points[1]);
        return;
    }
    WriteSplit(context, points, [&](std::span<const QPointF> part) {
        return WriteFbkLine(*context.output, *line, bounds, part);
    });
}

/// The records of a line string or polygon of two points or more, each
/// of at most 4000 points with the item's line bytes.
template <class Write>
void WritePointListRecords(const tPointListItem& item, tExportContext& context, Write write)
{
    if (item.GetPoints().size() < 2 || !IsWritten(item, context)) {
        return;
    }
    const std::optional<tFbkLine> line = LineBytes(item, context);
    if (!line) {
        return;
    }
    WriteSplit(context, item.GetPoints(),
               [&](std::span<const QPointF> part) { return write(*line, part); });
}

/// The text record of a text (or of one of its lines) at an anchor, with
/// the item's colour, yaw and height.
void WriteText(const tAnchoredTextItem& item,
               tExportContext& context,
               const tColor* colour,
               double yaw,
               double height,
               const QPointF& anchor,
               const QString& characters)
{
    const tTextStyle* style = item.GetStyle();
    const std::uint8_t transparent = style != nullptr && style->GetTransparency() == 1 ? 1 : 0;
    // UTF-8, counted in bytes; the length field has 16 bits: a longer text
    // is cut there, at a character boundary, not wrapped.
    const QByteArray text = FbkEncodeText(characters, kFbkMaxTextLength);
    Count(context, WriteFbkText(*context.output, LayerIndex(item, context),
                                colour != nullptr ? PaletteByte(*colour) : 0, transparent,
                                static_cast<float>(yaw), static_cast<float>(height), anchor,
                                ExtentsOf(item, context), text));
}

void WriteText(const tAnchoredTextItem& item,
               tExportContext& context,
               const tColor* colour,
               double yaw,
               double height)
{
    WriteText(item, context, colour, yaw, height, Plane(item.GetAnchor()), item.GetText());
}

/// The look record of a styled text's line `line` of `count` (what the text
/// record cannot hold: font, space, alignments, exact height and yaw);
/// false when it failed. A text without a text style has none to write.
bool WriteLook(const tStyledTextItem& item,
               tExportContext& context,
               std::size_t line,
               std::size_t count,
               double spacing)
{
    const tTextStyle* style = item.GetStyle();
    if (style == nullptr) {
        return true;
    }
    std::int32_t horizontal = style->GetHorizontalAlignment();
    std::int32_t vertical = style->GetVerticalAlignment();
    (void)item.GetAlignment(horizontal, vertical);  // the style's where the item has none
    double yaw = style->GetYaw();
    double height = style->GetHeight();
    (void)item.GetYawHeight(yaw, height);
    tFbkTextLook look;
    look.horizontal = LowByte(std::int64_t{horizontal});
    look.vertical = LowByte(std::int64_t{vertical});
    look.space = LowByte(std::int64_t{style->GetCoordinateSpace()});
    look.height = height;
    look.yaw = yaw;
    look.anchor = Plane(item.GetAnchor());
    look.line = static_cast<std::uint16_t>(line);
    look.lineCount = static_cast<std::uint16_t>(count);
    look.lineSpacing = spacing;
    style->GetFont().CopyLogFont(look.font);
    const bool written = WriteFbkTextLook(*context.output, look);
    if (!written) {
        context.failed = true;
    }
    return written;
}

}  // namespace

void tPointItem::WriteFastBackdrop(tExportContext& context)
{
    const tPointStyle* style = m_style.Get();
    if (!IsWritten(*this, context) || style == nullptr) {
        return;
    }
    const QPointF position = Plane(GetPosition());
    if (style->GetType() == kMarkerStyle) {
        Count(context,
              WriteFbkPoint(*context.output, LayerIndex(*this, context),
                            PaletteByte(static_cast<const tMarkerStyle*>(style)->GetColor()),
                            position));
    } else if (style->GetType() == kBitmapSymbolStyle) {
        std::uint8_t index = 255;
        if (context.bitmaps != nullptr) {
            const auto& table = *context.bitmaps;
            const auto it = std::find(table.begin(), table.end(), style);
            if (it != table.end() && it - table.begin() < 255) {
                index = static_cast<std::uint8_t>(it - table.begin());
            }
        }
        Count(context, WriteFbkBitmapSymbol(*context.output, LayerIndex(*this, context), index,
                                            position, ExtentsOf(*this, context)));
    }
}

void tLinkLineItem::WriteFastBackdrop(tExportContext& context)
{
    if (!HasEnds() || !IsWritten(*this, context)) {
        return;
    }
    if (const std::optional<tFbkLine> line = LineBytes(*this, context)) {
        WriteSegment(context, *line, Plane(GetFirst()->GetPosition()),
                     Plane(GetSecond()->GetPosition()));
    }
}

void tLinkArcItem::WriteFastBackdrop(tExportContext& context)
{
    if (!HasEnds() || m_centre == nullptr || !IsWritten(*this, context)) {
        return;
    }
    if (const std::optional<tFbkLine> line = LineBytes(*this, context)) {
        Count(context,
              WriteFbkArc(*context.output, *line, Plane(GetFirst()->GetPosition()),
                          Plane(GetSecond()->GetPosition()), Plane(m_centre->GetPosition()),
                          static_cast<float>(m_radius), static_cast<float>(m_startAngle),
                          static_cast<float>(m_endAngle), ExtentsOf(*this, context), m_clockwise));
    }
}

void tLineSegmentItem::WriteFastBackdrop(tExportContext& context)
{
    if (!IsWritten(*this, context)) {
        return;
    }
    if (const std::optional<tFbkLine> line = LineBytes(*this, context)) {
        WriteSegment(context, *line, m_start, m_end);
    }
}

void tArcItem::WriteFastBackdrop(tExportContext& context)
{
    if (m_extents.IsEmpty() || !IsWritten(*this, context)) {
        return;
    }
    if (const std::optional<tFbkLine> line = LineBytes(*this, context)) {
        Count(context,
              WriteFbkArc(*context.output, *line, m_start, m_end, m_centre,
                          static_cast<float>(m_radius), static_cast<float>(m_startAngle),
                          static_cast<float>(m_endAngle), ExtentsOf(*this, context), m_clockwise));
    }
}

void tCircleItem::WriteFastBackdrop(tExportContext& context)
{
    if (!IsWritten(*this, context)) {
        return;
    }
    if (const std::optional<tFbkLine> line = LineBytes(*this, context)) {
        tExtents extents;
        extents.Set(m_centre.x - m_radius, m_centre.y - m_radius, m_centre.x + m_radius,
                    m_centre.y + m_radius);
        Count(context, WriteFbkCircle(*context.output, *line, Plane(m_centre), m_radius, extents));
    }
}

void tPolylineItem::WriteFastBackdrop(tExportContext& context)
{
    WriteLineRecords(*this, context, PlanePoints(*m_points), m_bounds);
}

void tLineStringItem::WriteFastBackdrop(tExportContext& context)
{
    WriteLineRecords(*this, context, GetPoints(), GetBounds());
}

void tMarkedLineStringItem::WriteFastBackdrop(tExportContext& context)
{
    const tFbkMarker marker = MarkerBytes(*this);
    const tExtents extents = ExtentsOf(*this, context);
    WritePointListRecords(*this, context, [&](const tFbkLine& line, std::span<const QPointF> part) {
        return WriteFbkPolygon(*context.output, line, marker, extents, part);
    });
}

void tFilledPolylineItem::WriteFastBackdrop(tExportContext& context)
{
    const tFbkFill fill = FillBytes(*this);
    WritePointListRecords(*this, context, [&](const tFbkLine& line, std::span<const QPointF> part) {
        return WriteFbkFilledLine(*context.output, line, fill, GetBounds(), part);
    });
}

void tAreaItem::WriteFastBackdrop(tExportContext& context)
{
    const tFbkFill fill = FillBytes(*this);
    const tFbkMarker marker = MarkerBytes(*this);
    const tExtents extents = ExtentsOf(*this, context);
    WritePointListRecords(*this, context, [&](const tFbkLine& line, std::span<const QPointF> part) {
        return WriteFbkArea(*context.output, line, fill, marker, extents, part);
    });
}

void tAnchoredTextItem::WriteFastBackdrop(tExportContext& context)
{
    if (!IsWritten(*this, context)) {
        return;
    }
    const tTextStyle* style = GetStyle();
    if (style == nullptr) {
        WriteText(*this, context, nullptr, 0.0, 0.0);
        return;
    }
    const tColor colour = style->GetColour();
    WriteText(*this, context, &colour, style->GetYaw(), style->GetHeight());
}

void tStyledTextItem::WriteFastBackdrop(tExportContext& context)
{
    if (!IsWritten(*this, context) || !WriteLook(*this, context, 0, 1, 1.0)) {
        return;
    }
    WriteText(*this, context, &m_colour, m_yaw, m_height);
}

// One text record per line, at the line's own place: readers that know no
// look draw each line there; the look draws it exactly where the item does.
void tMultiLineTextItem::WriteFastBackdrop(tExportContext& context)
{
    // The look numbers the lines in 16 bits.
    const std::size_t count = std::min<std::size_t>(m_lineEnds.size(), 65535);
    if (!IsWritten(*this, context) || count == 0) {
        return;
    }
    std::int32_t horizontal = 0;
    std::int32_t vertical = 1;
    (void)GetAlignment(horizontal, vertical);
    double yaw = GetYaw();
    double height = GetHeight();
    (void)GetYawHeight(yaw, height);
    // Lines run down the turned text, one height times the spacing apart;
    // the anchor holds the first line at the top, the middle one in the
    // middle, the last one at the baseline or the bottom.
    const QPointF down(std::sin(yaw), -std::cos(yaw));
    const double step = height * m_lineSpacing;
    const double lines = static_cast<double>(count - 1);
    const double first = vertical == 0 ? 0.0 : vertical == 2 ? -lines / 2.0 : -lines;
    const QString text = GetText();
    for (std::size_t i = 0; i < count; ++i) {
        const QString line = text.mid(m_lineStarts[i], m_lineEnds[i] - m_lineStarts[i]);
        if (line.isEmpty()) {
            continue;  // an empty line draws nothing
        }
        if (!WriteLook(*this, context, i, count, m_lineSpacing)) {
            return;
        }
        const QPointF at = Plane(GetAnchor()) + down * (step * (first + static_cast<double>(i)));
        WriteText(*this, context, &GetColour(), yaw, height, at, line);
    }
}
