/*
 * Implements what the backdrop primitives do apart from drawing: answer their horizontal edges,
 * take new styles by layer, convert their coordinates and write their records. The public
 * WriteRecord applies the layer filter and passes on to the kind's WriteFields, which hands the
 * stored fields to a matching record writer. Style setters compare the layer first and store
 * nothing when it differs. Transform changes points in place and then derives lengths, angles and
 * extents from converted points. Because that can move the edges, a list holding the primitives
 * has to be sorted and measured again after it.
 */
#include "graphics/fastbackdrop/FastBackdropPrimitives.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Fields, edges, restyling, conversion and writing of the primitives; their
// drawing is in FastBackdropPrimitiveDraw.cpp.

namespace {

// The comparison is false for a NaN, so the first argument wins: Lower(3, NaN) is 3, but
// Lower(NaN, 3) is NaN. SortByLeftEdge has to cope with the second case.
double Lower(double a, double b)
{
    return b < a ? b : a;
}

double Upper(double a, double b)
{
    return b > a ? b : a;
}

/// The nearest float: a converted length beyond the float range (a record
/// field) becomes the largest float of its sign instead of undefined.
float FloatOf(double value)
{
    // Casting a double outside the float range is undefined, so 1e39 is first clamped to about
    // 3.4e38. A NaN goes round the clamp, whose comparisons have no meaning for it, and stays a
    // NaN.
    constexpr double kMost = std::numeric_limits<float>::max();
    return static_cast<float>(std::isnan(value) ? value : std::clamp(value, -kMost, kMost));
}

/// The bounding box of the extent's four converted corners.
bool ConvertExtent(tExtents& extent, const tFbkPointConverter& convert)
{
    // All four corners are needed because a conversion may rotate. Turned by 45 degrees, the
    // corners (0,0) and (1,1) alone would both land on x = 0, while the other two reach x = -0.707
    // and 0.707.
    std::array<QPointF, 4> corners{QPointF(extent.x1, extent.y1), QPointF(extent.x2, extent.y1),
                                   QPointF(extent.x2, extent.y2), QPointF(extent.x1, extent.y2)};
    for (QPointF& corner : corners) {
        if (!convert(corner)) {
            return false;
        }
    }
    tExtents box(1);
    for (const QPointF& corner : corners) {
        box.IncludePoint(corner.x(), corner.y());
    }
    // Assigned only after every corner has converted, so a failure leaves the caller's extent as
    // it was.
    extent = box;
    return true;
}

tExtents PointGrown(const QPointF& centre, double by)
{
    tExtents e;
    e.Set(centre.x() - by, centre.y() - by, centre.x() + by, centre.y() + by);
    return e;
}

}  // namespace

// ---------------------------------------------------------------------------
// Base

void tFBKPrimitive::SetLayerColour(std::uint8_t /*layer*/, std::uint8_t /*colour*/) {}

bool tFBKPrimitive::SetLayerAreaStyle(std::uint8_t /*layer*/,
                                      std::uint8_t /*colour*/,
                                      std::uint8_t /*width*/,
                                      std::uint8_t /*pattern*/,
                                      std::uint8_t /*fillKind*/,
                                      std::uint8_t /*fillColour*/,
                                      std::uint8_t /*markerShape*/,
                                      std::uint8_t /*markerSize*/,
                                      std::uint8_t /*markerColour*/,
                                      std::uint8_t /*mode*/)
{
    return false;
}

// Symbols keep this version, having no pen or colour of their own. The two filled kinds override
// it with the same answer, so their pen width changes only through SetLayerAreaStyle.
bool tFBKPrimitive::SetLayerLineStyle(std::uint8_t /*layer*/,
                                      std::uint8_t /*colour*/,
                                      std::uint8_t /*width*/,
                                      std::uint8_t /*pattern*/,
                                      std::uint8_t /*markerShape*/,
                                      std::uint8_t /*markerSize*/,
                                      std::uint8_t /*markerColour*/,
                                      std::uint8_t /*mode*/)
{
    return false;
}

