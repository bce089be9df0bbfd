/*
 * Carries one font's measurements as a plain value, filled in full by its constructor.
 */
#pragma once

#include <QString>

#include <utility>

/// Text metrics of a device context's current font, in device units.
struct tFontMetrics
{
    // Five int arguments follow one another and the compiler cannot catch a swap: height, average
    // width, maximum width, then descent before ascent.
    tFontMetrics(QString face,
                 double turn,
                 int cellHeight,
                 int average,
                 int maximum,
                 int below,
                 int above)
        : faceName(std::move(face))
        , angle(turn)
        , height(cellHeight)
        , averageWidth(average)
        , maximumWidth(maximum)
        , descent(below)
        , ascent(above)
    {}

    QString faceName;
    double angle = 0.0;
    int height = 0;
    int averageWidth = 0;
    int maximumWidth = 0;
    int descent = 0;
    int ascent = 0;
};
