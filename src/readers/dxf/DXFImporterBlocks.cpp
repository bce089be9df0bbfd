// Block definitions kept as record copies, and INSERT drawing them through
// the entity callbacks.
#include "readers/dxf/DXFImporter.h"
#include "readers/dxf/DXFOcs.h"
#include "readers/dxf/DXFStatus.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <type_traits>
#include <utility>

namespace {

// Copies by the static type of the argument, so it must be called with the record's exact type.
// Through a base reference it would cut off the derived fields, which is why texts are cloned
// instead.
template <typename Record>
std::unique_ptr<tDXFEntity> CopyOf(const Record& record)
{
    return std::make_unique<Record>(record);
}

// The object coordinates of an extrusion to the world's, as a matrix: its
// columns are the images of the axes.
tMatrix OcsMatrix(const tDXFNormal& normal)
{
    tMatrix m;
    m.SetIdentity();
    // The default extrusion changes nothing, so the axes need not be computed.
    if (normal.x == 0.0 && normal.y == 0.0 && normal.z == 1.0) {
        return m;
    }
    std::array<std::array<double, 3>, 3> axes{};
    // Pass i sets one component to 1 and sends that unit axis through the conversion. For the
    // normal (0, 0, −1) the x axis comes out as (−1, 0, 0) and the y axis stays, so such an
    // extrusion mirrors the block in plan.
    for (std::size_t i = 0; i < 3; ++i) {
        tDXFPoint3 axis;
        (i == 0 ? axis.x : i == 1 ? axis.y : axis.z) = 1.0;
        axis = DXFOcsToWcs3D(axis, normal);
        axes[i] = {axis.x, axis.y, axis.z};
    }
    return tMatrix::FromColumns(axes[0], axes[1], axes[2]);
}

}  // namespace

template <typename Insert>
tDXFImporter::tInsertPlacement tDXFImporter::PlacementOf(const Insert& insert)
{
    tInsertPlacement p;
    // A 2D insert lies at height 0 and leaves zScale at its default of 1.
    if constexpr (std::is_same_v<Insert, tDXFInsert2D>) {
        p.point = {insert.point.x, insert.point.y, 0.0, 0};
    } else {
        p.point = insert.point;
        p.zScale = insert.zScale;
    }
    p.xScale = insert.xScale;
    p.yScale = insert.yScale;
    p.rotation = insert.rotation;
    p.normal = insert.extrusion;
    // 0 and 1 both mean one; a negative count is none of the format's.
    p.columns = std::max<std::int32_t>(insert.columnCount, 1);
    // At least one row and one column, so the copy loops of DrawInsert run and the product in
    // InsertExpansion is never zero.
    p.rows = std::max<std::int32_t>(insert.rowCount, 1);
    p.columnSpacing = insert.columnSpacing;
    p.rowSpacing = insert.rowSpacing;
    return p;
}

// The copy of the array at (column, row): scale, then rotation, then the
// point moved by the spacings along the turned axes, all in the insert's
// object coordinates, then to the world's.
tMatrix tDXFImporter::tInsertPlacement::Copy(std::int32_t column, std::int32_t row) const
{
    // The spacings turn with the insert but are not scaled by it. With the point (100, 50), a
    // quarter turn, a column spacing of 10 and column 2, dx is 20 and the copy lands at (100, 70).
    // The rotation is in radians.
    const double dx = column * columnSpacing;
    const double dy = row * rowSpacing;
    const double c = std::cos(rotation);
    const double s = std::sin(rotation);
    tMatrix m;
    m.SetIdentity();
    m.SetScale(xScale, yScale, zScale);
    m.Rotate(rotation);
    m.SetTranslation(point.x + c * dx - s * dy, point.y + s * dx + c * dy, point.z);
    // Compose applies the left matrix first, so the extrusion comes after the placement.
    return m.Compose(OcsMatrix(normal));
}

void tDXFImporter::AppendToBlock(std::unique_ptr<tDXFEntity> record)
{
    // A new record changes the count of this block and of the blocks that insert it, so all kept
    // counts are dropped rather than traced.
    m_blockExpansions.clear();
    tDXFBlockContents* contents = FindFoldedBlock(m_currentBlock);
    // The block comes into being with its first record. A name that is met again adds to the same
    // contents.
    if (contents == nullptr) {
        auto made = std::make_unique<tDXFBlockContents>();
        contents = made.get();
        m_blocks.emplace(m_currentBlock, std::move(made));
    }
    contents->Append(std::move(record));
}

tDXFBlockContents* tDXFImporter::FindBlock(const std::string& name)
{
    return FindFoldedBlock(FoldName(DecodeText(name)));
}

tDXFBlockContents* tDXFImporter::FindFoldedBlock(const QString& folded)
{
    // Consecutive records go to one block, so the last hit answers most lookups without a search.
    // The map holds pointers, so adding blocks leaves the cached one valid; erasing a block would
    // require resetting the cache.
    if (m_cachedBlock != nullptr && folded == m_cachedBlockName) {
        return m_cachedBlock;
    }
    const auto found = m_blocks.find(folded);
    if (found == m_blocks.end()) {
        // A miss is not cached, so a block defined later under this name is found.
        return nullptr;
    }
    m_cachedBlockName = folded;
    m_cachedBlock = found->second.get();
    return m_cachedBlock;
}

