#pragma once

#include "readers/dxf/DXFGroup.h"

#include <cstdint>
#include <memory>
#include <string>

/// A point of three doubles and a flag that says whether it has a z value.
/// Reading groups never sets the flag; AssignPoint does.
struct tDXFPoint3
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    std::int32_t hasZ = 0;

    void AssignPoint(double px, double py, double pz)
    {
        x = px;
        y = py;
        z = pz;
        hasZ = pz != 0.0 ? 1 : 0;
    }
};

struct tDXFPoint2
{
    double x = 0.0;
    double y = 0.0;
};

/// An extrusion direction; records that read one start with (0, 0, 1).
struct tDXFNormal
{
    double x = 0.0;
    double y = 0.0;
    double z = 1.0;
};

/// Type ids of the records.
enum tDXFRecordType : std::int32_t
{
    kDXFRecordNone = -1,  ///< the bare base and block headers of no kind
    kDXFRecordPoint = 0,
    kDXFRecordLine3D = 1,
    kDXFRecordCircle3D = 2,
    kDXFRecordArc3D = 3,
    kDXFRecordFourCorner = 4,
    kDXFRecordTrace = 5,
    kDXFRecord3DFace = 6,
    kDXFRecordSolid = 7,
    kDXFRecordInsert3D = 8,
    kDXFRecordShape = 9,
    kDXFRecordPolyline3D = 10,
    kDXFRecordVertex3D = 11,
    kDXFRecordSeqEnd3D = 12,
    kDXFRecordText = 13,
    kDXFRecordAttdef = 14,
    kDXFRecordAttrib = 15,
    kDXFRecordBlock3D = 16,
    kDXFRecordLine2D = 18,
    kDXFRecordCircle2D = 19,
    kDXFRecordArc2D = 20,
    kDXFRecordInsert2D = 21,
    kDXFRecordPolyline2D = 22,
    kDXFRecordVertex2D = 23,
    kDXFRecordSeqEnd2D = 24,
    kDXFRecordBlock2D = 26,
    kDXFRecordLwPolyline = 27,
};

/// Keeps 210, 220 or 230 in the normal; false for other groups.
bool DXFSetNormal(tDXFNormal& normal, const tDXFGroup& group);

/// Degrees of groups 50 and 51 to the radians the records keep.
[[nodiscard]] double DXFRadians(double degrees);

/// The base of every entity record and block header: layer (8), line type
/// (6) and colour (62, 256 = by layer). A record is filled one group at a
/// time and lives only for the callback it is handed to.
class tDXFEntity
{
public:
    tDXFEntity() = default;
    virtual ~tDXFEntity() = default;
    tDXFEntity(const tDXFEntity&) = default;
    tDXFEntity& operator=(const tDXFEntity&) = default;

    [[nodiscard]] virtual std::int32_t GetType() const { return kDXFRecordNone; }
    /// Keeps the group when it is one of the record's; answers whether it
    /// was. The base keeps 6, 8 and 62 and accepts 5, 39 and 67.
    virtual bool SetGroup(const tDXFGroup& group);

    /// An explicit colour: below 256, so 0 (by block) and negative ones too.
    [[nodiscard]] bool HasOwnColour() const { return colour < 256; }

    /// The base groups alone (6, 8, 62; 5, 39, 67 accepted), for records
    /// whose direct base keeps none of its own.
    bool SetBaseGroup(const tDXFGroup& group);

    /// A new bare entity with this one's layer, line type and colour.
    [[nodiscard]] std::unique_ptr<tDXFEntity> CopyBase() const;

    std::string layer;
    std::string lineType = "BYLAYER";
    std::int32_t colour = 256;
};
