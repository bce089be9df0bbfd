#pragma once

#include "readers/dxf/DXFEntity.h"

#include <cstdint>
#include <string>

// Records of table entries: LTYPE, LAYER, STYLE and UCS.

class tDXFTableEntry
{
public:
    tDXFTableEntry() = default;
    virtual ~tDXFTableEntry() = default;
    tDXFTableEntry(const tDXFTableEntry&) = default;
    tDXFTableEntry& operator=(const tDXFTableEntry&) = default;

    /// Keeps the group when it is one of the entry's; false otherwise.
    virtual bool SetGroup(const tDXFGroup& group) = 0;
};

class tDXFLtype : public tDXFTableEntry
{
public:
    bool SetGroup(const tDXFGroup& group) override;
    std::string name;
    std::string description;
    double patternLength = 0.0;
    std::int32_t dashCount = 0;
    std::int32_t alignment = 'A';
    std::int32_t flags = 0;
};

/// The sign of the colour is the on flag: a negative colour is a layer
/// that is off, and the colour keeps its absolute value.
class tDXFLayer : public tDXFTableEntry
{
public:
    bool SetGroup(const tDXFGroup& group) override;
    std::string name;
    std::string lineType = "CONTINUOUS";
    std::int32_t colour = 0;
    bool on = true;
    std::int32_t flags = 0;
};

class tDXFStyle : public tDXFTableEntry
{
public:
    bool SetGroup(const tDXFGroup& group) override;
    std::string name;
    std::string fontFile;
    std::string bigFontFile;
    double fixedHeight = 0.0;
    double widthFactor = 0.0;
    double obliqueAngle = 0.0;  // radians
    std::int32_t generationFlags = 0;
};

class tDXFUcs : public tDXFTableEntry
{
public:
    bool SetGroup(const tDXFGroup& group) override;
    std::string name;
    tDXFPoint3 origin;
    tDXFPoint3 xAxis;
    tDXFPoint3 yAxis;
    std::int32_t flags = 0;
};
