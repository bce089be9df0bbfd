// The geometric entities to display items.
#include "graphics/displaylist/DisplayList.h"
#include "graphics/geometry/PlaneGeometry.h"
#include "graphics/items/CircleItem.h"
#include "graphics/items/LineStringItems.h"
#include "graphics/items/LinkItems.h"
#include "graphics/items/PointItems.h"
#include "graphics/items/PolylineItem.h"
#include "graphics/items/SegmentItems.h"
#include "graphics/paint/LineStyle.h"
#include "graphics/paint/MarkerStyle.h"
#include "readers/dxf/DXFImporter.h"
#include "readers/dxf/DXFOcs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <memory>

// Items own what they are given; the display list deletes them in
// RemoveAllItems.
// NOLINTBEGIN(cppcoreguidelines-owning-memory)

namespace {

// Turns drawing records into items on the display list. A typical handler rejects degenerate
// input, maps the record's coordinates through its extrusion and the importer's own mapping, drops
// the entity if a result is NaN or infinite, picks a style and hands a new item to AddItem.
// Polylines span several records: the header handler resets and fills shared member state, the
// vertex handlers append to it, and the sequence-end handler builds the items and clears the state
// again. The 2D handlers make flat items, while the 3D line and arc handlers place hidden markers
// and link them.
constexpr double kMinRadius = 0.001;

// True when no value is NaN or infinite. An empty list passes, so callers that need a minimum
// number of points must test that themselves.
bool AllFinite(std::initializer_list<double> values)
{
    for (const double v : values) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

bool AllFinite(const QPointF& p)
{
    return AllFinite({p.x(), p.y()});
}

// One bad coordinate, z included, fails the whole set. Callers whose z holds a bulge, or has no
// bearing on the drawing, test x and y on their own instead.
bool AllFinite(const tPointVector& points)
{
    for (const tPoint3& p : points) {
        if (!AllFinite({p.x, p.y, p.z})) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Every item built here reaches the display list through this method, which gives it its layer
// first. While m_insertDepth is above zero it also adds to the running totals of expanded items
// and vertices, so a caller building an item from many points should pass their count.
void tDXFImporter::AddItem(tItem* item, const tDXFLayerEntry& entry, std::size_t vertices)
{
    item->SetLayer(entry.layer);
    m_displayList->AddItem(item, true);
    if (m_insertDepth > 0) {
        ++m_expandedItems;
        m_expandedVertices += static_cast<std::int64_t>(vertices);
    }
}

// The entity's own colour wins over the style of its layer. Only the colour is looked at here; the
// 3D line, circle and arc handlers go through MakeEntityLineStyle instead.
tLineStyleBase* tDXFImporter::FlatLineStyle(const tDXFEntity& record)
{
    if (record.HasOwnColour()) {
        return GetColourLineStyle(record.colour);
    }
    return GetLayerEntry(record)->lineStyle;
}

void tDXFImporter::OnPoint(tDXFPointEntity& r, std::int32_t& status)
{
    (void)status;
    tDXFLayerEntry* entry = GetLayerEntry(r);
    tMarkerStyle local;
    tMarkerStyle* style = MakeEntityPointStyle(r, local, entry->pointStyle);
    tDXFPoint3 p;
    MapPoint(p, r.point);
    // Checked before anything is allocated, so an early return leaves no item without an owner.
    if (!AllFinite({p.x, p.y, p.z})) {
        return;
    }
    tItem* item = nullptr;
    // Flat mode keeps x and y only; otherwise the marker carries the mapped z as well.
    if (m_recordMode == kRecordFlat) {
        item = new tSymbolItem(p.x, p.y, style);
    } else {
        item = new tMarkerItem(p.x, p.y, p.z, style);
    }
    item->SetVisible(true);
    AddItem(item, *entry);
}

void tDXFImporter::OnLine2D(tDXFLine2D& r, std::int32_t& status)
{
    (void)status;
    const QPointF start = MapPoint2D(r.start.x, r.start.y);
    const QPointF end = MapPoint2D(r.end.x, r.end.y);
    if (!AllFinite(start) || !AllFinite(end)) {
        return;
    }
    tLineStyleBase* style = FlatLineStyle(r);
    AddItem(new tLineSegmentItem(start, end, style), *GetLayerEntry(r));
}

void tDXFImporter::OnCircle2D(tDXFCircle2D& r, std::int32_t& status)
{
    (void)status;
    // Written as a negated comparison so that a NaN radius is rejected too: NaN > 0.001 is false,
    // and the negation makes it return. A plain "<=" test would let NaN through. A radius of
    // exactly 0.001 is also dropped.
    if (!(std::fabs(r.radius) > kMinRadius)) {
        return;
    }
    // The centre is given in object coordinates, so the extrusion has to be applied before the
    // importer's mapping. The radius is a length and only needs scaling.
    const tDXFPoint2 world = DXFOcsToWcs(r.centre, r.extrusion);
    const QPointF centre = MapPoint2D(world.x, world.y);
    const double radius = ScaleLength(r.radius);
    if (!AllFinite(centre) || !AllFinite({radius})) {
        return;
    }
    tLineStyleBase* style = FlatLineStyle(r);
    AddItem(new tCircleItem(centre.x(), centre.y(), 0.0, radius, style), *GetLayerEntry(r));
}

void tDXFImporter::OnArc2D(tDXFArc2D& r, std::int32_t& status)
{
    (void)status;
    if (!(std::fabs(r.radius) > kMinRadius)) {
        return;
    }
    tDXFPoint2 centre = r.centre;
    // The end points are worked out in the entity's own plane, with angles in radians, and only
    // then transformed. With centre (1, 1), radius 2 and start angle 0 the start is (3, 1).
    // Transforming the centre first and adding the offsets afterwards would ignore what the
    // extrusion does to the directions.
    tDXFPoint2 start{r.centre.x + r.radius * std::cos(r.startAngle),
                     r.centre.y + r.radius * std::sin(r.startAngle)};
    tDXFPoint2 end{r.centre.x + r.radius * std::cos(r.endAngle),
                   r.centre.y + r.radius * std::sin(r.endAngle)};
    DXFTransformArc2D(centre, start, end, r.extrusion);
    const QPointF c = MapPoint2D(centre.x, centre.y);
    const QPointF s = MapPoint2D(start.x, start.y);
    const QPointF e = MapPoint2D(end.x, end.y);
    // Mapping can shrink an arc until its start falls on its centre, which leaves no radius to
    // draw, so that case is dropped along with non-finite points.
    if (!AllFinite(c) || !AllFinite(s) || !AllFinite(e) || s == c) {
        return;
    }
    tLineStyleBase* style = FlatLineStyle(r);
    AddItem(new tArcItem(s, e, c, false, style), *GetLayerEntry(r));
}

// Splits a polyline into line strings and arcs. In each vertex z is not a height but the bulge of
// the segment that leaves it: zero means straight, anything else an arc. The last vertex starts no
// segment, so its bulge is not read. For A, B, C, D, E with only C bulged, the result is the
// string A-B-C, an arc C-D and the string D-E.
void tDXFImporter::AddBulgedRuns(const std::vector<tPoint3>& vertices,
                                 tLineStyleBase* style,
                                 const tDXFLayerEntry& entry)
{
    if (vertices.size() < 2) {
        return;
    }
    const std::size_t m = vertices.size() - 1;
    // Drops a whole run when one of its points is not finite; the other runs and arcs of the same
    // polyline are still drawn.
    const auto add = [&](std::unique_ptr<tPoint2Vector> points) {
        for (const QPointF& p : *points) {
            if (!AllFinite(p)) {
                return;
            }
        }
        // Taken before the call, because the arguments may be evaluated in any order and the move
        // empties the pointer.
        const std::size_t count = points->size();
        AddItem(new tLineStringItem(std::move(points), style), entry, count);
    };
    std::size_t i = 0;
    while (i < m) {
        auto run = std::make_unique<tPoint2Vector>();
        while (i < m && vertices[i].z == 0.0) {
            run->emplace_back(vertices[i].x, vertices[i].y);
            ++i;
        }
        if (!run->empty()) {
            // The loop stops at the vertex that ends the last straight segment, so that vertex is
            // still to be added. Index i is at most m here, which is the last valid index.
            run->emplace_back(vertices[i].x, vertices[i].y);
            add(std::move(run));
        }
        // This test is the exact complement of the one in the straight loop, so every vertex is
        // consumed by one of the two and the outer loop always advances. A NaN bulge counts as
        // non-zero and lands here.
        while (i < m && vertices[i].z != 0.0) {
            const QPointF next(vertices[i + 1].x, vertices[i + 1].y);
            BulgeArc arc;
            // Coincident end points have no chord to bend, so they are kept away from BulgeToArc.
            const bool isArc =
                QPointF(vertices[i].x, vertices[i].y) != next && BulgeToArc(vertices[i], next, arc);
            if (isArc && AllFinite(arc.start) && AllFinite(arc.end) && AllFinite(arc.centre)) {
                AddItem(new tArcItem(arc.start, arc.end, arc.centre, false, style), entry);
            } else {
                // When no usable arc comes out, the segment falls back to its straight chord, so
                // the outline keeps its connection. The finite check in add still applies.
                add(std::make_unique<tPoint2Vector>(
                    tPoint2Vector{QPointF(vertices[i].x, vertices[i].y), next}));
            }
            ++i;
        }
    }
}

// Builds two versions of the outline in one pass: full 3D points for a plain polyline, and x, y,
// bulge triples for AddBulgedRuns. Only one is used. The bulged version has no room for the
// elevation, so it is drawn flat.
void tDXFImporter::OnLwPolyline(tDXFLwPolyline& r, std::int32_t& status)
{
    (void)status;
    if (r.vertices.empty()) {
        return;
    }
    tDXFLayerEntry* entry = GetLayerEntry(r);
    // A mirrored plane (normal pointing down) turns the arcs' sense.
    const double bulgeSign = r.extrusion.z < 0.0 ? -1.0 : 1.0;
    bool bulged = false;
    auto points = std::make_unique<tPointVector>();
    // The extra place is for the repeated first vertex of a closed outline.
    points->reserve(r.vertices.size() + 1);
    std::vector<tPoint3> runs;
    runs.reserve(r.vertices.size() + 1);
    for (std::size_t i = 0; i < r.vertices.size(); ++i) {
        double x = r.vertices[i].x;
        double y = r.vertices[i].y;
        double z = r.elevation;
        DXFArbitraryAxis(r.extrusion, x, y, z);
        tDXFPoint3 mapped;
        MapPoint(mapped, tDXFPoint3{x, y, z, 0});
        points->emplace_back(mapped.x, mapped.y, mapped.z);
        // The bulge list may be shorter than the vertex list; vertices beyond its end start
        // straight segments.
        const double bulge = i < r.bulges.size() ? r.bulges[i] : 0.0;
        bulged = bulged || bulge != 0.0;
        runs.emplace_back(mapped.x, mapped.y, bulge * bulgeSign);
    }
    // Closing repeats the first vertex in both versions. In the bulged one this gives the former
    // last vertex a following point, so its bulge now shapes the closing segment.
    if ((r.flags & 1) != 0) {
        points->push_back(points->front());
        runs.push_back(runs.front());
    }
    tLineStyleBase* style = FlatLineStyle(r);
    if (bulged) {
        AddBulgedRuns(runs, style, *entry);
        return;
    }
    // An unbulged polyline is dropped as a whole for one bad point, whereas the bulged path above
    // decides run by run.
    if (!AllFinite(*points)) {
        return;
    }
    const std::size_t count = points->size();
    AddItem(new tPolylineItem(std::move(points), style, entry->pointStyle), *entry, count);
}

// Each face's visible edges: vertex numbers from 1, 0 ends the face, a
// negative number hides the edge that starts at its vertex. A run of
// visible edges is one line string; a face seen all round closes.
void tDXFImporter::AddFaceEdges(const std::vector<tPoint3>& positions, const tDXFEntity& polyline)
{
    tLineStyleBase* style = FlatLineStyle(polyline);
    tDXFLayerEntry* entry = GetLayerEntry(polyline);
    // Worked example: the face {1, -2, 3, 4} hides the edge from 2 to 3. The walk starts at the
    // third corner and collects 3, 4, 1, 2, then meets the hidden edge and emits that one string.
    for (const std::array<std::int32_t, 4>& face : m_faces) {
        std::vector<std::int32_t> corners;
        for (const std::int32_t number : face) {
            if (number == 0) {
                break;
            }
            corners.push_back(number);
        }
        const std::size_t n = corners.size();
        const auto valid = [&](std::int32_t number) {
            // Widened to 64 bits before abs, since the most negative 32-bit number has no positive
            // counterpart.
            const auto index =
                static_cast<std::size_t>(std::abs(static_cast<std::int64_t>(number)));
            const tPoint3* p =
                index >= 1 && index <= positions.size() ? &positions[index - 1] : nullptr;
            return p != nullptr && AllFinite({p->x, p->y});
        };
        // All corners are checked before any is used, because the lookup below indexes the
        // positions without a range test.
        if (n < 2 || !std::all_of(corners.begin(), corners.end(), valid)) {
            continue;  // a face naming no position of the mesh draws nothing
        }
        const auto at = [&](std::size_t k) {
            const tPoint3& p = positions[static_cast<std::size_t>(std::abs(corners[k % n])) - 1];
            return QPointF(p.x, p.y);
        };
        // Start after a hidden edge, so that every run is drawn whole.
        std::size_t start = 0;
        while (start < n && corners[start] > 0) {
            ++start;
        }
        // If no edge is hidden the walk can start anywhere, so it starts at the first corner.
        start = start == n ? 0 : start + 1;
        auto run = std::make_unique<tPoint2Vector>();
        // Two corners share a single edge; going round both would draw it twice.
        const std::size_t edges = n == 2 ? 1 : n;
        // k may run past n, so corners are taken modulo n to wrap round the face.
        for (std::size_t k = start; k < start + edges; ++k) {
            if (corners[k % n] > 0) {
                if (run->empty()) {
                    run->push_back(at(k));
                }
                run->push_back(at(k + 1));
                continue;
            }
            if (run->size() >= 2) {
                const std::size_t count = run->size();
                AddItem(new tLineStringItem(std::move(run), style), *entry, count);
            }
            // The old pointer may have been moved into an item and be null, so the next run needs
            // a fresh vector.
            run = std::make_unique<tPoint2Vector>();
        }
        // Catches the run still open when the walk ends. For a face with no hidden edge this is
        // the full ring: 1, 2, 3, 4 arrives here as 1, 2, 3, 4, 1.
        if (run->size() >= 2) {
            const std::size_t count = run->size();
            AddItem(new tLineStringItem(std::move(run), style), *entry, count);
        }
    }
}

// Draws a mesh as one line string per row and one per column. Positions are stored row by row with
// n to a row, so row r, column c is at r * n + c. Counts below 1 return early, which also keeps
// the division by the column count valid.
void tDXFImporter::AddMeshGrid(const std::vector<tPoint3>& positions,
                               const tDXFEntity& polyline,
                               std::int32_t flags,
                               std::int32_t m,
                               std::int32_t n)
{
    if (m < 1 || n < 1) {
        return;
    }
    const auto columns = static_cast<std::size_t>(n);
    // Only whole rows: a mesh cut short draws the rows it has.
    const std::size_t rows = std::min(static_cast<std::size_t>(m), positions.size() / columns);
    tLineStyleBase* style = FlatLineStyle(polyline);
    tDXFLayerEntry* entry = GetLayerEntry(polyline);
    const auto addLine = [&](std::size_t count, bool closed, auto at) {
        if (count < 2) {
            return;
        }
        auto line = std::make_unique<tPoint2Vector>();
        line->reserve(count + 1);
        for (std::size_t k = 0; k < count; ++k) {
            const tPoint3& p = at(k);
            // Only the line being built is given up, so a bad position removes the row and the
            // column through it and leaves the rest of the mesh. z is not tested, since for a 2D
            // polyline it holds the bulge.
            if (!AllFinite({p.x, p.y})) {
                return;
            }
            line->emplace_back(p.x, p.y);
        }
        // Two points are already joined by their one segment, so closing them would only retrace
        // it.
        if (closed && count > 2) {
            line->push_back(line->front());
        }
        const std::size_t points = line->size();
        AddItem(new tLineStringItem(std::move(line), style), *entry, points);
    };
    for (std::size_t row = 0; row < rows; ++row) {
        addLine(columns, (flags & kMeshClosedInN) != 0,
                [&](std::size_t k) -> const tPoint3& { return positions[row * columns + k]; });
    }
    for (std::size_t column = 0; column < columns; ++column) {
        // Lines down the columns close on flag bit 1, those along the rows on kMeshClosedInN, so a
        // mesh can be closed in either direction independently.
        addLine(rows, (flags & 1) != 0,
                [&](std::size_t k) -> const tPoint3& { return positions[k * columns + column]; });
    }
}

// Puts the polyline state back to "none open". It runs both when a header arrives and at the
// sequence end, so vertices left from an unfinished polyline cannot leak into the next one.
void tDXFImporter::ClearPolyline()
{
    m_inPolyline = false;
    m_polyface = false;
    m_faces.clear();
    m_vertexCount = 0;
    m_polyline2D.reset();
    m_polyline3D.reset();
    m_vertices.reset();
    m_points.reset();
}

void tDXFImporter::OnPolyline2D(tDXFPolyline2D& r)
{
    ClearPolyline();
    m_inPolyline = true;
    // The header is copied because its flags, counts, colour and layer are needed again at the
    // sequence end, after the handler's reference may be gone.
    m_polyline2D = std::make_unique<tDXFPolyline2D>(r);
    m_polyline2D->extrusion = VertexExtrusion(r);  // what maps the vertices
    m_polyface = (r.flags & kPolyfaceMesh) != 0;
    m_vertices = std::make_unique<std::vector<tPoint3>>();
}

namespace {

// A polyface mesh's face record: flagged 128 without 64 (its positions
// carry both).
bool IsFaceRecord(std::int32_t flags)
{
    return (flags & 128) != 0 && (flags & 64) == 0;
}

}  // namespace

void tDXFImporter::OnVertex2D(tDXFVertex2D& r)
{
    // Vertices with no open 2D polyline are ignored, as are those with flag bit 16 set.
    if (!m_polyline2D || !m_vertices || (r.flags & 16) != 0) {
        return;
    }
    // Face records hold corner numbers rather than a position. They must stay out of m_vertices,
    // or the numbering the faces refer to would shift.
    if (m_polyface && IsFaceRecord(r.flags)) {
        m_faces.push_back(r.face);
        return;
    }
    const tDXFPoint2 world = DXFOcsToWcs({r.x, r.y}, m_polyline2D->extrusion);
    const QPointF p = MapPoint2D(world.x, world.y);
    const double bulgeSign = m_polyline2D->extrusion.z < 0.0 ? -1.0 : 1.0;
    // The third value is the bulge, not a height, as AddBulgedRuns expects. Its sign turns when
    // the normal points down, as in OnLwPolyline.
    m_vertices->emplace_back(p.x(), p.y(), r.bulge * bulgeSign);
    ++m_vertexCount;
}

void tDXFImporter::OnSeqEnd2D(tDXFSeqEnd2D& r, std::int32_t& status)
{
    (void)r;
    (void)status;
    // The order of the tests decides the result: polyface first, then polygon mesh, then an
    // ordinary polyline of at least two vertices. The state is cleared whichever branch is taken,
    // even if nothing was drawn.
    if (m_inPolyline && m_polyline2D && m_vertices && m_polyface) {
        AddFaceEdges(*m_vertices, *m_polyline2D);
    } else if (m_inPolyline && m_polyline2D && m_vertices
               && (m_polyline2D->flags & kPolygonMesh) != 0) {
        AddMeshGrid(*m_vertices, *m_polyline2D, m_polyline2D->flags, m_polyline2D->mCount,
                    m_polyline2D->nCount);
    } else if (m_inPolyline && m_polyline2D && m_vertices && m_vertexCount >= 2) {
        if ((m_polyline2D->flags & 1) != 0) {
            m_vertices->push_back(m_vertices->front());
        }
        tLineStyleBase* style = FlatLineStyle(*m_polyline2D);
        AddBulgedRuns(*m_vertices, style, *GetLayerEntry(*m_polyline2D));
    }
    ClearPolyline();
}

void tDXFImporter::OnPolyline3D(tDXFPolyline3D& r)
{
    ClearPolyline();
    m_inPolyline = true;
    m_polyline3D = std::make_unique<tDXFPolyline3D>(r);
    m_polyline3D->extrusion = VertexExtrusion(r);  // what maps the vertices
    m_polyface = (r.flags & kPolyfaceMesh) != 0;
    m_points = std::make_unique<tPointVector>();
}

void tDXFImporter::OnVertex3D(tDXFVertex3D& r)
{
    if (!m_polyline3D || !m_points || (r.flags & 16) != 0) {
        return;
    }
    if (m_polyface && IsFaceRecord(r.flags)) {
        m_faces.push_back(r.face);
        return;
    }
    tDXFPoint3 mapped;
    // Unlike the 2D vertex, the mapped height is kept, so the third value here is a real z.
    MapPoint(mapped, DXFOcsToWcs3D(r.point, m_polyline3D->extrusion));
    m_points->emplace_back(mapped.x, mapped.y, mapped.z);
    ++m_vertexCount;
}

void tDXFImporter::OnSeqEnd3D(tDXFSeqEnd3D& r, std::int32_t& status)
{
    (void)r;
    (void)status;
    if (m_inPolyline && m_polyline3D && m_points && m_polyface) {
        AddFaceEdges(*m_points, *m_polyline3D);
    } else if (m_inPolyline && m_polyline3D && m_points
               && (m_polyline3D->flags & kPolygonMesh) != 0) {
        // The mesh and face helpers read only x and y, so 2D and 3D polylines can share them and
        // both give flat line strings.
        AddMeshGrid(*m_points, *m_polyline3D, m_polyline3D->flags, m_polyline3D->mCount,
                    m_polyline3D->nCount);
    } else if (m_inPolyline && m_polyline3D && m_points && m_points->size() >= 2
               && AllFinite(*m_points)) {
        if ((m_polyline3D->flags & 1) != 0) {
            m_points->push_back(m_points->front());
        }
        tDXFLayerEntry* entry = GetLayerEntry(*m_polyline3D);
        // Read before m_points is moved into the item, which leaves the member null until
        // ClearPolyline resets it.
        const std::size_t count = m_points->size();
        AddItem(new tPolylineItem(std::move(m_points), entry->lineStyle, entry->pointStyle), *entry,
                count);
    }
    ClearPolyline();
}

namespace {

// The corners in the order given (0-based), as a closed outline; SOLID and
// TRACE corners from their object coordinates.
std::unique_ptr<tPointVector> Corners(const tDXFImporter& importer,
                                      const tDXFFourCorner& r,
                                      std::initializer_list<int> order)
{
    const bool planar = r.GetType() != kDXFRecord3DFace;
    auto points = std::make_unique<tPointVector>();
    for (const int i : order) {
        const tDXFPoint3& corner = r.corners[static_cast<std::size_t>(i)];
        tDXFPoint3 p;
        importer.MapPoint(p, planar ? DXFOcsToWcs3D(corner, r.extrusion) : corner);
        points->emplace_back(p.x, p.y, p.z);
    }
    return points;
}

// Exact comparison of the raw coordinates, before any mapping; corners that differ by rounding
// count as distinct.
bool SameCorner(const tDXFPoint3& a, const tDXFPoint3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

// A filled outline is drawn as its edges in the entity's colour, with no
// symbols at the corners: the cache of a drawing keeps none either.
void tDXFImporter::AddOutline(std::unique_ptr<tPointVector> points, const tDXFEntity& record)
{
    tDXFLayerEntry* entry = GetLayerEntry(record);
    const std::size_t count = points->size();
    AddItem(new tPolylineItem(std::move(points), FlatLineStyle(record), nullptr), *entry, count);
}

void tDXFImporter::OnTrace(tDXFTrace& r, std::int32_t& status)
{
    (void)status;
    if (r.cornerCount != 4) {
        return;
    }
    // The corners are stored in zigzag order, so 0, 1, 2, 3 would cross itself. For (0,0), (1,0),
    // (0,1), (1,1) the order 0, 2, 3, 1, 0 goes round the square.
    auto points = Corners(*this, r, {0, 2, 3, 1, 0});
    if (!AllFinite(*points)) {
        return;
    }
    AddOutline(std::move(points), r);
}

void tDXFImporter::OnSolid(tDXFSolid& r, std::int32_t& status)
{
    (void)status;
    if (r.cornerCount != 4) {
        return;
    }
    // A repeated last corner marks a triangle; the outline 0, 1, 3, 0 then avoids an edge of no
    // length. Otherwise 0, 1, 3, 2, 0 undoes the zigzag storage, going round the opposite way to
    // OnTrace.
    auto points = SameCorner(r.corners[2], r.corners[3]) ? Corners(*this, r, {0, 1, 3, 0})
                                                         : Corners(*this, r, {0, 1, 3, 2, 0});
    if (!AllFinite(*points)) {
        return;
    }
    AddOutline(std::move(points), r);
}

void tDXFImporter::On3DFace(tDXF3DFace& r, std::int32_t& status)
{
    (void)status;
    if (r.cornerCount != 3 && r.cornerCount != 4) {
        return;
    }
    // Face corners are stored in ring order, so they are used as they come, with the first
    // repeated to close the outline.
    auto points =
        r.cornerCount == 4 ? Corners(*this, r, {0, 1, 2, 3, 0}) : Corners(*this, r, {0, 1, 2, 0});
    if (!AllFinite(*points)) {
        return;
    }
    tDXFLayerEntry* entry = GetLayerEntry(r);
    const std::size_t count = points->size();
    AddItem(new tPolylineItem(std::move(points), entry->lineStyle, entry->pointStyle), *entry,
            count);
}

// The line is a link between two markers rather than a segment with its own coordinates. The
// markers are hidden, so only the link shows, and they go into the display list as items of their
// own, ahead of the link that refers to them. One line therefore counts as three items.
void tDXFImporter::OnLine3D(tDXFLine3D& r, std::int32_t& status)
{
    (void)status;
    tDXFPoint3 a;
    tDXFPoint3 b;
    MapPoint(a, r.start);
    MapPoint(b, r.end);
    if (!AllFinite({a.x, a.y, a.z, b.x, b.y, b.z})) {
        return;
    }
    tDXFLayerEntry* entry = GetLayerEntry(r);
    tLineStyle local;
    tLineStyleBase* style = MakeEntityLineStyle(r, local, entry->lineStyle);
    auto* first = new tMarkerItem(a.x, a.y, a.z, entry->pointStyle);
    auto* second = new tMarkerItem(b.x, b.y, b.z, entry->pointStyle);
    first->SetVisible(false);
    second->SetVisible(false);
    AddItem(first, *entry);
    AddItem(second, *entry);
    AddItem(new tLinkLineItem(first, second, style), *entry);
}

void tDXFImporter::OnCircle3D(tDXFCircle3D& r, std::int32_t& status)
{
    (void)status;
    if (!(std::fabs(r.radius) > kMinRadius)) {
        return;
    }
    tDXFPoint3 c;
    MapPoint(c, DXFOcsToWcs3D(r.centre, r.extrusion));
    const double radius = ScaleLength(r.radius);
    // The scaled radius is tested together with the centre, as scaling can overflow even when the
    // input was finite.
    if (!AllFinite({c.x, c.y, c.z, radius})) {
        return;
    }
    tDXFLayerEntry* entry = GetLayerEntry(r);
    tLineStyle local;
    tLineStyleBase* style = MakeEntityLineStyle(r, local, entry->lineStyle);
    AddItem(new tCircleItem(c.x, c.y, c.z, radius, style), *entry);
}

void tDXFImporter::OnArc3D(tDXFArc3D& r, std::int32_t& status)
{
    (void)status;
    if (!(std::fabs(r.radius) > kMinRadius)) {
        return;
    }
    tDXFPoint3 centre = r.centre;
    // The end points take the centre's z, so the arc lies in one plane of its object coordinates
    // before the extrusion turns all three points together.
    tDXFPoint3 start{r.centre.x + r.radius * std::cos(r.startAngle),
                     r.centre.y + r.radius * std::sin(r.startAngle), r.centre.z, 0};
    tDXFPoint3 end{r.centre.x + r.radius * std::cos(r.endAngle),
                   r.centre.y + r.radius * std::sin(r.endAngle), r.centre.z, 0};
    DXFTransformArc3D(centre, start, end, r.extrusion);
    tDXFPoint3 c;
    tDXFPoint3 s;
    tDXFPoint3 e;
    MapPoint(c, centre);
    MapPoint(s, start);
    MapPoint(e, end);
    if (!AllFinite({c.x, c.y, c.z, s.x, s.y, s.z, e.x, e.y, e.z})) {
        return;
    }
    tDXFLayerEntry* entry = GetLayerEntry(r);
    tLineStyle local;
    tLineStyleBase* style = MakeEntityLineStyle(r, local, entry->lineStyle);
    auto* first = new tMarkerItem(s.x, s.y, s.z, entry->pointStyle);
    auto* second = new tMarkerItem(e.x, e.y, e.z, entry->pointStyle);
    auto* middle = new tMarkerItem(c.x, c.y, c.z, entry->pointStyle);
    for (tMarkerItem* marker : {first, second, middle}) {
        marker->SetVisible(false);
        AddItem(marker, *entry);
    }
    // The link takes start, end, then centre, the same order as the flat arc item. With its three
    // hidden markers, one arc adds four items to the list.
    AddItem(new tLinkArcItem(first, second, middle, false, style), *entry);
}

// NOLINTEND(cppcoreguidelines-owning-memory)