bool tFBKPrimitive::WriteRecord(QIODevice& out,
                                bool filterSwitch,
                                bool filterFlag,
                                const tFbkLayerVisibility& visibility,
                                bool* written) const
{
    // All three conditions must hold: a hidden layer is still written when either filter value is
    // off. The layer is a byte and the table has 256 entries, so the index stays in range.
    const bool skip = filterSwitch && filterFlag && visibility[m_layer] == 0;
    // Set before the write is tried, so it is true for a failed write as well; a caller counting
    // records has to look at the result too.
    if (written != nullptr) {
        *written = !skip;
    }
    return skip || WriteFields(out);
}

bool tFBKPrimitive::GetLayerSymbol(std::uint8_t /*layer*/, std::uint8_t& /*symbol*/) const
{
    return false;
}

// ---------------------------------------------------------------------------
// Point

tFBKPoint::tFBKPoint(std::uint8_t layer, std::uint8_t colour, const QPointF& point)
    : tFBKPrimitive(layer)
    , m_colour(colour)
    , m_point(point)
{}

void tFBKPoint::SetLayerColour(std::uint8_t layer, std::uint8_t colour)
{
    if (layer == m_layer) {
        m_colour = colour;
    }
}

// Of the style only the colour applies to a single pixel. Changing colour 5 to 7 stores 7 and
// answers false, and repeating the call answers true.
bool tFBKPoint::SetLayerLineStyle(std::uint8_t layer,
                                  std::uint8_t colour,
                                  std::uint8_t /*width*/,
                                  std::uint8_t /*pattern*/,
                                  std::uint8_t /*markerShape*/,
                                  std::uint8_t /*markerSize*/,
                                  std::uint8_t /*markerColour*/,
                                  std::uint8_t /*mode*/)
{
    if (layer != m_layer) {
        return false;
    }
    const bool same = m_colour == colour;
    m_colour = colour;
    return same;
}

bool tFBKPoint::Transform(const tFbkPointConverter& convert)
{
    return convert(m_point);
}

bool tFBKPoint::WriteFields(QIODevice& out) const
{
    return WriteFbkPoint(out, m_layer, m_colour, m_point);
}

// ---------------------------------------------------------------------------
// Line primitives

void tFBKLinePrimitive::SetLayerColour(std::uint8_t layer, std::uint8_t colour)
{
    if (layer == m_layer) {
        m_pen.colour = colour;
    }
}

bool tFBKLinePrimitive::SetLayerLineStyle(std::uint8_t layer,
                                          std::uint8_t colour,
                                          std::uint8_t width,
                                          std::uint8_t pattern,
                                          std::uint8_t /*markerShape*/,
                                          std::uint8_t /*markerSize*/,
                                          std::uint8_t /*markerColour*/,
                                          std::uint8_t /*mode*/)
{
    if (layer != m_layer) {
        return false;
    }
    const tFbkPen pen{colour, width, pattern};
    // Compared before the pen is overwritten; afterwards the two would always be equal. A pen {3,
    // 1, 0} given {3, 2, 0} answers false and takes the new width.
    const bool same = m_pen == pen;
    m_pen = pen;
    return same;
}

tFBKSegment::tFBKSegment(std::uint8_t layer,
                         const tFbkPen& pen,
                         const QPointF& first,
                         const QPointF& second)
    : tFBKLinePrimitive(layer, pen)
    , m_first(first)
    , m_second(second)
{}

double tFBKSegment::GetLeft() const
{
    return Lower(m_first.x(), m_second.x());
}

double tFBKSegment::GetRight() const
{
    return Upper(m_first.x(), m_second.x());
}

bool tFBKSegment::Transform(const tFbkPointConverter& convert)
{
    if (!convert(m_first) || !convert(m_second)) {
        return false;
    }
    // A conversion that mirrors or rotates can reverse the points: x 0 and 10 mirrored become 0
    // and -10, and the swap puts -10 first again. Equal x values keep their order.
    if (m_second.x() < m_first.x()) {
        std::swap(m_first, m_second);
    }
    return true;
}

