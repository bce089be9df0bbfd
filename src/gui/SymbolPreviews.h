#pragma once

#include <QRect>

class QPainter;
class tNamedFeature;

/// The symbology's drawing resources as the style lists use them: whether
/// symbol bitmaps are loaded, and the preview of a style (its symbol, or a
/// stretch of its line) drawn into an area.
class tSymbolPreviews
{
public:
    virtual ~tSymbolPreviews() = default;

    [[nodiscard]] virtual bool HasSymbolBitmaps() const = 0;
    virtual void DrawPreview(QPainter& painter, const QRect& area, const tNamedFeature& style) = 0;
};
