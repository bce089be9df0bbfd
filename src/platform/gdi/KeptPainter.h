#pragma once

#include "platform/gdi/ColorRef.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <optional>

namespace plat {

/// The painter a device context keeps open on its bitmap's image between
/// drawing calls, and the state it was last set up with. The pen and brush
/// handles keep their objects alive, so an equal handle is the same pen or
/// brush.
struct DeviceContext::KeptPainter
{
    QPainter painter;
    const QImage* image = nullptr;  // the image it paints and its pixels
    const uchar* bits = nullptr;
    bool prepared = false;
    PenHandle pen;             // null: no pen
    BrushHandle brush;         // null: no brush
    ColorRef patternText = 0;  // the colours a monochrome pattern was made in
    ColorRef patternBackground = 0;
    std::optional<QRegion> clip;
    int rop2 = kR2CopyPen;
    ColorRef bkColor = 0;
    int bkMode = kOpaque;
};

}  // namespace plat