bool tFBKSegment::WriteFields(QIODevice& out) const
{
    return WriteFbkSegment(out, LineBytes(), m_first, m_second);
}

tFBKArc::tFBKArc(std::uint8_t layer, const tFbkPen& pen, const tFbkArcGeometry& arc)
    : tFBKLinePrimitive(layer, pen)
    , m_arc(arc)
{}

double tFBKArc::GetLeft() const
{
    return Lower(m_arc.extent.x1, m_arc.extent.x2);
}

double tFBKArc::GetRight() const
{
    return Upper(m_arc.extent.x1, m_arc.extent.x2);
}

bool tFBKArc::Transform(const tFbkPointConverter& convert)
{
    if (!convert(m_arc.start) || !convert(m_arc.end) || !convert(m_arc.centre)
        || !ConvertExtent(m_arc.extent, convert)) {
        return false;
    }
    // Angles and radius cannot go through a point converter, so they are measured again from the
    // converted centre. With centre (1,1) and start (4,5) the offset is (3,4), giving radius 5 and
    // a start angle of about 0.927 radians.
    const QPointF toEnd = m_arc.end - m_arc.centre;
    const QPointF toStart = m_arc.start - m_arc.centre;
    m_arc.endAngle = FloatOf(std::atan2(toEnd.y(), toEnd.x()));
    m_arc.startAngle = FloatOf(std::atan2(toStart.y(), toStart.x()));
    m_arc.radius = FloatOf(std::hypot(toStart.x(), toStart.y()));
    return true;
}

bool tFBKArc::WriteFields(QIODevice& out) const
{
    // Any non-zero direction is written as 1, so a stored byte of 7 does not go out as 7.
    return WriteFbkArc(out, LineBytes(), m_arc.start, m_arc.end, m_arc.centre, m_arc.radius,
                       m_arc.startAngle, m_arc.endAngle, m_arc.extent,
                       m_arc.direction != 0 ? 1 : 0);
}

tFBKCircle::tFBKCircle(std::uint8_t layer, const tFbkPen& pen, const QPointF& centre, double radius)
    : tFBKLinePrimitive(layer, pen)
    , m_centre(centre)
    , m_radius(radius)
    , m_extent(PointGrown(centre, radius))
{}

double tFBKCircle::GetLeft() const
{
    return Lower(m_extent.x1, m_extent.x2);
}

double tFBKCircle::GetRight() const
{
    return Upper(m_extent.x1, m_extent.x2);
}

bool tFBKCircle::Transform(const tFbkPointConverter& convert)
{
    // The rim point is taken before m_centre is converted, as it needs the old centre and radius.
    // Centre (10,0) with radius 2 gives rim (12,0); a scaling by 3 makes them (30,0) and (36,0),
    // so the radius becomes 6 and the extent runs from x 24 to 36.
    QPointF rim(m_centre.x() + m_radius, m_centre.y());
    if (!convert(m_centre) || !convert(rim)) {
        return false;
    }
    // One distance stands for the whole circle, so it stays a circle even where the conversion
    // stretches x and y differently.
    m_radius = std::hypot(rim.x() - m_centre.x(), rim.y() - m_centre.y());
    m_extent = PointGrown(m_centre, m_radius);
    return true;
}

bool tFBKCircle::WriteFields(QIODevice& out) const
{
    // Writes the stored extent instead of computing it, so one given to SetExtent survives until a
    // Transform rebuilds it.
    return WriteFbkCircle(out, LineBytes(), m_centre, m_radius, m_extent);
}

// ---------------------------------------------------------------------------
// List primitives

tFBKListPrimitive::tFBKListPrimitive(std::uint8_t layer,
                                     const tFbkPen& pen,
                                     const tExtents& extent,
                                     std::vector<QPointF> points)
    : tFBKLinePrimitive(layer, pen)
    , m_extent(extent)
    , m_points(std::move(points))
{}

