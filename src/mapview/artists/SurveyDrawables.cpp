/*
 * Puts features on the map as display items: a symbol for a point, a polyline for a line or closed
 * outline. Each drawable's constructor builds its item and passes it to Adopt, which enters it in
 * the display list, and the destructor takes it out again and deletes it. A line may store one
 * point more than it has vertices, a closing copy of the first. Edits therefore read the bare
 * vertices with Vertices, change them and hand them to Replace, which lets Close add the copy
 * again. Without an item, queries give empty answers and edits do nothing.
 */
#include "mapview/artists/SurveyDrawables.h"

#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/geometry/Clip.h"
#include "graphics/paint/BitmapSymbolStyle.h"
#include "graphics/paint/PortView.h"
#include "mapview/artists/ArtistStyleSet.h"
#include "mapview/artists/FeatureLineStyle.h"
#include "mapview/artists/MapGeometry.h"
#include "mapview/artists/MapPointItem.h"
#include "mapview/artists/MapPolylineItem.h"

#include <algorithm>
#include <array>

namespace {

constexpr plat::RECT kNoRect{-1, -1, -1, -1};

/// How much a highlighted item grows on every side.
constexpr int kHighlightGrowth = 2;

}  // namespace

// The pair (-1, -1) stands for "no pixel": a coordinate is unset, the port has no viewport, or the
// transformed point lies outside the range kPixelMin to kPixelMax. Callers compare against that
// pair before they use the result.
plat::POINT SurveyWorldToPixel(tPortView& port, const tPoint3& world)
{
    plat::POINT pixel{-1, -1};
    if (!IsSet(world.x) || !IsSet(world.y)) {
        return pixel;
    }
    const tViewport* const viewport = port.PeekViewport();
    if (viewport == nullptr) {
        return pixel;
    }
    const QPointF device = viewport->GetFull().TransformPoint(world.x, world.y);
    if (!PointToPixel(device.x(), device.y(), pixel, kPixelMax, kPixelMin)) {
        return {-1, -1};
    }
    return pixel;
}

// ---------------------------------------------------------------------------
// The shared part

tSurveyItemDrawable::tSurveyItemDrawable(std::int32_t key, tDisplayList& list)
    : tSurveyDrawable(key)
    , m_list(list)
{}

// A null item means there is nothing left to take out of the list or delete. Otherwise the item
// leaves the list before it is deleted, so the list does not keep a pointer to freed memory.
tSurveyItemDrawable::~tSurveyItemDrawable()
{
    if (m_item == nullptr) {
        return;
    }
    // Fetched before the removal, because the layer's extents are recomputed afterwards, when the
    // item no longer counts towards them.
    tLayer* layer = m_item->GetLayer();
    tItemList removed;
    m_list.RemoveItem(removed, m_item);
    if (layer != nullptr) {
        m_list.RecomputeLayerExtentsOf(layer);
    }
    delete m_item;  // NOLINT(cppcoreguidelines-owning-memory): the drawable owns its item
}

// Takes ownership of the item. It stays hidden until its owner and layer are set and the list
// holds it, so it first becomes visible fully set up.
void tSurveyItemDrawable::Adopt(tItem* item, tLayer& layer)
{
    m_item = item;
    item->SetOwner(this);
    item->SetVisible(false);
    item->SetLayer(&layer);
    m_list.AddItem(item, true);
    item->SetVisible(true);
}

void tSurveyItemDrawable::SetHighlight(bool on)
{
    if (m_item == nullptr) {
        return;
    }
    // The quiet setter's result is ignored and the item is invalidated explicitly, so switching on
    // a highlight that is already on still requests a redraw.
    if (on) {
        (void)m_item->SetSelectedQuietly(true);
        m_list.InvalidateItem(m_item, true);
    } else {
        m_item->SetSelected(false);
    }
}

bool tSurveyItemDrawable::IsHighlighted() const
{
    return m_item != nullptr && m_item->IsSelected();
}

// ---------------------------------------------------------------------------
// Point drawable

