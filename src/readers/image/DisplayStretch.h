#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>

/// Stretches the source rectangle of a display image (Mono, Indexed8,
/// RGB555, RGB16, BGR888 or RGB32) over the target rectangle of an RGB32
/// image by the nearest pixel, reading only the source pixels it shows.
/// Target pixels outside the target image, or whose source lies outside the
/// source image, are left. False (nothing drawn) for another format.
bool StretchToRgb32(const QImage& source, const QRect& from, QImage& target, const QRect& to);

/// A destination rectangle that may reach far beyond any image: a display
/// image magnified thousands of times lands on millions of pixels. Its
/// coordinates stay within ±2^31.
struct tStretchTarget
{
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

/// As above, over the target rectangle `to`, but only the pixels of
/// `visible` (target image pixels) are drawn: the work and the memory
/// follow what shows, whatever the magnification.
bool StretchToRgb32(const QImage& source,
                    const QRect& from,
                    QImage& target,
                    const tStretchTarget& to,
                    const QRect& visible);
