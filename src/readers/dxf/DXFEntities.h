#pragma once

#include "readers/dxf/DXFEntity.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The geometric entity records and block headers. Angles are in radians
// unless a field says otherwise; lengths and coordinates as read.

/// POINT: 10/20/30, 38 as its z.
class tDXFPointEntity : public tDXFEntity
{
public:
    [[nodiscard]] std::int32_t GetType() const override { return kDXFRecordPoint; }
    bool SetGroup(const tDXFGroup& group) override;
    tDXFPoint3 point;
};

/// LINE in full mode: 10/20/30 and 11/21/31; 38 sets both z.
class tDXFLine3D : public tDXFEntity
{
public:
    [[nodiscard]] std::int32_t GetType() const override { return kDXFRecordLine3D; }
    bool SetGroup(const tDXFGroup& group) override;
    tDXFPoint3 start;
    tDXFPoint3 end;
};

/// LINE in flat mode.
class tDXFLine2D : public tDXFEntity
{
public:
    [[nodiscard]] std::int32_t GetType() const override { return kDXFRecordLine2D; }
    bool SetGroup(const tDXFGroup& group) override;
    tDXFPoint2 start;
    tDXFPoint2 end;
};

class tDXFCircle3D : public tDXFEntity
{
public:
    [[nodiscard]] std::int32_t GetType() const override { return kDXFRecordCircle3D; }
    bool SetGroup(const tDXFGroup& group) override;
    tDXFPoint3 centre;  // object coordinates
    double radius = 0.0;
    tDXFNormal extrusion;
};

class tDXFCircle2D : public tDXFEntity
{
public:
    [[nodiscard]] std::int32_t GetType() const override { return kDXFRecordCircle2D; }
    bool SetGroup(const tDXFGroup& group) override;
    tDXFPoint2 centre;  // object coordinates
    double radius = 0.0;
    tDXFNormal extrusion;
};

class tDXFArc3D : public tDXFEntity
{
public:
    [[nodiscard]] std::int32_t GetType() const override { return kDXFRecordArc3D; }
    bool SetGroup(const tDXFGroup& group) override;
    tDXFPoint3 centre;
    double radius = 0.0;
    double startAngle = 0.0;
    double endAngle = 0.0;
    tDXFNormal extrusion;
};

class tDXFArc2D : public tDXFEntity
{
public:
    [[nodiscard]] std::int32_t GetType() const override { return kDXFRecordArc2D; }
    bool SetGroup(const tDXFGroup& group) override;
    tDXFPoint2 centre;
    double radius = 0.0;
    double startAngle = 0.0;
    double endAngle = 0.0;
    tDXFNormal extrusion;
};

/// Four corners from 10-13/20-23/30-33; each of 10-13 counts a corner, 13
/// marks the fourth; 38 sets the z of all four. SOLID and TRACE give their
/// corners in object coordinates of the extrusion (210/220/230), 3DFACE in
/// world coordinates.
class tDXFFourCorner : public tDXFEntity
{
public:
    [[nodiscard]] std::int32_t GetType() const override { return kDXFRecordFourCorner; }
    bool SetGroup(const tDXFGroup& group) override;
    /// A new bare four-corner record with this one's base, corners, count
    /// and fourth-corner flag.
    [[nodiscard]] std::unique_ptr<tDXFFourCorner> CopyFourCorner() const;

    std::array<tDXFPoint3, 4> corners{};
    std::int32_t cornerCount = 0;
    std::int32_t hasFourthCorner = 0;
    tDXFNormal extrusion;
};

class tDXFTrace : public tDXFFourCorner
{
public:
    [[nodiscard]] std::int32_t GetType() const override { return kDXFRecordTrace; }
};

class tDXF3DFace : public tDXFFourCorner
{
public:
    [[nodiscard]] std::int32_t GetType() const override { return kDXFRecord3DFace; }
    bool SetGroup(const tDXFGroup& group) override;
    std::int32_t invisibleEdges = 0;
};

class tDXFSolid : public tDXFFourCorner
{
public:
    [[nodiscard]] std::int32_t GetType() const override { return kDXFRecordSolid; }
};

/// INSERT and MINSERT: 70/71 the column and row counts (0 and 1 both mean
/// one), 44/45 the column and row spacings in block units, along the
/// rotated axes; the point and rotation in object coordinates of the
/// extrusion.
class tDXFInsert3D : public tDXFEntity
{
public:
    [[nodiscard]] std::int32_t GetType() const override { return kDXFRecordInsert3D; }
    bool SetGroup(const tDXFGroup& group) override;
    tDXFPoint3 point;
    std::string blockName;
    double rotation = 0.0;
    double xScale = 1.0;
    double yScale = 1.0;
    double zScale = 1.0;
    std::int32_t attributesFollow = 0;
    std::int32_t columnCount = 1;
    std::int32_t rowCount = 1;
    double columnSpacing = 0.0;
    double rowSpacing = 0.0;
    tDXFNormal extrusion;
};