void tDXFImporter::OnBlockBegin2D(tDXFBlock2D& r)
{
    // Must come before the block's other records, which go to whatever m_currentBlock names. The
    // header itself is stored too: DrawInsert takes the base point from the first record.
    m_currentBlock = FoldName(DecodeText(r.name));
    AppendToBlock(CopyOf(r));
}

void tDXFImporter::OnBlockBegin3D(tDXFBlock3D& r)
{
    m_currentBlock = FoldName(DecodeText(r.name));
    AppendToBlock(CopyOf(r));
}

// This callback and those that follow store copies, because an INSERT draws the records later and
// possibly many times.
void tDXFImporter::OnBlockLwPolyline(tDXFLwPolyline& r)
{
    AppendToBlock(CopyOf(r));
}
// The end marker is stored like a shape, since the polyline's item is made only when its SEQEND is
// replayed.
void tDXFImporter::OnBlockSeqEnd2D(tDXFSeqEnd2D& r)
{
    AppendToBlock(CopyOf(r));
}
void tDXFImporter::OnBlockSeqEnd3D(tDXFSeqEnd3D& r)
{
    AppendToBlock(CopyOf(r));
}
void tDXFImporter::OnBlockVertex2D(tDXFVertex2D& r)
{
    AppendToBlock(CopyOf(r));
}
void tDXFImporter::OnBlockVertex3D(tDXFVertex3D& r)
{
    AppendToBlock(CopyOf(r));
}
void tDXFImporter::OnBlockPolyline2D(tDXFPolyline2D& r)
{
    AppendToBlock(CopyOf(r));
}
void tDXFImporter::OnBlockPolyline3D(tDXFPolyline3D& r)
{
    AppendToBlock(CopyOf(r));
}
void tDXFImporter::OnBlockInsert(tDXFInsert2D& r)
{
    AppendToBlock(CopyOf(r));
}
void tDXFImporter::OnBlockInsert(tDXFInsert3D& r)
{
    AppendToBlock(CopyOf(r));
}
void tDXFImporter::OnBlockSolid(tDXFSolid& r)
{
    AppendToBlock(CopyOf(r));
}
void tDXFImporter::OnBlock3DFace(tDXF3DFace& r)
{
    AppendToBlock(CopyOf(r));
}
void tDXFImporter::OnBlockTrace(tDXFTrace& r)
{
    AppendToBlock(CopyOf(r));
}
void tDXFImporter::OnBlockCircle2D(tDXFCircle2D& r)
{
    AppendToBlock(CopyOf(r));
}
void tDXFImporter::OnBlockCircle3D(tDXFCircle3D& r)
{
    AppendToBlock(CopyOf(r));
}
void tDXFImporter::OnBlockArc2D(tDXFArc2D& r)
{
    AppendToBlock(CopyOf(r));
}
void tDXFImporter::OnBlockArc3D(tDXFArc3D& r)
{
    AppendToBlock(CopyOf(r));
}
void tDXFImporter::OnBlockLine2D(tDXFLine2D& r)
{
    AppendToBlock(CopyOf(r));
}
void tDXFImporter::OnBlockLine3D(tDXFLine3D& r)
{
    AppendToBlock(CopyOf(r));
}
void tDXFImporter::OnBlockPoint(tDXFPointEntity& r)
{
    AppendToBlock(CopyOf(r));
}

void tDXFImporter::OnBlockText(tDXFTextBase& r)
{
    // Clone keeps the real type behind the base reference, TEXT or MTEXT. A text that yields no
    // clone is left out of the block.
    if (std::unique_ptr<tDXFTextBase> clone = r.Clone()) {
        AppendToBlock(std::move(clone));
    }
}

void tDXFImporter::OnInsert2D(tDXFInsert2D& r, std::int32_t& status)
{
    // The null outer frame marks an INSERT of the drawing itself: it is counted in advance and has
    // nobody to inherit from.
    DrawInsert(r, r.blockName, PlacementOf(r), nullptr, status);
}

void tDXFImporter::OnInsert3D(tDXFInsert3D& r, std::int32_t& status)
{
    DrawInsert(r, r.blockName, PlacementOf(r), nullptr, status);
}

bool tDXFImporter::CountExpanded(std::int32_t& status)
{
    // The totals run over the whole read, not over one INSERT. A count equal to the limit still
    // passes; the next record is refused. Items and vertices are tested here again because the
    // count made beforehand is only a lower bound for them.
    ++m_expandedRecords;
    if (m_expandedRecords > m_expansionLimit || m_expandedItems > kMaxExpandedItems
        || m_expandedVertices > kMaxExpandedVertices) {
        status = kDXFStatusTooLarge;
        return false;
    }
    // Expansion makes no group reads: the progress is asked here, so that
    // its dialog stays alive and Cancel works.
    if (m_expandedRecords % kProgressStride == 0 && AskProgressCancelled()) {
        status = kDXFStatusCancelled;
        return false;
    }
    return true;
}