tSurveyPointDrawable::tSurveyPointDrawable(std::int32_t key,
                                           tDisplayList& list,
                                           tLayer& layer,
                                           double x,
                                           double y,
                                           double radius,
                                           const tArtistStyleSet& styles)
    : tSurveyItemDrawable(key, list)
{
    Adopt(new tMapPointItem(x, y, radius, styles.symbolStyle, styles.precisionStyle), layer);
}

tSurveyDrawable* tSurveyPointDrawable::QueryType(std::uint16_t type)
{
    return type == kType ? this : tSurveyItemDrawable::QueryType(type);
}

// The unchecked cast holds because the constructor adopts nothing but a tMapPointItem; a null item
// stays null.
tMapPointItem* tSurveyPointDrawable::Point() const
{
    return static_cast<tMapPointItem*>(GetItem());
}

tPoint3 tSurveyPointDrawable::GetFirstPoint() const
{
    const tMapPointItem* point = Point();
    return point != nullptr ? point->GetPosition() : tPoint3();
}

plat::RECT tSurveyPointDrawable::GetDeviceRect(tPortView& port) const
{
    const tMapPointItem* point = Point();
    if (point == nullptr) {
        return kNoRect;
    }
    const plat::POINT p = SurveyWorldToPixel(port, point->GetPosition());
    if (p == plat::POINT{-1, -1}) {
        return kNoRect;
    }
    int ox = 0;
    int oy = 0;
    int w = 0;
    int h = 0;
    // A symbol style that is not a bitmap, or no style, leaves offset and size at zero, and the
    // rectangle shrinks to the point's own pixel column.
    if (const auto* symbol = dynamic_cast<const tBitmapSymbolStyle*>(point->GetSymbolStyle())) {
        ox = symbol->GetOffset().x();
        oy = symbol->GetOffset().y();
        w = symbol->GetBitmapWidth();
        h = symbol->GetBitmapHeight();
    }
    // The offset leads from the bitmap's top left corner to the point, and the top edge gets one
    // extra pixel. A point at (100, 50) with a 16 by 16 bitmap and offset (8, 8) gives (92, 41,
    // 108, 58), or (90, 39, 110, 60) when selected.
    plat::RECT rect{p.x - ox, p.y - oy - 1, p.x - ox + w, p.y - oy + h};
    if (point->IsSelected()) {
        rect.left -= kHighlightGrowth;
        rect.right += kHighlightGrowth;
        rect.top -= kHighlightGrowth;
        rect.bottom += kHighlightGrowth;
    }
    return rect;
}

// ---------------------------------------------------------------------------
// Line drawable

tSurveyLineDrawable::tSurveyLineDrawable(std::int32_t key,
                                         tDisplayList& list,
                                         tLayer& layer,
                                         std::unique_ptr<tPointVector> points,
                                         std::unique_ptr<std::vector<std::uint8_t>> flags,
                                         const tArtistStyleSet& styles,
                                         bool closed)
    : tSurveyItemDrawable(key, list)
    , m_closed(closed)
{
    if (!points) {
        points = std::make_unique<tPointVector>();
    }
    if (!flags) {
        flags = std::make_unique<std::vector<std::uint8_t>>();
    }
    // From here on there is one flag per point; missing flags become 0 and surplus ones are
    // dropped.
    flags->resize(points->size(), 0);
    Close(*points, *flags);
    Adopt(new tMapPolylineItem(std::move(points), std::move(flags), styles.lineStyle,
                               styles.symbolStyle, styles.precisionStyle, styles.averagedStyle),
          layer);
}

tSurveyDrawable* tSurveyLineDrawable::QueryType(std::uint16_t type)
{
    return type == kType ? this : tSurveyItemDrawable::QueryType(type);
}

tMapPolylineItem* tSurveyLineDrawable::Line() const
{
    return static_cast<tMapPolylineItem*>(GetItem());
}

