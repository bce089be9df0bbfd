/*
 * Maps a view kind to its resource id by position in a table, so the entries must stay in kind
 * order; kind 4 gives 10003, and a kind out of range gives 0.
 */
#include "shell/ui/ViewWindows.h"

#include <array>

int tViewWindows::GetResourceId(int kind)
{
    static constexpr std::array<int, tWindowLayout::kKindCount> kResources = {
        10000, 10001, 10002, 10004, 10003, 10005, 10006, 10018,
        10007, 358,   358,   10008, 1769,  1769,  10009};
    return kind >= 0 && kind < tWindowLayout::kKindCount ? kResources[kind] : 0;
}