namespace {

// Above every expansion bound, and far from overflowing when added or
// multiplied once more.
constexpr std::int64_t kExpansionCap = std::int64_t{1} << 40;

std::int64_t CappedSum(std::int64_t a, std::int64_t b)
{
    // Needs operands from 0 to the cap, so that the sum stays far inside 64 bits.
    return std::min(a + b, kExpansionCap);
}

std::int64_t CappedProduct(std::int64_t a, std::int64_t b)
{
    if (a == 0 || b == 0) {
        return 0;
    }
    // Dividing first keeps the product from overflowing. For 2147483647 columns and as many rows,
    // the cap divided by b is 512, a is larger, and the cap is returned without multiplying. The
    // zero test above also keeps b from dividing by zero.
    return a > kExpansionCap / b ? kExpansionCap : std::min(a * b, kExpansionCap);
}

/// What a record of a block makes when the block is drawn: the drawing and
/// the count made before it go by the same kinds.
enum class tBlockRecordKind
{
    Shape,           ///< POINT, LINE, CIRCLE, TRACE, SOLID: one item
    Arc,             ///< ARC: one item
    LwPolyline,      ///< LWPOLYLINE: one item of its vertices
    Text,            ///< TEXT, MTEXT: one item
    PolylineStart,   ///< POLYLINE: nothing before its SEQEND
    PolylineVertex,  ///< VERTEX: one vertex of the polyline
    PolylineEnd,     ///< SEQEND: the polyline's item
    Insert,          ///< a nested INSERT: a copy of its block
    None,            ///< block headers, 3DFACE, SHAPE, ATTDEF, ATTRIB
};

// The one place that sorts record types, for BlockExpansion as well as DrawBlockEntity. Both cast
// records by the kind returned, so a type may be listed under LwPolyline, Text or Insert only if
// it is that class. An unlisted type draws nothing but still counts as a record.
tBlockRecordKind BlockRecordKind(const tDXFEntity& record)
{
    switch (record.GetType()) {
    case kDXFRecordPoint:
    case kDXFRecordLine2D:
    case kDXFRecordCircle2D:
    case kDXFRecordTrace:
    case kDXFRecordSolid:
    case kDXFRecordLine3D:
    case kDXFRecordCircle3D:
        return tBlockRecordKind::Shape;
    case kDXFRecordArc2D:
    case kDXFRecordArc3D:
        return tBlockRecordKind::Arc;
    case kDXFRecordLwPolyline:
        return tBlockRecordKind::LwPolyline;
    case kDXFRecordText:
        return tBlockRecordKind::Text;
    case kDXFRecordPolyline2D:
    case kDXFRecordPolyline3D:
        return tBlockRecordKind::PolylineStart;
    case kDXFRecordVertex2D:
    case kDXFRecordVertex3D:
        return tBlockRecordKind::PolylineVertex;
    case kDXFRecordSeqEnd2D:
    case kDXFRecordSeqEnd3D:
        return tBlockRecordKind::PolylineEnd;
    case kDXFRecordInsert2D:
    case kDXFRecordInsert3D:
        return tBlockRecordKind::Insert;
    default:
        return tBlockRecordKind::None;
    }
}

/// Calls `use` with an INSERT record as its own type, 2D or 3D, and answers
/// what it answers.
template <typename Use>
decltype(auto) WithInsert(const tDXFEntity& insert, Use&& use)
{
    // Whatever is not a 2D insert is cast to the 3D one, so the caller must have checked that the
    // record is of kind Insert. `use` has to return the same type for both.
    if (insert.GetType() == kDXFRecordInsert2D) {
        return use(static_cast<const tDXFInsert2D&>(insert));
    }
    return use(static_cast<const tDXFInsert3D&>(insert));
}

}  // namespace