// Expects vertices without a closing copy, since a copy already present would be doubled. Closed
// A, B, C becomes A, B, C, A, and an open line of one point becomes A, A. An empty line stays
// empty.
void tSurveyLineDrawable::Close(tPointVector& points, std::vector<std::uint8_t>& flags)
{
    // Worked out again on every call and before the copy is added, so the mark follows the line as
    // it grows past one vertex or shrinks back to one.
    m_single = !m_closed && points.size() == 1;
    if ((m_closed || m_single) && !points.empty()) {
        const tPoint3 first = points.front();
        const std::uint8_t firstFlag = flags.empty() ? 0 : flags.front();
        points.push_back(first);
        // The size less one is the count before the copy, so the first point's flag lands exactly
        // beside the copied point.
        flags.resize(points.size() - 1, 0);
        flags.push_back(firstFlag);
    }
}

// Leaves out the copy that Close added: a stored A, B, C, A counts 3 and a stored A, A counts 1.
int tSurveyLineDrawable::VertexCount() const
{
    const tMapPolylineItem* line = Line();
    if (line == nullptr) {
        return 0;
    }
    const int count = static_cast<int>(line->GetPoints().size());
    return (m_closed || m_single) && count > 0 ? count - 1 : count;
}

// The counterpart of Close: returns the vertices without the copy, with a flag of 0 where the item
// holds fewer flags than points. Without an item the output vectors are left as they were.
void tSurveyLineDrawable::Vertices(tPointVector& points, std::vector<std::uint8_t>& flags) const
{
    const tMapPolylineItem* line = Line();
    if (line == nullptr) {
        return;
    }
    const auto count = static_cast<std::size_t>(VertexCount());
    const tPointVector& all = line->GetPoints();
    const std::vector<std::uint8_t>& allFlags = line->GetFlags();
    points.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count));
    flags.assign(count, 0);
    std::copy_n(allFlags.begin(), std::min(count, allFlags.size()), flags.begin());
}

// Both pointers must be set and hold bare vertices, as Vertices delivers them. They are closed
// before the item takes them over.
void tSurveyLineDrawable::Replace(std::unique_ptr<tPointVector> points,
                                  std::unique_ptr<std::vector<std::uint8_t>> flags)
{
    tMapPolylineItem* line = Line();
    if (line == nullptr) {
        return;
    }
    Close(*points, *flags);
    line->SetPointsAndFlags(std::move(points), std::move(flags));
}

tPoint3 tSurveyLineDrawable::GetFirstPoint() const
{
    const tMapPolylineItem* line = Line();
    if (line == nullptr || line->GetPoints().empty()) {
        return {};
    }
    return line->GetPoints().front();
}

