#pragma once

#include "mapview/symbology/NamedLinearFeature.h"
#include "mapview/symbology/NamedPointFeature.h"

#include <QString>

#include <cstdint>
#include <memory>

/// A line style of the name, the class defaults otherwise.
inline std::unique_ptr<tNamedLinearFeature> Line(const char* name, std::uint8_t visible = 1)
{
    auto line = std::make_unique<tNamedLinearFeature>();
    line->SetName(QString::fromLatin1(name));
    line->SetVisible(visible);
    return line;
}

/// A point style of the name and symbol number.
inline std::unique_ptr<tNamedPointFeature> Point(const char* name, int symbol = 0)
{
    auto point = std::make_unique<tNamedPointFeature>();
    point->SetName(QString::fromLatin1(name));
    point->SetSymbolNumber(symbol);
    return point;
}