tDXFImporter::tExpansion tDXFImporter::BlockExpansion(const tDXFBlockContents& contents)
{
    // Without kept answers the work would double per level: in a chain of 16 blocks that each
    // insert the next one twice, the last would be counted 32768 times.
    if (const auto found = m_blockExpansions.find(&contents); found != m_blockExpansions.end()) {
        return found->second;
    }
    // The level count of 17 alone makes ExceedsBounds refuse, whatever the totals.
    const tExpansion tooDeep{kExpansionCap, kExpansionCap, kExpansionCap, kMaxInsertDepth + 1};
    if (std::find(m_countingBlocks.begin(), m_countingBlocks.end(), &contents)
        != m_countingBlocks.end()) {
        return tooDeep;  // the block inserts itself: no bound holds it
    }
    if (m_countingBlocks.size() >= static_cast<std::size_t>(kMaxInsertDepth)) {
        // Below the deepest level the drawing reaches: whatever the block
        // holds, the INSERT above is refused. The count goes no deeper, so
        // that a chain of any length costs a bounded stack; its answer is
        // one of this path, not of the block, and is not kept.
        ++m_cutCounts;
        return tooDeep;
    }
    // Compared after the loop: if the counter moved, some block below was cut off by the depth of
    // this path, and the sum may differ when the block is reached by a shorter one. A block found
    // to insert itself does not move the counter, as that answer holds on any path.
    const std::int64_t cutsBefore = m_cutCounts;
    // Pushed before the records are looked at, so that an INSERT leading back here is noticed. The
    // loop is left only by break, which keeps the pop below paired with this push.
    m_countingBlocks.push_back(&contents);
    tExpansion sum;
    sum.levels = 1;
    for (const std::unique_ptr<tDXFEntity>& record : contents.GetRecords()) {
        if (sum.levels > kMaxInsertDepth) {
            break;  // refused whatever follows
        }
        // Counts records that draw nothing as well, because DrawInsert passes each one through
        // CountExpanded.
        sum.records = CappedSum(sum.records, 1);
        tExpansion nested;
        switch (BlockRecordKind(*record)) {
        case tBlockRecordKind::Shape:
        case tBlockRecordKind::Arc:
        case tBlockRecordKind::Text:
        case tBlockRecordKind::PolylineEnd:
            nested.items = 1;
            break;
        case tBlockRecordKind::LwPolyline:
            nested.items = 1;
            nested.vertices = static_cast<std::int64_t>(
                static_cast<const tDXFLwPolyline&>(*record).vertices.size());
            break;
        case tBlockRecordKind::PolylineVertex:
            nested.vertices = 1;
            break;
        case tBlockRecordKind::Insert:
            // Recursion goes through InsertExpansion, which multiplies by the copies of the array.
            // A missing block adds nothing beyond the INSERT record itself.
            nested = WithInsert(*record, [this](const auto& insert) {
                return InsertExpansion(FindBlock(insert.blockName), PlacementOf(insert));
            });
            break;
        // The polyline's item is counted at its SEQEND and its points at the VERTEX records.
        case tBlockRecordKind::PolylineStart:
        case tBlockRecordKind::None:
            break;
        }
        sum.records = CappedSum(sum.records, nested.records);
        sum.items = CappedSum(sum.items, nested.items);
        sum.vertices = CappedSum(sum.vertices, nested.vertices);
        // A block without INSERTs has one level, and one that inserts it has two. Clamping the
        // nested value to 16 before adding keeps the result at 17 at most, which is enough to be
        // refused.
        sum.levels = std::max(sum.levels, std::min(nested.levels, kMaxInsertDepth) + 1);
    }
    m_countingBlocks.pop_back();
    if (m_cutCounts == cutsBefore) {
        m_blockExpansions.emplace(&contents, sum);
    }
    return sum;
}

tDXFImporter::tExpansion tDXFImporter::InsertExpansion(const tDXFBlockContents* contents,
                                                       const tInsertPlacement& placement)
{
    if (contents == nullptr) {
        return {};
    }
    const tExpansion one = BlockExpansion(*contents);
    const std::int64_t copies =
        CappedProduct(std::int64_t{placement.columns}, std::int64_t{placement.rows});
    tExpansion all;
    // The added 1 is the copy itself, which DrawInsert counts before its records. A block of a
    // header and 3 lines, inserted as 3 columns by 2 rows, gives 6 · (4 + 1) = 30 records and 6 ·
    // 3 = 18 items.
    all.records = CappedProduct(copies, CappedSum(one.records, 1));
    all.items = CappedProduct(copies, one.items);
    all.vertices = CappedProduct(copies, one.vertices);
    all.levels = one.levels;
    return all;
}

bool tDXFImporter::ExceedsBounds(const tExpansion& expansion) const
{
    // What earlier INSERTs used is added in, so the bounds hold for the drawing as a whole.
    // Landing exactly on a bound is allowed.
    return expansion.levels > kMaxInsertDepth
           || CappedSum(m_expandedRecords, expansion.records) > m_expansionLimit
           || CappedSum(m_expandedItems, expansion.items) > kMaxExpandedItems
           || CappedSum(m_expandedVertices, expansion.vertices) > kMaxExpandedVertices;
}

