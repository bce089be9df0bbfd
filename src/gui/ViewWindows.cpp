/*
 * Maps a window kind's number to the resource id of its window, giving 0 for a number outside the
 * table.
 */
#include "gui/ViewWindows.h"

#include "resources/ResourceIds.h"

#include <array>

int tViewWindows::GetResourceId(int kind)
{
    // The position is the kind: 9 and 10 share wnd::kWaypointDialog, 12 and 13 wnd::kVectorDialog.
    static constexpr std::array<int, tWindowLayout::kKindCount> kResources = {
        wnd::kMainFrame,          wnd::kMap,
        wnd::kTimeLine,           wnd::kPositionProperties,
        wnd::kEditFeature,        wnd::kFindNote,
        wnd::kFindFeature,        wnd::kDeleteFeatures,
        wnd::kWaypointProperties, wnd::kWaypointDialog,
        wnd::kWaypointDialog,     wnd::kLocalSite,
        wnd::kVectorDialog,       wnd::kVectorDialog,
        wnd::kEnterAttributes};
    return kind >= 0 && kind < tWindowLayout::kKindCount ? kResources[kind] : 0;
}
