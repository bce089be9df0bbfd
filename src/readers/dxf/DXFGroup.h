#pragma once

#include <cstdint>
#include <string>

/// Keyword ids: the position of a name in the reader's keyword list.
enum tDXFKeyword : std::int32_t
{
    kDXFHeader = 0,
    kDXFClasses,
    kDXFTables,
    kDXFBlocks,
    kDXFEntities,
    kDXFEof,
    kDXFSection,
    kDXFEndsec,
    kDXFTable,
    kDXFVport,
    kDXFAppid,
    kDXFDimstyle,
    kDXFLtype,
    kDXFLayer,
    kDXFStyle,
    kDXFUcs,
    kDXFView,
    kDXFDwgmgr,
    kDXFBlockRecord,
    kDXFEndtab,
    kDXFExtMin,
    kDXFExtMax,
    kDXFLimMin,
    kDXFLimMax,
    kDXFPdMode,
    kDXFPdSize,
    kDXFAcadVer,
    kDXFBlock,
    kDXFEndblk,
    kDXFAttdef,
    kDXFPoint,
    kDXFLine,
    kDXFLwPolyline,
    kDXFArc,
    kDXFCircle,
    kDXFTrace,
    kDXF3DFace,
    kDXFSolid,
    kDXFInsert,
    kDXFShape,
    kDXFText,
    kDXFAttrib,
    kDXFPolyline,
    kDXFVertex,
    kDXFDimension,
    kDXF3DSolid,
    kDXFBody,
    kDXFEllipse,
    kDXFLeader,
    kDXFMline,
    kDXFMText,
    kDXFOleFrame,
    kDXFRay,
    kDXFRegion,
    kDXFSpline,
    kDXFTolerance,
    kDXFViewport,
    kDXFXline,
    kDXFSeqEnd,
    kDXFObjects,
    kDXFUnknown = 60,  ///< not a keyword
    kDXFSkipped = 61,  ///< the value was skipped
};

/// Value types of group codes.
enum tDXFValueType : std::int32_t
{
    kDXFTypeNone = 0,
    kDXFTypeText = 1,
    kDXFTypeReal = 2,
    kDXFTypeInt16 = 3,
    kDXFTypeInt32 = 4,
    kDXFTypeSkipLine = 5,  ///< ASCII: the line is read and dropped
    kDXFTypeSkip1 = 6,     ///< binary: bytes passed over
    kDXFTypeSkip2 = 7,
    kDXFTypeSkip4 = 8,
    kDXFTypeSkip8 = 9,
    kDXFTypeSkipText = 10,   ///< binary: bytes up to a NUL dropped
    kDXFTypeSkipChunk = 11,  ///< binary: a length byte and that many bytes
};

/// One group of a drawing as the reader last read it. Only the value of the
/// group's type is current; the others keep what earlier groups left.
struct tDXFGroup
{
    std::int32_t valueType = kDXFTypeNone;
    std::int32_t keyword = kDXFUnknown;
    std::int32_t code = 0;
    std::string text;
    double real = 0.0;
    std::int16_t value16 = 0;
    std::int32_t value32 = 0;
};