void tDXFImporter::DrawInsert(const tDXFEntity& insert,
                              const std::string& blockName,
                              const tInsertPlacement& placement,
                              const tInsertFrame* outer,
                              std::int32_t& status)
{
    // The block of a drawing's own INSERT is at depth 1, matching the levels that BlockExpansion
    // counts. This test bounds the recursion by itself, without relying on that count.
    const int depth = outer != nullptr ? outer->depth + 1 : 1;
    if (depth > kMaxInsertDepth) {
        status = kDXFStatusTooLarge;  // blocks that insert themselves, or a bomb
        return;
    }
    tDXFBlockContents* contents = FindBlock(blockName);
    // A missing block is no error: the hook is told, the status stays as it was and reading goes
    // on.
    if (contents == nullptr) {
        OnMissingBlock(insert);
        return;
    }
    // A drawing's INSERT is counted whole before any of it is drawn: one
    // that would pass a bound is refused at once, not after the work.
    if (outer == nullptr && ExceedsBounds(InsertExpansion(contents, placement))) {
        status = kDXFStatusTooLarge;
        return;
    }
    const auto& records = contents->GetRecords();
    // The base point stays at the origin when the block does not start with a header record.
    tDXFPoint3 base;
    if (!records.empty()) {
        if (const auto* header = dynamic_cast<const tDXFBlock2D*>(records.front().get())) {
            base = {header->basePoint.x, header->basePoint.y, 0.0, 0};
        } else if (const auto* header3 = dynamic_cast<const tDXFBlock3D*>(records.front().get())) {
            base = header3->basePoint;
        }
    }

    tInsertFrame frame;
    frame.depth = depth;
    if (outer == nullptr) {
        // Taken as they are, even layer "0" and colour 0, since there is no INSERT further out.
        frame.layer = insert.layer;
        frame.colour = insert.colour;
    } else {
        // Inherited level by level, as the records themselves inherit.
        frame.layer = insert.layer == "0" ? outer->layer : insert.layer;
        frame.colour = insert.colour == 0 ? outer->colour : insert.colour;
    }
    // Moves the base point to the origin, so that scale and rotation act about it. With the base
    // (10, 0), scale 2 and the insert at (100, 50), the block point (13, 4) becomes (3, 4), then
    // (6, 8), then (106, 58).
    tMatrix toBase;
    toBase.SetIdentity();
    toBase.SetTranslation(-base.x, -base.y, -base.z);

    // Above zero as long as an INSERT draws; a counter, because nested INSERTs come through here
    // too. The loops below use break and never return, so that it is lowered again.
    ++m_insertDepth;
    for (std::int32_t row = 0; row < placement.rows && status == kDXFStatusOk; ++row) {
        for (std::int32_t column = 0; column < placement.columns && status == kDXFStatusOk;
             ++column) {
            // Each copy counts, so that a vast array of an empty block ends too.
            if (!CountExpanded(status)) {
                break;
            }
            // Applied from left to right: off the base point, into this copy's place, and then
            // through the matrix of the surrounding block, which already contains the levels
            // further out.
            frame.matrix = toBase.Compose(placement.Copy(column, row));
            if (outer != nullptr) {
                frame.matrix = frame.matrix.Compose(outer->matrix);
            }
            // Index, not iterator: a nested INSERT of this very block may
            // make the table find it again, but never changes its records.
            tDXFNormal polylineNormal;
            for (std::size_t i = 0; i < records.size() && status == kDXFStatusOk; ++i) {
                // Counted before drawing, so the record that passes a bound is not drawn.
                if (!CountExpanded(status)) {
                    break;
                }
                DrawBlockEntity(frame, *records[i], polylineNormal, status);
            }
        }
    }
    --m_insertDepth;
    if (depth == 1 && m_inPolyline) {
        ClearPolyline();  // a block's POLYLINE without its SEQEND ends with the block
    }
}

tDXFPoint3 tDXFImporter::MapBlockPoint(const tInsertFrame& frame, const tDXFPoint3& point) const
{
    // Starts from a copy so that hasZ is carried over; the matrix overwrites just the three
    // coordinates.
    tDXFPoint3 out = point;
    frame.matrix.TransformPoint3(point.x, point.y, point.z, out.x, out.y, out.z);
    return out;
}

tDXFPoint2 tDXFImporter::MapBlockPoint2(const tInsertFrame& frame, double x, double y) const
{
    // Starts at height 0 and drops the height that comes out, which a tilted extrusion can make
    // nonzero.
    const tDXFPoint3 p = MapBlockPoint(frame, {x, y, 0.0, 0});
    return {p.x, p.y};
}

double tDXFImporter::MapBlockAngle(const tInsertFrame& frame, double angle)
{
    // Sends the unit vector of the angle through the matrix without its translation, and measures
    // the angle of the result. This covers mirrors and unequal scales, where adding the rotation
    // would not do: with xScale −1, 30 degrees becomes 150. The answer lies between −π and π.
    const tMatrix& m = frame.matrix;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return std::atan2(m.Get(1, 0) * c + m.Get(1, 1) * s, m.Get(0, 0) * c + m.Get(0, 1) * s);
}

// Radii and heights scale by the length of the block's x axis in the
// drawing: |sx| for one level.
double tDXFImporter::BlockLengthFactor(const tInsertFrame& frame)
{
    // Always positive or zero: an xScale of −2 gives 2. The y scale has no influence, so a circle
    // under unequal scales stays a circle, sized by x.
    return std::hypot(frame.matrix.Get(0, 0), frame.matrix.Get(1, 0));
}

bool tDXFImporter::IsMirrored(const tInsertFrame& frame)
{
    // The sign of the determinant in the drawing plane. Scales of −1 and 1 give −1, a mirror; −1
    // and −1 give 1, which is a half turn.
    const tMatrix& m = frame.matrix;
    return m.Get(0, 0) * m.Get(1, 1) - m.Get(0, 1) * m.Get(1, 0) < 0.0;
}