// The closing copy is not searched, so the result is a real vertex number. On equal distances the
// lower number wins, and a line without vertices answers 0.
int tSurveyLineDrawable::NearestVertex(const tPoint3& point) const
{
    const tMapPolylineItem* line = Line();
    if (line == nullptr) {
        return 0;
    }
    const tPointVector& points = line->GetPoints();
    int nearest = 0;
    double best = 0.0;
    const int count = VertexCount();
    for (int i = 0; i < count; ++i) {
        const tPoint3& p = points[static_cast<std::size_t>(i)];
        const double distance = PlanarDistance(point.x, point.y, p.x, p.y);
        if (i == 0 || distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

plat::RECT tSurveyLineDrawable::GetDeviceRect(tPortView& port) const
{
    const tMapPolylineItem* line = Line();
    if (line == nullptr) {
        return kNoRect;
    }
    const tRefHandle<tViewport> viewport = port.GetViewport();
    tExtents extents;
    if (!viewport || !line->GetMapExtents(*viewport, extents, false) || extents.IsEmpty()) {
        return kNoRect;
    }
    // All four corners are converted and their minimum and maximum taken, because a viewport that
    // turns or flips the map can make any of them the leftmost or topmost.
    const std::array<tPoint3, 4> corners = {
        tPoint3(extents.x1, extents.y1, 0.0), tPoint3(extents.x2, extents.y1, 0.0),
        tPoint3(extents.x2, extents.y2, 0.0), tPoint3(extents.x1, extents.y2, 0.0)};
    plat::RECT rect = kNoRect;
    bool any = false;
    for (const tPoint3& corner : corners) {
        const plat::POINT p = SurveyWorldToPixel(port, corner);
        if (p == plat::POINT{-1, -1}) {
            continue;
        }
        if (!any) {
            rect = {p.x, p.y, p.x, p.y};
            any = true;
        } else {
            rect.left = std::min(rect.left, p.x);
            rect.top = std::min(rect.top, p.y);
            rect.right = std::max(rect.right, p.x);
            rect.bottom = std::max(rect.bottom, p.y);
        }
    }
    if (rect == kNoRect) {
        return rect;
    }
    int grow = 0;
    // The full line width is added on every side: width 3 on a selected line grows (10, 20, 50,
    // 60) by 5 to (5, 15, 55, 65).
    if (const auto* style = static_cast<const tFeatureLineStyle*>(line->GetLineStyleBase())) {
        grow = style->GetWidth();
    }
    if (line->IsSelected()) {
        grow += kHighlightGrowth;
    }
    return {rect.left - grow, rect.top - grow, rect.right + grow, rect.bottom + grow};
}

// A number outside the vertices changes nothing. Removing vertex 0 of a closed A, B, C leaves B,
// C, B, as the closing copy is made anew from the new first vertex.
void tSurveyLineDrawable::RemoveVertex(int number)
{
    auto points = std::make_unique<tPointVector>();
    auto flags = std::make_unique<std::vector<std::uint8_t>>();
    Vertices(*points, *flags);
    if (number < 0 || static_cast<std::size_t>(number) >= points->size()) {
        return;
    }
    points->erase(points->begin() + number);
    flags->erase(flags->begin() + number);
    Replace(std::move(points), std::move(flags));
}

// A negative number or one past the end appends. In a closed A, B, C, number 3 gives A, B, C, D,
// A, with the new vertex ahead of the closing copy.
void tSurveyLineDrawable::InsertVertex(int number, const tPoint3& point, bool averaged)
{
    auto points = std::make_unique<tPointVector>();
    auto flags = std::make_unique<std::vector<std::uint8_t>>();
    Vertices(*points, *flags);
    const auto at = number < 0 || static_cast<std::size_t>(number) > points->size()
                        ? points->size()
                        : static_cast<std::size_t>(number);
    points->insert(points->begin() + static_cast<std::ptrdiff_t>(at), point);
    flags->insert(flags->begin() + static_cast<std::ptrdiff_t>(at), averaged ? 1 : 0);
    Replace(std::move(points), std::move(flags));
}

void tSurveyLineDrawable::AppendVertices(const tPointVector& points,
                                         const std::vector<std::uint8_t>& flags,
                                         tPortView* port)
{
    tMapPolylineItem* line = Line();
    if (line == nullptr || points.empty()) {
        return;
    }
    // Fitted to the new points, one flag each: three points with the single flag 1 get 1, 0, 0.
    std::vector<std::uint8_t> added(
        flags.begin(),
        flags.begin() + static_cast<std::ptrdiff_t>(std::min(flags.size(), points.size())));
    added.resize(points.size(), 0);
    // Without a closing copy the stored points end with the last vertex, so the new ones can be
    // added in place.
    if (!m_closed && !m_single) {
        if (port != nullptr) {
            int slot = tDisplayList::kNoSlot;
            const std::uint16_t bit = GetList().GetPortBit(port, slot);
            // The port is passed on only if its bit is in the line's port mask.
            if ((line->GetPortMask() & bit) == 0) {
                port = nullptr;
            }
        }
        // The flags first: a drawing thread reads one per point it draws.
        line->AppendFlags(added);
        line->AddPoints(points, port);
        return;
    }
    // With a copy at the end the points must go in before it, so the line is rebuilt: a stored A,
    // A plus B becomes a plain A, B, and a closed A, B, C, A plus D becomes A, B, C, D, A.
    auto all = std::make_unique<tPointVector>();
    auto allFlags = std::make_unique<std::vector<std::uint8_t>>();
    Vertices(*all, *allFlags);
    all->insert(all->end(), points.begin(), points.end());
    allFlags->insert(allFlags->end(), added.begin(), added.end());
    Replace(std::move(all), std::move(allFlags));
}