// Answers from the extent without looking at the points, so the cost does not grow with the list;
// points outside the extent could be missed by a range query.
double tFBKListPrimitive::GetLeft() const
{
    return Lower(m_extent.x1, m_extent.x2);
}

double tFBKListPrimitive::GetRight() const
{
    return Upper(m_extent.x1, m_extent.x2);
}

bool tFBKListPrimitive::Transform(const tFbkPointConverter& convert)
{
    for (QPointF& point : m_points) {
        if (!convert(point)) {
            return false;
        }
    }
    // The extent is converted by its own corners rather than measured from the points, and so may
    // become looser: points (0,0) and (1,1) turned by 45 degrees share x = 0, while their extent
    // widens to x -0.707 to 0.707.
    return ConvertExtent(m_extent, convert);
}

bool tFBKPolyline::WriteFields(QIODevice& out) const
{
    return WriteFbkLine(out, LineBytes(), m_extent, m_points, kFbkMaxFilePoints);
}

tFBKFilledPolyline::tFBKFilledPolyline(std::uint8_t layer,
                                       const tFbkPen& pen,
                                       const tFbkFillBytes& fill,
                                       const tExtents& extent,
                                       std::vector<QPointF> points)
    : tFBKListPrimitive(layer, pen, extent, std::move(points))
    , m_fill(fill)
{}

void tFBKFilledPolyline::SetLayerColour(std::uint8_t layer, std::uint8_t colour)
{
    if (layer == m_layer) {
        m_pen.colour = colour;
        m_fill.colour = colour;
    }
}

bool tFBKFilledPolyline::SetLayerAreaStyle(std::uint8_t layer,
                                           std::uint8_t colour,
                                           std::uint8_t width,
                                           std::uint8_t pattern,
                                           std::uint8_t fillKind,
                                           std::uint8_t fillColour,
                                           std::uint8_t /*markerShape*/,
                                           std::uint8_t /*markerSize*/,
                                           std::uint8_t /*markerColour*/,
                                           std::uint8_t /*mode*/)
{
    if (layer != m_layer) {
        return false;
    }
    const tFbkPen pen{colour, width, pattern};
    // The fill's transparent byte is neither compared nor changed, as no argument carries it. For
    // that reason the fill members are set one by one below; assigning a whole tFbkFillBytes would
    // overwrite it.
    const bool same = m_pen == pen && m_fill.kind == fillKind && m_fill.colour == fillColour;
    m_pen = pen;
    m_fill.kind = fillKind;
    m_fill.colour = fillColour;
    return same;
}

bool tFBKFilledPolyline::WriteFields(QIODevice& out) const
{
    // The record gets a flag of 0 or 1, whatever non-zero byte was stored: 255 goes out as 1.
    const tFbkFill fill{m_fill.colour, m_fill.kind,
                        static_cast<std::uint8_t>(m_fill.transparent != 0 ? 1 : 0)};
    return WriteFbkFilledLine(out, LineBytes(), fill, m_extent, m_points, kFbkMaxFilePoints);
}

tFBKPolygon::tFBKPolygon(std::uint8_t layer,
                         const tFbkPen& pen,
                         const tFbkMarkerBytes& marker,
                         const tExtents& extent,
                         std::vector<QPointF> points)
    : tFBKListPrimitive(layer, pen, extent, std::move(points))
    , m_marker(marker)
{}

bool tFBKPolygon::SetLayerLineStyle(std::uint8_t layer,
                                    std::uint8_t colour,
                                    std::uint8_t width,
                                    std::uint8_t pattern,
                                    std::uint8_t markerShape,
                                    std::uint8_t markerSize,
                                    std::uint8_t markerColour,
                                    std::uint8_t mode)
{
    if (layer != m_layer) {
        return false;
    }
    const tFbkPen pen{colour, width, pattern};
    // The struct takes shape, colour, size, mode, while the arguments arrive as shape, size,
    // colour, mode. All are bytes, so the compiler would not notice a swap of the two.
    const tFbkMarkerBytes marker{markerShape, markerColour, markerSize, mode};
    const bool same = m_pen == pen && m_marker == marker;
    m_pen = pen;
    m_marker = marker;
    return same;
}