namespace {

// The arc's centre, start and end in the drawing, from its object
// coordinates through the block; a mirror swaps the ends, so that the arc
// still runs counter-clockwise.
template <typename MapPoint>
void MapArc(tDXFPoint3& centre,
            double& radius,
            double& startAngle,
            double& endAngle,
            double lengthFactor,
            bool mirrored,
            MapPoint&& map)
{
    // Both ends are computed from the old centre and radius, so these are replaced only
    // afterwards.
    const tDXFPoint3 start = map({centre.x + radius * std::cos(startAngle),
                                  centre.y + radius * std::sin(startAngle), centre.z, 0});
    const tDXFPoint3 end = map({centre.x + radius * std::cos(endAngle),
                                centre.y + radius * std::sin(endAngle), centre.z, 0});
    centre = map(centre);
    startAngle = std::atan2(start.y - centre.y, start.x - centre.x);
    endAngle = std::atan2(end.y - centre.y, end.x - centre.x);
    // The arc from 0 to 90 degrees, mirrored in x, has its ends at 180 and 90. Left so, it would
    // run the long way round; swapped, it goes from 90 to 180.
    if (mirrored) {
        std::swap(startAngle, endAngle);
    }
    radius *= lengthFactor;
}

}  // namespace

// Records on layer "0" take the INSERT's layer, colour 0 (by block) its
// colour; the stored records keep theirs.
void tDXFImporter::InheritFromInsert(const tInsertFrame& frame, tDXFEntity& copy)
{
    // The frame's values were resolved against the outer levels in DrawInsert, so one step is
    // enough at any depth.
    if (copy.layer == "0") {
        copy.layer = frame.layer;
    }
    if (copy.colour == 0) {
        copy.colour = frame.colour;
    }
}

void tDXFImporter::DrawBlockEntity(const tInsertFrame& frame,
                                   const tDXFEntity& record,
                                   tDXFNormal& polylineNormal,
                                   std::int32_t& status)
{
    // The kinds are those BlockExpansion counts by. Making a kind draw more here needs the same
    // change there, or an INSERT could be accepted that later runs into a bound halfway.
    switch (BlockRecordKind(record)) {
    case tBlockRecordKind::Shape:
        DrawBlockShape(frame, record, status);
        break;
    case tBlockRecordKind::Arc:
        DrawBlockArc(frame, record, status);
        break;
    case tBlockRecordKind::LwPolyline:
        DrawBlockLwPolyline(frame, static_cast<const tDXFLwPolyline&>(record), status);
        break;
    case tBlockRecordKind::Text:
        DrawBlockText(frame, static_cast<const tDXFTextBase&>(record), status);
        break;
    case tBlockRecordKind::PolylineStart:
    case tBlockRecordKind::PolylineVertex:
    case tBlockRecordKind::PolylineEnd:
        DrawBlockPolylinePart(frame, record, polylineNormal, status);
        break;
    case tBlockRecordKind::Insert:
        DrawNestedInsert(frame, record, status);
        break;
    case tBlockRecordKind::None:
        break;  // they draw nothing
    }
}

