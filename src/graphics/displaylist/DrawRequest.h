#pragma once

#include "graphics/displaylist/IndexQuery.h"
#include "graphics/displaylist/RangeIterator.h"
#include "graphics/geometry/Extents.h"

#include <cstdint>
#include <memory>

class tPortView;

/// One unit of drawing work in a display list's queue: draw the items that
/// the query selects into the port, within the rectangle. The request owns
/// its query and, while it is drawn, its iterator; whoever drops a request
/// drops both with it. Moved, not copied.
struct tDrawRequest
{
    tDrawRequest() = default;
    tDrawRequest(std::int32_t requeues, std::int32_t drawn)
        : requeueCount(requeues)
        , drawnCount(drawn)
    {}

    /// The walk being drawn; null while the request waits in the queue.
    std::unique_ptr<tRangeIterator> iterator;
    /// The port drawn into, also the key of its notifier.
    tPortView* port = nullptr;
    /// The index query that selects the items.
    std::unique_ptr<tIndexQuery> query;
    /// The world rectangle to redraw.
    tExtents rect;
    /// How often the request was interrupted and queued again.
    std::int32_t requeueCount = 0;
    /// Items of the query already drawn, skipped when drawing resumes; 0
    /// when the query starts at the item to draw next.
    std::int32_t drawnCount = 0;
};
