/*
 * Draws shapefile shapes that carry z values and measures through the base importer's handlers for
 * flat shapes. Each override reduces its points to x and y and calls the handler of the matching
 * flat shape. The overrides for several points share one buffer, filled by Flatten, and pass
 * nothing on once the import is stopped.
 */
#include "backgrounds/images/ShapefileBackgroundImporter.h"

#include <algorithm>

namespace {

constexpr std::size_t kBufferSize = 4096;

}  // namespace

tShapefileBackgroundImporter::tShapefileBackgroundImporter(const QString& path,
                                                           tPointStyle* pointStyle,
                                                           tLineStyleBase* lineStyle,
                                                           tDisplayList* displayList,
                                                           const QString& layerName,
                                                           double unitFactor,
                                                           double northShift,
                                                           double eastShift,
                                                           bool axes)
    : tShapefileImporter(path,
                         pointStyle,
                         lineStyle,
                         displayList,
                         layerName,
                         true,
                         kBufferSize,
                         unitFactor,
                         northShift,
                         eastShift,
                         axes)
{}

// The result is good until the next call, which may move the buffer. After a stop the points not
// yet reached hold zeros or an earlier shape's values, so callers must test IsStopped() before
// using it.
tShapePoint2* tShapefileBackgroundImporter::Flatten(const tShapePoint4* points, std::int32_t count)
{
    // A negative count gives an empty buffer. A smaller shape reuses the memory of a larger one:
    // 500 points after 2000 allocate nothing.
    m_flat.resize(static_cast<std::size_t>(std::max(count, 0)));
    for (std::int32_t i = 0; i < count; ++i) {
        m_flat[static_cast<std::size_t>(i)] = {points[i].x, points[i].y};
        // Asked at each point, so that a stop need not wait for the end of a long record.
        AskWithinRecord(i);
        if (IsStopped()) {
            break;
        }
    }
    return m_flat.data();
}

void tShapefileBackgroundImporter::OnPointZShape(double x, double y, double /*z*/, double /*m*/)
{
    OnPointShape({x, y});
}

void tShapefileBackgroundImporter::OnMultiPointZShape(tShapePoint4* points, std::int32_t count)
{
    tShapePoint2* const flat = Flatten(points, count);
    if (!IsStopped()) {
        OnMultiPointShape(flat, count);
    }
}

void tShapefileBackgroundImporter::OnPolylineZShape(tShapePoint4* points,
                                                    std::int32_t count,
                                                    const std::int32_t* parts,
                                                    std::int32_t partCount)
{
    tShapePoint2* const flat = Flatten(points, count);
    if (!IsStopped()) {
        // The part offsets stay valid because the copy keeps the number and order of the points:
        // an offset of 5 still means the sixth point.
        OnPolylineShape(flat, count, parts, partCount);
    }
}

void tShapefileBackgroundImporter::OnPolygonZShape(tShapePoint4* points,
                                                   std::int32_t count,
                                                   const std::int32_t* parts,
                                                   std::int32_t partCount)
{
    tShapePoint2* const flat = Flatten(points, count);
    if (!IsStopped()) {
        // The kept order also preserves each ring's direction, which in a shapefile tells an outer
        // ring from a hole.
        OnPolygonShape(flat, count, parts, partCount);
    }
}