// Points, lines, circles, traces and solids: their points mapped one by
// one, radii scaled.
void tDXFImporter::DrawBlockShape(const tInsertFrame& frame,
                                  const tDXFEntity& record,
                                  std::int32_t& status)
{
    // Each case changes a copy and hands it to the callback that also takes the drawing's own
    // entities. The stored record stays in block coordinates for the next INSERT.
    const double lengthFactor = BlockLengthFactor(frame);
    const auto map = [this, &frame](const tDXFPoint3& p) {
        return MapBlockPoint(frame, p);
    };

    switch (record.GetType()) {
    case kDXFRecordPoint: {
        tDXFPointEntity copy = static_cast<const tDXFPointEntity&>(record);
        InheritFromInsert(frame, copy);
        copy.point = map(copy.point);
        OnPoint(copy, status);
        break;
    }
    case kDXFRecordLine2D: {
        tDXFLine2D copy = static_cast<const tDXFLine2D&>(record);
        InheritFromInsert(frame, copy);
        // Lines, like points, go straight through the matrix: no extrusion is applied to them
        // here.
        copy.start = MapBlockPoint2(frame, copy.start.x, copy.start.y);
        copy.end = MapBlockPoint2(frame, copy.end.x, copy.end.y);
        OnLine2D(copy, status);
        break;
    }
    case kDXFRecordCircle2D: {
        tDXFCircle2D copy = static_cast<const tDXFCircle2D&>(record);
        InheritFromInsert(frame, copy);
        // The centre is in the circle's object coordinates, so the extrusion comes first and the
        // block's matrix second.
        const tDXFPoint2 world = DXFOcsToWcs(copy.centre, copy.extrusion);
        copy.centre = MapBlockPoint2(frame, world.x, world.y);
        // The centre is now in the drawing's coordinates. Left in place, the extrusion would be
        // there for the callback to apply a second time.
        copy.extrusion = tDXFNormal{};
        copy.radius *= lengthFactor;
        OnCircle2D(copy, status);
        break;
    }
    case kDXFRecordTrace: {
        tDXFTrace copy = static_cast<const tDXFTrace&>(record);
        InheritFromInsert(frame, copy);
        // The loop reads the extrusion for each corner, so it may be reset only after the last
        // one.
        for (tDXFPoint3& corner : copy.corners) {
            corner = map(DXFOcsToWcs3D(corner, copy.extrusion));
        }
        copy.extrusion = tDXFNormal{};
        OnTrace(copy, status);
        break;
    }
    case kDXFRecordSolid: {
        tDXFSolid copy = static_cast<const tDXFSolid&>(record);
        InheritFromInsert(frame, copy);
        for (tDXFPoint3& corner : copy.corners) {
            corner = map(DXFOcsToWcs3D(corner, copy.extrusion));
        }
        copy.extrusion = tDXFNormal{};
        OnSolid(copy, status);
        break;
    }
    case kDXFRecordLine3D: {
        tDXFLine3D copy = static_cast<const tDXFLine3D&>(record);
        InheritFromInsert(frame, copy);
        copy.start = map(copy.start);
        copy.end = map(copy.end);
        OnLine3D(copy, status);
        break;
    }
    case kDXFRecordCircle3D: {
        tDXFCircle3D copy = static_cast<const tDXFCircle3D&>(record);
        InheritFromInsert(frame, copy);
        // Same order as in 2D, but the height of the centre is kept.
        copy.centre = map(DXFOcsToWcs3D(copy.centre, copy.extrusion));
        copy.extrusion = tDXFNormal{};
        copy.radius *= lengthFactor;
        OnCircle3D(copy, status);
        break;
    }
    default:
        break;
    }
}

void tDXFImporter::DrawBlockArc(const tInsertFrame& frame,
                                const tDXFEntity& record,
                                std::int32_t& status)
{
    const bool mirrored = IsMirrored(frame);
    const double lengthFactor = BlockLengthFactor(frame);
    const auto map = [this, &frame](const tDXFPoint3& p) {
        return MapBlockPoint(frame, p);
    };

    if (record.GetType() == kDXFRecordArc2D) {
        tDXFArc2D copy = static_cast<const tDXFArc2D&>(record);
        InheritFromInsert(frame, copy);
        // Saved before the reset, because the mapping below still needs it.
        const tDXFNormal normal = copy.extrusion;
        copy.extrusion = tDXFNormal{};
        tDXFPoint3 centre{copy.centre.x, copy.centre.y, 0.0, 0};
        // A mirrored block and a downward extrusion each reverse the arc, and together they cancel
        // out; hence the comparison with != and not an or.
        MapArc(centre, copy.radius, copy.startAngle, copy.endAngle, lengthFactor,
               mirrored != (normal.z < 0.0), [&](const tDXFPoint3& p) {
                   tDXFPoint3 world = DXFOcsToWcs3D(p, normal);
                   // A 2D arc stays in the plane of height 0, whatever height the extrusion gave
                   // it.
                   world.z = 0.0;
                   return map(world);
               });
        copy.centre = {centre.x, centre.y};
        OnArc2D(copy, status);
        return;
    }
    tDXFArc3D copy = static_cast<const tDXFArc3D&>(record);
    InheritFromInsert(frame, copy);
    const tDXFNormal normal = copy.extrusion;
    copy.extrusion = tDXFNormal{};
    MapArc(copy.centre, copy.radius, copy.startAngle, copy.endAngle, lengthFactor,
           mirrored != (normal.z < 0.0),
           [&](const tDXFPoint3& p) { return map(DXFOcsToWcs3D(p, normal)); });
    OnArc3D(copy, status);
}

void tDXFImporter::DrawBlockLwPolyline(const tInsertFrame& frame,
                                       const tDXFLwPolyline& record,
                                       std::int32_t& status)
{
    tDXFLwPolyline copy = record;
    InheritFromInsert(frame, copy);
    // Worked out before the extrusion is reset below. One reversal of the plane turns the bulges;
    // two leave them alone.
    const bool turned = IsMirrored(frame) != (copy.extrusion.z < 0.0);
    double elevation = 0.0;
    for (std::size_t i = 0; i < copy.vertices.size(); ++i) {
        double x = copy.vertices[i].x;
        double y = copy.vertices[i].y;
        double z = copy.elevation;
        // Converts x, y and z in place, from object coordinates to the world's; the elevation
        // serves as the z of each vertex.
        DXFArbitraryAxis(copy.extrusion, x, y, z);
        const tDXFPoint3 p = MapBlockPoint(frame, {x, y, z, 0});
        copy.vertices[i] = {p.x, p.y};
        // The record has a single elevation, so the mapped height of the first vertex stands for
        // the whole. Without vertices it is 0.
        elevation = i == 0 ? p.z : elevation;
        // The sign of a bulge tells the side the arc lies on, so a half circle with bulge 1
        // becomes −1. There may be fewer bulges than vertices, hence the test of the size.
        if (turned && i < copy.bulges.size()) {
            copy.bulges[i] = -copy.bulges[i];
        }
    }
    copy.elevation = elevation;
    copy.extrusion = tDXFNormal{};
    OnLwPolyline(copy, status);
}