bool tFBKPolygon::WriteFields(QIODevice& out) const
{
    const tFbkMarker marker{m_marker.shape, m_marker.colour, m_marker.size, m_marker.mode};
    return WriteFbkPolygon(out, LineBytes(), marker, m_extent, m_points, kFbkMaxFilePoints);
}

tFBKArea::tFBKArea(std::uint8_t layer,
                   const tFbkPen& pen,
                   const tFbkFillBytes& fill,
                   const tFbkMarkerBytes& marker,
                   const tExtents& extent,
                   std::vector<QPointF> points)
    : tFBKListPrimitive(layer, pen, extent, std::move(points))
    , m_fill(fill)
    , m_marker(marker)
{}

// The vertex markers keep their own colour, which only SetLayerAreaStyle changes.
void tFBKArea::SetLayerColour(std::uint8_t layer, std::uint8_t colour)
{
    if (layer == m_layer) {
        m_pen.colour = colour;
        m_fill.colour = colour;
    }
}

bool tFBKArea::SetLayerAreaStyle(std::uint8_t layer,
                                 std::uint8_t colour,
                                 std::uint8_t width,
                                 std::uint8_t pattern,
                                 std::uint8_t fillKind,
                                 std::uint8_t fillColour,
                                 std::uint8_t markerShape,
                                 std::uint8_t markerSize,
                                 std::uint8_t markerColour,
                                 std::uint8_t mode)
{
    if (layer != m_layer) {
        return false;
    }
    const tFbkPen pen{colour, width, pattern};
    const tFbkMarkerBytes marker{markerShape, markerColour, markerSize, mode};
    // Takes in pen, fill and marker, nine bytes in all, and again leaves out the transparent flag,
    // which is kept.
    const bool same = m_pen == pen && m_fill.kind == fillKind && m_fill.colour == fillColour
                      && m_marker == marker;
    m_pen = pen;
    m_fill.kind = fillKind;
    m_fill.colour = fillColour;
    m_marker = marker;
    return same;
}

bool tFBKArea::WriteFields(QIODevice& out) const
{
    const tFbkFill fill{m_fill.colour, m_fill.kind,
                        static_cast<std::uint8_t>(m_fill.transparent != 0 ? 1 : 0)};
    const tFbkMarker marker{m_marker.shape, m_marker.colour, m_marker.size, m_marker.mode};
    return WriteFbkArea(out, LineBytes(), fill, marker, m_extent, m_points, kFbkMaxFilePoints);
}

// ---------------------------------------------------------------------------
// Text and symbol

tFBKText::tFBKText(std::uint8_t layer, tFbkTextFields fields)
    : tFBKPrimitive(layer)
    , m_fields(std::move(fields))
{}

double tFBKText::GetLeft() const
{
    return Lower(m_fields.extent.x1, m_fields.extent.x2);
}

double tFBKText::GetRight() const
{
    return Upper(m_fields.extent.x1, m_fields.extent.x2);
}

void tFBKText::SetLayerColour(std::uint8_t layer, std::uint8_t colour)
{
    if (layer == m_layer) {
        m_fields.colour = colour;
    }
}

// Text has no pen, so width, pattern and marker values are dropped and do not affect the answer:
// the same colour with another width still gives true.
bool tFBKText::SetLayerLineStyle(std::uint8_t layer,
                                 std::uint8_t colour,
                                 std::uint8_t /*width*/,
                                 std::uint8_t /*pattern*/,
                                 std::uint8_t /*markerShape*/,
                                 std::uint8_t /*markerSize*/,
                                 std::uint8_t /*markerColour*/,
                                 std::uint8_t /*mode*/)
{
    if (layer != m_layer) {
        return false;
    }
    const bool same = m_fields.colour == colour;
    m_fields.colour = colour;
    return same;
}

