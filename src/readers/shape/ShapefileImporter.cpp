/*
 * Turns the shapes handed over by the reader's callbacks into display items on one new layer. The
 * base constructor has already tried to open the file and read its header when the layer is made,
 * but no item exists until ReadAll runs and calls the shape callbacks. Coordinates pass through
 * ToWorld, which applies the factor and offsets set up by the constructor. Points and line parts
 * that do not come out finite are left out.
 */
#include "readers/shape/ShapefileImporter.h"

#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/items/LineStringItems.h"
#include "graphics/items/PointItems.h"

#include <cmath>
#include <memory>

// Items and the layer go to the display list, which deletes them.
// NOLINTBEGIN(cppcoreguidelines-owning-memory)

namespace {

constexpr double kNoBound = 1e308;

}  // namespace

tShapefileImporter::tShapefileImporter(const QString& path,
                                       tPointStyle* pointStyle,
                                       tLineStyleBase* lineStyle,
                                       tDisplayList* displayList,
                                       const QString& layerName,
                                       bool useMappedFile,
                                       std::size_t bufferSize,
                                       double unitFactor,
                                       double northShift,
                                       double eastShift,
                                       bool axes)
    : tShapefileReader(path, useMappedFile, bufferSize)
    , m_pointStyle(pointStyle)
    , m_lineStyle(lineStyle)
    , m_displayList(displayList)
    , m_layer(new tLayer(layerName))
    , m_unitFactor(unitFactor)
    , m_xOffset(eastShift)
    , m_yOffset(northShift)
    , m_northShift(northShift)
    , m_eastShift(eastShift)
    , m_axes(axes)
{
    m_displayList->AddLayer(m_layer);
    m_layer->SetVisibleInPort(true, nullptr);
    // Negating the factor and both offsets lets ToWorld keep one formula for both settings. With
    // factor 1, east shift 500 and x = 200 it gives 200 - 500 = -300 when the flag is set and -200
    // + 500 = 300 when it is clear.
    if (!m_axes) {
        // Half a turn.
        m_xOffset = -m_eastShift;
        m_yOffset = -m_northShift;
        m_unitFactor = -m_unitFactor;
    }
}

tShapePoint2 tShapefileImporter::ToWorld(const tShapePoint2& point) const
{
    return {point.x * m_unitFactor - m_xOffset, point.y * m_unitFactor - m_yOffset};
}

tShapePoint2 tShapefileImporter::GetWorldMin() const
{
    return HasBounds() ? ToWorld(GetBoundsMin()) : tShapePoint2{kNoBound, kNoBound};
}

tShapePoint2 tShapefileImporter::GetWorldMax() const
{
    return HasBounds() ? ToWorld(GetBoundsMax()) : tShapePoint2{kNoBound, kNoBound};
}

void tShapefileImporter::SetScale(double factor)
{
    if (factor != kNoBound) {
        m_unitFactor = factor;
    }
}

void tShapefileImporter::OnPointShape(const tShapePoint2& point)
{
    const tShapePoint2 world = ToWorld(point);
    // The file's bytes can hold NaN or infinity, and the scaling can overflow; testing the mapped
    // point catches both.
    if (!std::isfinite(world.x) || !std::isfinite(world.y)) {
        return;
    }
    auto* item = new tSymbolItem(world.x, world.y, m_pointStyle);
    item->SetLayer(m_layer);
    item->SetVisible(true);
    m_displayList->AddItem(item, true);
}

void tShapefileImporter::OnMultiPointShape(tShapePoint2* points, std::int32_t count)
{
    // Items made before a stop stay in the display list.
    for (std::int32_t i = 0; i < count && !IsStopped(); ++i) {
        OnPointShape(points[i]);
        AskWithinRecord(i);
    }
}

void tShapefileImporter::OnPolylineShape(tShapePoint2* points,
                                         std::int32_t count,
                                         const std::int32_t* parts,
                                         std::int32_t partCount)
{
    // The points are the reader's own copy: they may be mapped in place.
    if (m_unitFactor != 1.0 || m_xOffset != 0.0 || m_yOffset != 0.0) {
        // The whole record is mapped in place before its first line is made, so a stop in this
        // loop leaves the record without items.
        for (std::int32_t i = 0; i < count; ++i) {
            points[i] = ToWorld(points[i]);
            AskWithinRecord(i);
            if (IsStopped()) {
                return;
            }
        }
    }
    for (std::int32_t part = 0; part < partCount; ++part) {
        const std::int32_t first = parts[part];
        // A part ends where the next one starts, and the last ends at count: with count 7 and
        // starts 0 and 4 the parts are points 0 to 3 and 4 to 6. The reader has already checked
        // the starts in ReadParts, so they are used as indexes without another test.
        const std::int32_t end = part + 1 < partCount ? parts[part + 1] : count;
        // Two equal starts give an empty part, and a single point makes no line.
        if (end - first < 2) {
            continue;
        }
        auto list = std::make_unique<tPoint2Vector>();
        list->reserve(static_cast<std::size_t>(end - first));
        bool finite = true;
        for (std::int32_t i = first; i < end; ++i) {
            finite = finite && std::isfinite(points[i].x) && std::isfinite(points[i].y);
            list->emplace_back(points[i].x, points[i].y);
            AskWithinRecord(i);
            if (IsStopped()) {
                return;  // the line is not made
            }
        }
        // One bad vertex drops its whole part; the other parts of the record still become lines.
        if (!finite) {
            continue;
        }
        auto* item = new tLineStringItem(std::move(list), m_lineStyle);
        item->SetLayer(m_layer);
        m_displayList->AddItem(item, true);
    }
}

void tShapefileImporter::OnPolygonShape(tShapePoint2* points,
                                        std::int32_t count,
                                        const std::int32_t* parts,
                                        std::int32_t partCount)
{
    // Each ring becomes a line string of its own with just the stored vertices; no closing point
    // is added.
    OnPolylineShape(points, count, parts, partCount);
}

// NOLINTEND(cppcoreguidelines-owning-memory)