/// INSERT in flat mode; every group is accepted.
class tDXFInsert2D : public tDXFEntity
{
public:
    [[nodiscard]] std::int32_t GetType() const override { return kDXFRecordInsert2D; }
    bool SetGroup(const tDXFGroup& group) override;
    tDXFPoint2 point;
    std::string blockName;
    double rotation = 0.0;
    double xScale = 1.0;
    double yScale = 1.0;
    std::int32_t columnCount = 1;
    std::int32_t rowCount = 1;
    double columnSpacing = 0.0;
    double rowSpacing = 0.0;
    tDXFNormal extrusion;
};

class tDXFShape : public tDXFEntity
{
public:
    [[nodiscard]] std::int32_t GetType() const override { return kDXFRecordShape; }
    bool SetGroup(const tDXFGroup& group) override;
    tDXFPoint3 point;
    double size = 1.0;
    std::string name;
    double rotation = 0.0;
    double xScale = 1.0;
    double obliqueAngle = 0.0;
};

class tDXFPolyline3D : public tDXFEntity
{
public:
    [[nodiscard]] std::int32_t GetType() const override { return kDXFRecordPolyline3D; }
    bool SetGroup(const tDXFGroup& group) override;
    tDXFPoint3 elevation;
    double startWidth = 0.0;
    double endWidth = 0.0;
    std::int32_t flags = 0;
    std::int32_t mCount = 0;
    std::int32_t nCount = 0;
    std::int32_t mDensity = 0;
    std::int32_t nDensity = 0;
    std::int32_t curveType = 0;
    tDXFNormal extrusion;
};

/// POLYLINE in flat mode; every group is accepted.
class tDXFPolyline2D : public tDXFEntity
{
public:
    [[nodiscard]] std::int32_t GetType() const override { return kDXFRecordPolyline2D; }
    bool SetGroup(const tDXFGroup& group) override;
    std::int32_t flags = 0;
    /// A polygon mesh's vertex counts in the M and N directions.
    std::int32_t mCount = 0;
    std::int32_t nCount = 0;
    tDXFNormal extrusion;
};

/// VERTEX in full mode; the tangent direction stays in degrees.
class tDXFVertex3D : public tDXFEntity
{
public:
    [[nodiscard]] std::int32_t GetType() const override { return kDXFRecordVertex3D; }
    bool SetGroup(const tDXFGroup& group) override;
    tDXFPoint3 point;
    double startWidth = 0.0;
    double endWidth = 0.0;
    double bulge = 0.0;
    double tangentDegrees = 0.0;
    std::int32_t flags = 0;
    /// A face record's vertex numbers (71-74, from 1; negative: the edge
    /// that starts there is invisible; 0: none).
    std::array<std::int32_t, 4> face{};
};

/// VERTEX in flat mode. The base groups are not kept: layer, line type and
/// colour keep their defaults. Every group is accepted.
class tDXFVertex2D : public tDXFEntity
{
public:
    [[nodiscard]] std::int32_t GetType() const override { return kDXFRecordVertex2D; }
    bool SetGroup(const tDXFGroup& group) override;
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0;
    std::int32_t flags = 0;
    /// As tDXFVertex3D's.
    std::array<std::int32_t, 4> face{};
};

class tDXFSeqEnd3D : public tDXFEntity
{
public:
    [[nodiscard]] std::int32_t GetType() const override { return kDXFRecordSeqEnd3D; }
    bool SetGroup(const tDXFGroup& group) override;
};

class tDXFSeqEnd2D : public tDXFEntity
{
public:
    [[nodiscard]] std::int32_t GetType() const override { return kDXFRecordSeqEnd2D; }
    bool SetGroup(const tDXFGroup& group) override;
};

/// LWPOLYLINE: 10 appends a vertex (x, 0) with bulge 0, 20 and 42 set the
/// last one's y and bulge (dropped before the first 10).
class tDXFLwPolyline : public tDXFEntity
{
public:
    [[nodiscard]] std::int32_t GetType() const override { return kDXFRecordLwPolyline; }
    bool SetGroup(const tDXFGroup& group) override;
    std::vector<tDXFPoint2> vertices;
    std::vector<double> bulges;  // one per vertex
    std::int32_t flags = 0;
    double elevation = 0.0;
    tDXFNormal extrusion;
};

/// A block header in full mode.
class tDXFBlock3D : public tDXFEntity
{
public:
    [[nodiscard]] std::int32_t GetType() const override { return kDXFRecordBlock3D; }
    bool SetGroup(const tDXFGroup& group) override;
    tDXFPoint3 basePoint;
    std::string name;
    std::string secondName;
    std::int32_t flags = 0;
};

/// A block header in flat mode.
class tDXFBlock2D : public tDXFEntity
{
public:
    [[nodiscard]] std::int32_t GetType() const override { return kDXFRecordBlock2D; }
    bool SetGroup(const tDXFGroup& group) override;
    tDXFPoint2 basePoint;
    std::string name;
};
