/*
 * Converts the coordinates of a display list or a backdrop list in place and reports a status
 * code. The constructor used decides which list pointer is set, and Run picks the matching path
 * from it. Both paths first convert the list's overall extent, so an unusable conversion is found
 * before an object is touched. They then convert objects one by one under the list's lock,
 * stopping at the first refusal or cancellation without undoing earlier ones. Afterwards the
 * derived data is brought up to date: layer extents and port redraws for one kind, bounds and
 * left-edge order for the other.
 */
#include "graphics/fastbackdrop/DisplayListReprojector.h"

#include "graphics/displaylist/DisplayList.h"
#include "graphics/fastbackdrop/BackdropDisplayList.h"
#include "graphics/paint/PortView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// The comparison is exact, so a box with a single non-zero edge, such as 0, 0, 0, 5, does not
// count.
bool IsAllZero(const tExtents& e)
{
    return e.x1 == 0.0 && e.y1 == 0.0 && e.x2 == 0.0 && e.y2 == 0.0;
}

}  // namespace

tDisplayListReprojector::tDisplayListReprojector(tDisplayList* list,
                                                 tFbkPointConverter convertPoint,
                                                 tItemConverter convertItem,
                                                 tProgress progress,
                                                 void* user)
    : m_displayList(list)
    , m_convertPoint(std::move(convertPoint))
    , m_convertItem(std::move(convertItem))
    , m_progress(progress)
    , m_user(user)
{}

tDisplayListReprojector::tDisplayListReprojector(tBackdropDisplayList* list,
                                                 tFbkPointConverter convertPoint,
                                                 tItemConverter convertItem,
                                                 tProgress progress,
                                                 void* user)
    : m_backdropList(list)
    , m_convertPoint(std::move(convertPoint))
    , m_convertItem(std::move(convertItem))
    , m_progress(progress)
    , m_user(user)
{}

// All four corners are needed because a conversion may rotate. With (x, y) becoming (x - y, x +
// y), the box 0,0 to 2,2 gives corners (0,0), (0,4), (2,2) and (-2,2), so the result is -2,0 to
// 2,4; two opposite corners alone would give a box without width. The caller's extent is written
// only on success.
bool tDisplayListReprojector::ConvertExtent(tExtents& extent) const
{
    std::array<QPointF, 4> corners = {QPointF(extent.x1, extent.y1), QPointF(extent.x2, extent.y1),
                                      QPointF(extent.x2, extent.y2), QPointF(extent.x1, extent.y2)};
    tExtents converted(1);
    for (QPointF& corner : corners) {
        // A converter may answer true and still deliver infinity or NaN, which would spoil the
        // box.
        if (!m_convertPoint(corner) || !std::isfinite(corner.x()) || !std::isfinite(corner.y())) {
            return false;
        }
        converted.IncludePoint(corner.x(), corner.y());
    }
    extent = converted;
    return true;
}

std::uint32_t tDisplayListReprojector::Run()
{
    if (m_displayList == nullptr && m_backdropList == nullptr) {
        return kFbkStatusNoSourceList;
    }
    // Both converters are required on either path, although the backdrop path calls only the point
    // conversion.
    if (!m_convertPoint || !m_convertItem) {
        return kFbkStatusNoConverter;
    }
    return m_displayList != nullptr ? RunDisplayList() : RunBackdropList();
}