void tDXFImporter::DrawBlockText(const tInsertFrame& frame,
                                 const tDXFTextBase& record,
                                 std::int32_t& status)
{
    std::unique_ptr<tDXFTextBase> copy = record.Clone();
    if (!copy) {
        return;
    }
    InheritFromInsert(frame, *copy);
    // Must precede the reads below: the matrix takes world coordinates, and the rotation and both
    // points are fetched after the conversion.
    copy->ToWorld();
    const double rotation = MapBlockAngle(frame, copy->GetRotation());
    copy->SetInsertionPoint(MapBlockPoint(frame, copy->GetInsertionPoint()));
    copy->SetSecondPoint(MapBlockPoint(frame, copy->GetSecondPoint()));
    // Follows the block's x scale, as radii do.
    copy->height *= BlockLengthFactor(frame);
    if (auto* mtext = dynamic_cast<tDXFMText*>(copy.get())) {
        // An MTEXT has a direction vector besides its angle. Both are set from the same mapped
        // rotation so that they agree.
        mtext->xDirection = {std::cos(rotation), std::sin(rotation), 0.0, 0};
    }
    copy->SetRotation(rotation);
    OnText(*copy, status);
}

// A POLYLINE keeps its extrusion for its vertices, which come in object
// coordinates (a polygon mesh's in the world's); the vertices and the SEQEND
// inherit nothing.
void tDXFImporter::DrawBlockPolylinePart(const tInsertFrame& frame,
                                         const tDXFEntity& record,
                                         tDXFNormal& polylineNormal,
                                         std::int32_t& status)
{
    switch (record.GetType()) {
    case kDXFRecordPolyline2D: {
        tDXFPolyline2D copy = static_cast<const tDXFPolyline2D&>(record);
        InheritFromInsert(frame, copy);
        // Saved for the VERTEX records that follow in this copy, then cleared on the polyline
        // itself. DrawInsert makes a fresh normal per copy, so nothing carries over from one copy
        // to the next.
        polylineNormal = VertexExtrusion(copy);
        copy.extrusion = tDXFNormal{};
        OnPolyline2D(copy);
        break;
    }
    case kDXFRecordVertex2D: {
        tDXFVertex2D copy = static_cast<const tDXFVertex2D&>(record);
        // Relies on the POLYLINE having been replayed just before, since a vertex record brings no
        // extrusion of its own.
        const tDXFPoint2 world = DXFOcsToWcs({copy.x, copy.y}, polylineNormal);
        const tDXFPoint2 p = MapBlockPoint2(frame, world.x, world.y);
        copy.x = p.x;
        copy.y = p.y;
        // A bulge turns over under the same rule as in DrawBlockLwPolyline.
        if (IsMirrored(frame) != (polylineNormal.z < 0.0)) {
            copy.bulge = -copy.bulge;
        }
        OnVertex2D(copy);
        break;
    }
    case kDXFRecordSeqEnd2D: {
        tDXFSeqEnd2D copy = static_cast<const tDXFSeqEnd2D&>(record);
        // Takes the status, unlike the start and the vertices, because it is here that the
        // collected points become an item.
        OnSeqEnd2D(copy, status);
        break;
    }
    case kDXFRecordPolyline3D: {
        tDXFPolyline3D copy = static_cast<const tDXFPolyline3D&>(record);
        InheritFromInsert(frame, copy);
        polylineNormal = VertexExtrusion(copy);
        copy.extrusion = tDXFNormal{};
        OnPolyline3D(copy);
        break;
    }
    case kDXFRecordVertex3D: {
        tDXFVertex3D copy = static_cast<const tDXFVertex3D&>(record);
        // Without a bulge to turn, only the position changes; its height is kept.
        copy.point = MapBlockPoint(frame, DXFOcsToWcs3D(copy.point, polylineNormal));
        OnVertex3D(copy);
        break;
    }
    case kDXFRecordSeqEnd3D: {
        tDXFSeqEnd3D copy = static_cast<const tDXFSeqEnd3D&>(record);
        OnSeqEnd3D(copy, status);
        break;
    }
    default:
        break;
    }
}

void tDXFImporter::DrawNestedInsert(const tInsertFrame& frame,
                                    const tDXFEntity& record,
                                    std::int32_t& status)
{
    // Passes this frame as the outer one, so the nested block composes with its matrix and
    // inherits its layer and colour. The frame belongs to the calling DrawInsert and outlives the
    // call.
    WithInsert(record, [&](const auto& nested) {
        DrawInsert(nested, nested.blockName, PlacementOf(nested), &frame, status);
    });
}
