/*
 * Keeps one compile-time table of the window kinds and answers from it: the whole table, one row
 * by its number, or the list that describes the kinds to the window layout. Row i must carry
 * number i + 1, which lets the lookup index the table instead of searching it; a row out of order
 * stops the build.
 */
#include "app/WindowKinds.h"

#include "mapview/ui/MapView.h"
#include "views/ui/entry/EnterAttributesView.h"
#include "views/ui/localsites/LocalSiteView.h"
#include "views/ui/query/QueryViews.h"
#include "views/ui/search/SearchViews.h"
#include "views/ui/timeline/TimeLineView.h"
#include "views/ui/waypoints/WaypointDialog.h"
#include "views/ui/waypoints/WaypointManagerView.h"

#include <array>

namespace {

constexpr std::array kWindowKinds = {
    CMapView::kWindowKind,   CTimeLineView::kWindowKind,
    kPositionPropertiesKind, kEditFeatureKind,
    kFindNoteKind,           kFindFeatureKind,
    kDeleteFeaturesKind,     kWaypointPropertiesKind,
    kNewWaypointKind,        kEditWaypointKind,
    kLocalSiteKind,          kAddVectorKind,
    kEditVectorKind,         kEnterAttributesKind,
};

// The window layout keeps one place for each kind, by its number.
constexpr bool NumberedInOrder()
{
    for (std::size_t i = 0; i < kWindowKinds.size(); ++i) {
        if (kWindowKinds[i].kind != static_cast<int>(i) + 1) {
            return false;
        }
    }
    return true;
}
static_assert(NumberedInOrder(), "one row per window kind, in the order of their numbers");

}  // namespace

std::span<const tWindowKind> GetWindowKinds()
{
    return kWindowKinds;
}

const tWindowKind* FindWindowKind(int kind)
{
    // Kind 0, the main frame, has no row and gets null; with 14 rows, kind 14 is the last that is
    // found, at index 13.
    if (kind < 1 || kind > static_cast<int>(kWindowKinds.size())) {
        return nullptr;
    }
    return &kWindowKinds[static_cast<std::size_t>(kind - 1)];
}

std::vector<tLayoutKind> GetLayoutKinds()
{
    std::vector<tLayoutKind> kinds;
    kinds.reserve(kWindowKinds.size());
    for (const tWindowKind& row : kWindowKinds) {
        // Given no length, fromUtf16 reads up to a terminating zero, so each layout name must end
        // in one.
        kinds.push_back(
            {row.kind, QString::fromUtf16(row.layoutName), row.frame == tKindFrame::Dialog});
    }
    return kinds;
}
