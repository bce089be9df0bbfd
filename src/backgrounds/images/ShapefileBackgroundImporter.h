#pragma once

#include "readers/shape/ShapefileImporter.h"

#include <vector>

/// The shapefile importer of the backgrounds: shapes with z values are drawn
/// as their two-dimensional twins (z and measures dropped). Reads the file
/// mapped, through a 4096-byte buffer otherwise.
class tShapefileBackgroundImporter : public tShapefileImporter
{
public:
    tShapefileBackgroundImporter(const QString& path,
                                 tPointStyle* pointStyle,
                                 tLineStyleBase* lineStyle,
                                 tDisplayList* displayList,
                                 const QString& layerName,
                                 double unitFactor,
                                 double northShift,
                                 double eastShift,
                                 bool axes);

protected:
    void OnPointZShape(double x, double y, double z, double m) override;
    void OnMultiPointZShape(tShapePoint4* points, std::int32_t count) override;
    void OnPolylineZShape(tShapePoint4* points,
                          std::int32_t count,
                          const std::int32_t* parts,
                          std::int32_t partCount) override;
    void OnPolygonZShape(tShapePoint4* points,
                         std::int32_t count,
                         const std::int32_t* parts,
                         std::int32_t partCount) override;

private:
    /// The points' x and y, in a buffer kept for the next shape.
    tShapePoint2* Flatten(const tShapePoint4* points, std::int32_t count);

    std::vector<tShapePoint2> m_flat;
};
