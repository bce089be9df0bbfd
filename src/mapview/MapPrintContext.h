#pragma once

#include "platform/gdi/Rect.h"

/// What the print layers of the Map view read through their context
/// pointer while a map prints through a layout.
struct tMapPrintContext
{
    /// 0.005 / (16 × the printer's pixels per inch), times the print
    /// factor, across and down.
    double lineScaleX = 0.0;
    double lineScaleY = 0.0;
    /// 1 while printing.
    int printing = 0;
    double printFactor = 1.0;
    /// The map frame on the page in printer pixels.
    plat::RECT mapFrame{};
};
