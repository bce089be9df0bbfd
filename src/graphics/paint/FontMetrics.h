#pragma once

#include <QString>

#include <utility>

/// Text metrics of a device context's current font, in device units.
struct tFontMetrics
{
    tFontMetrics(QString faceName,
                 double angle,
                 int height,
                 int averageWidth,
                 int maximumWidth,
                 int descent,
                 int ascent)
        : faceName(std::move(faceName))
        , angle(angle)
        , height(height)
        , averageWidth(averageWidth)
        , maximumWidth(maximumWidth)
        , descent(descent)
        , ascent(ascent)
    {}

    QString faceName;
    double angle = 0.0;
    int height = 0;
    int averageWidth = 0;
    int maximumWidth = 0;
    int descent = 0;
    int ascent = 0;
};
