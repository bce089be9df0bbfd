#pragma once

// What the sources of the internet map layer share: the job that reads an
// answer's image, and the lock and rectangle helpers of both drawings.

#include "backgrounds/images/BackgroundRasterFile.h"
#include "backgrounds/webmap/WebMapLayer.h"
#include "comui/coord/CoordinateConverter.h"
#include "graphics/geometry/Extents.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct tWebMapLayer::tDecodeJob
{
    int tag = 0;
    int resets = 0;  // ResetRequests before it was read
    std::string path;
    tImageSize asked;
    std::unique_ptr<CtCoordinateConverter> converter;
    std::uint64_t limit = 0;
    tOpenedImage opened;  // filled by the thread
    std::thread thread;
    std::atomic<bool> done{false};
};

namespace webmap_layer {

inline bool IsFinite(const tExtents& e)
{
    return std::isfinite(e.x1) && std::isfinite(e.y1) && std::isfinite(e.x2) && std::isfinite(e.y2);
}

/// The part of `rect` inside `limit`; empty when they do not meet.
inline tExtents Clip(tExtents rect, tExtents limit)
{
    rect.Normalize(0);
    limit.Normalize(0);
    if (!rect.Intersects(limit)) {
        return tExtents(1);
    }
    tExtents out;
    out.Set(std::max(rect.x1, limit.x1), std::max(rect.y1, limit.y1), std::min(rect.x2, limit.x2),
            std::min(rect.y2, limit.y2));
    return out;
}

/// The lock when it comes within the layer's wait, else none. Spins with
/// yields: the other side holds it only to swap pointers and extents.
inline std::unique_lock<std::mutex> TryLockFor(std::mutex& mutex)
{
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(tWebMapLayer::kLockWaitMs);
    do {
        std::unique_lock<std::mutex> lock(mutex, std::try_to_lock);
        if (lock.owns_lock()) {
            return lock;
        }
        std::this_thread::yield();
    } while (std::chrono::steady_clock::now() < deadline);
    return {};
}

}  // namespace webmap_layer
