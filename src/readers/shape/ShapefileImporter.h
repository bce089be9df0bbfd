#pragma once

#include "readers/shape/ShapefileReader.h"

#include <QString>

class tDisplayList;
class tLayer;
class tLineStyleBase;
class tPointStyle;

/// A shapefile as display items in one new layer of a display list: points
/// become symbol items, polylines and polygon rings line strings (not
/// filled). Coordinates map as the DXF importer maps them: (s·x − E, s·y −
/// N) with the axes flag set, (E − s·x, N − s·y) with it clear. Shapes with
/// z values make nothing here; a subclass may route them.
class tShapefileImporter : public tShapefileReader
{
public:
    /// The styles are not owned and must outlive the items' making; the
    /// display list must outlive the importer.
    tShapefileImporter(const QString& path,
                       tPointStyle* pointStyle,
                       tLineStyleBase* lineStyle,
                       tDisplayList* displayList,
                       const QString& layerName,
                       bool useMappedFile,
                       std::size_t bufferSize,
                       double unitFactor,
                       double northShift,
                       double eastShift,
                       bool axes);

    void SetPointStyle(tPointStyle* style) { m_pointStyle = style; }
    void SetLineStyle(tLineStyleBase* style) { m_lineStyle = style; }
    [[nodiscard]] tLayer* GetLayer() const { return m_layer; }

    /// The file's bounds mapped; (1e308, 1e308) without a header.
    [[nodiscard]] virtual tShapePoint2 GetWorldMin() const;
    [[nodiscard]] virtual tShapePoint2 GetWorldMax() const;
    [[nodiscard]] virtual double GetScale() const { return m_unitFactor; }
    /// 1e308 leaves the factor as it is.
    virtual void SetScale(double factor);
    [[nodiscard]] virtual tShapePoint2 ToWorld(const tShapePoint2& point) const;

protected:
    void OnPointShape(const tShapePoint2& point) override;
    void OnMultiPointShape(tShapePoint2* points, std::int32_t count) override;
    void OnPolylineShape(tShapePoint2* points,
                         std::int32_t count,
                         const std::int32_t* parts,
                         std::int32_t partCount) override;
    void OnPolygonShape(tShapePoint2* points,
                        std::int32_t count,
                        const std::int32_t* parts,
                        std::int32_t partCount) override;

private:
    tPointStyle* m_pointStyle;
    tLineStyleBase* m_lineStyle;
    tDisplayList* m_displayList;
    tLayer* m_layer;  // the display list's
    double m_unitFactor;
    double m_xOffset;
    double m_yOffset;
    double m_northShift;
    double m_eastShift;
    bool m_axes;
};