bool tFBKText::Transform(const tFbkPointConverter& convert)
{
    // The look and the record hold separate anchors, heights and angles, so both are converted,
    // each by its own helper point.
    if (m_look) {
        // The look's anchor, height and yaw as the item's would go.
        tFbkTextLook& look = *m_look;
        // A point one height away from the anchor along the yaw stands for both values, and must
        // be computed before the anchor is converted. Anchor (0,0), height 2, yaw 0 gives (2,0); a
        // quarter turn makes it (0,2), from which height 2 and yaw pi/2 are read back.
        QPointF top(look.anchor.x() + look.height * std::cos(look.yaw),
                    look.anchor.y() + look.height * std::sin(look.yaw));
        if (!convert(look.anchor) || !convert(top)) {
            return false;
        }
        const QPointF rise = top - look.anchor;
        look.height = std::hypot(rise.x(), rise.y());
        look.yaw = std::atan2(rise.y(), rise.x());
    }
    const double angle = m_fields.angle;
    const double height = m_fields.height;
    QPointF top(m_fields.anchor.x() + height * std::cos(angle),
                m_fields.anchor.y() + height * std::sin(angle));
    if (!convert(m_fields.anchor) || !convert(top)) {
        return false;
    }
    const QPointF rise = top - m_fields.anchor;
    m_fields.height = FloatOf(std::hypot(rise.x(), rise.y()));
    m_fields.angle = FloatOf(std::atan2(rise.y(), rise.x()));
    return ConvertExtent(m_fields.extent, convert);
}

bool tFBKText::WriteFields(QIODevice& out) const
{
    // The look has to precede its text record; when it cannot be written, the text is not tried.
    if (m_look && !WriteFbkTextLook(out, *m_look)) {
        return false;
    }
    return WriteFbkText(out, m_layer, m_fields.colour, m_fields.transparent != 0 ? 1 : 0,
                        m_fields.angle, m_fields.height, m_fields.anchor, m_fields.extent,
                        m_fields.text);
}

tFBKSymbol::tFBKSymbol(std::uint8_t layer,
                       std::uint8_t symbol,
                       const QPointF& anchor,
                       const tExtents& extent)
    : tFBKPrimitive(layer)
    , m_symbol(symbol)
    , m_anchor(anchor)
    , m_extent(extent)
{}

double tFBKSymbol::GetLeft() const
{
    return Lower(m_extent.x1, m_extent.x2);
}

double tFBKSymbol::GetRight() const
{
    return Upper(m_extent.x1, m_extent.x2);
}

bool tFBKSymbol::Transform(const tFbkPointConverter& convert)
{
    const QPointF before = m_anchor;
    if (!convert(m_anchor)) {
        return false;
    }
    // The extent holds the symbol's pixels as the writer's list measured
    // them, which may reach far beyond what the conversion takes (a map
    // list's index counts a pixel as a million units): such an extent moves
    // with its anchor instead.
    tExtents converted = m_extent;
    // A failed extent does not fail the symbol: only the anchor must convert.
    if (ConvertExtent(converted, convert)) {
        m_extent = converted;
    } else {
        // Shifts without scaling: an anchor going from (100,50) to (10,5) moves by (-90,-45), so
        // an extent from x 95 to 105 becomes 5 to 15 and is still 10 wide.
        const QPointF shift = m_anchor - before;
        m_extent.x1 += shift.x();
        m_extent.x2 += shift.x();
        m_extent.y1 += shift.y();
        m_extent.y2 += shift.y();
    }
    return true;
}

bool tFBKSymbol::GetLayerSymbol(std::uint8_t layer, std::uint8_t& symbol) const
{
    if (layer != m_layer) {
        return false;
    }
    // Written only on a layer match, so a caller's variable keeps its earlier value after a false
    // answer.
    symbol = m_symbol;
    return true;
}

bool tFBKSymbol::WriteFields(QIODevice& out) const
{
    return WriteFbkBitmapSymbol(out, m_layer, m_symbol, m_anchor, m_extent);
}