std::uint32_t tDisplayListReprojector::RunDisplayList()
{
    tDisplayList& list = *m_displayList;
    tExtents extent = list.GetExtents(true);
    if (extent.IsEmpty() || IsAllZero(extent)) {
        return kFbkStatusEmptySource;
    }
    // The converted extent is not used further here; this is a trial that ends the run while the
    // items are still unchanged.
    if (!ConvertExtent(extent)) {
        return kFbkStatusBadSourceExtent;
    }
    std::uint32_t result = kFbkStatusOk;
    const bool keepLayerExtents = list.GetKeepLayerExtents();
    {
        const tListLock lock(list);
        list.SetKeepLayerExtents(false);
        list.SetQuietChanges(true);
        std::vector<tItem*> items;
        list.CollectItems(items, nullptr, nullptr);
        const auto point3 = [this](tPoint3& p) {
            QPointF plane(p.x, p.y);
            // The conversion works on a copy, so a refused point keeps its old coordinates.
            if (!m_convertPoint(plane)) {
                return false;
            }
            p.x = plane.x();
            p.y = plane.y();
            return true;
        };
        for (std::uint32_t i = 0; i < items.size(); ++i) {
            tItem& item = *items[i];
            // The item's change re-indexes it; nothing is drawn until the
            // end.
            if (!item.TransformPoints(point3) || !m_convertItem(item, m_convertPoint)) {
                result = kFbkStatusObjectRefused;
                break;
            }
            // Asked after the item is converted: cancelling at index 4 leaves items 0 to 4
            // converted, and cancelling at the last index still reports a cancelled run.
            if (m_progress != nullptr && m_progress(m_user, i)) {
                result = kFbkStatusConversionCancelled;
                break;
            }
        }
        // Both breaks lead here too, so a stopped run also restores the settings.
        list.SetQuietChanges(false);
        list.SetKeepLayerExtents(keepLayerExtents);
    }
    // Also done after a stopped run, since some items may already have moved.
    list.RecomputeLayerExtents();
    // Each port once, over what it shows.
    for (int slot = 0; slot < tDisplayList::kPortSlots; ++slot) {
        if (tPortView* port = list.GetPort(slot); port != nullptr) {
            list.QueueDraw(port, port->ClientWorldExtents(), true, true);
        }
    }
    return result;
}

std::uint32_t tDisplayListReprojector::RunBackdropList()
{
    tBackdropDisplayList& list = *m_backdropList;
    // The union of the layer extents; a file without layers has its own.
    tExtents original = list.GetExtent(true);
    if (original.IsEmpty()) {
        original = list.GetExtent(false);
    }
    if (original.IsEmpty() || IsAllZero(original)) {
        return kFbkStatusEmptySource;
    }
    tExtents extent = original;
    if (!ConvertExtent(extent)) {
        return kFbkStatusBadSourceExtent;
    }
    std::vector<tFBKPrimitive*> primitives;
    list.CollectAll(primitives);
    std::uint32_t result = kFbkStatusOk;
    {
        const tListLock lock(list);
        for (std::uint32_t i = 0; i < primitives.size(); ++i) {
            if (!primitives[i]->Transform(m_convertPoint)) {
                result = kFbkStatusObjectRefused;
                break;
            }
            if (m_progress != nullptr && m_progress(m_user, i)) {
                result = kFbkStatusConversionCancelled;
                break;
            }
        }
        // A stopped run keeps its former file and layer extents.
        if (result == kFbkStatusOk) {
            // The file's extent follows the conversion. Converted corners
            // need not bound what lay between them (a projection bends
            // straight edges), so it takes in every primitive's edges too:
            // the range walks over the extent must meet them all. The
            // width is taken from the converted primitives below, as one
            // converted at a single corner can come out too small.
            for (const tFBKPrimitive* primitive : primitives) {
                const double left = primitive->GetLeft();
                const double right = primitive->GetRight();
                if (std::isfinite(left) && std::isfinite(right)) {
                    extent.x1 = std::min(extent.x1, left);
                    extent.x2 = std::max(extent.x2, right);
                }
            }
            // The zero width is provisional; Reorder below replaces it with the largest width
            // found among the primitives.
            list.SetBounds(extent, 0.0);
            // The 8-bit index cannot wrap before the loop ends, as the count is at most 255. If a
            // layer fails, those before it keep their converted extents.
            for (std::uint8_t i = 0; i < list.GetLayerCount(); ++i) {
                tExtents layer = list.GetLayerExtent(i);
                if (!ConvertExtent(layer)) {
                    result = kFbkStatusBadSourceExtent;
                    break;
                }
                list.SetLayerExtent(i, layer);
            }
        }
        // Converted primitives, also those of a stopped run, may have left
        // their order.
        list.Reorder(0.0);
    }
    return result;
}
