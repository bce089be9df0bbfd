#pragma once

#include <QImage>
#include <QRect>

/// Stretches the source rectangle of a display image (Mono, Indexed8,
/// RGB555, RGB16, BGR888 or RGB32) over the target rectangle of an RGB32
/// image by the nearest pixel, reading only the source pixels it shows.
/// Target pixels outside the target image, or whose source lies outside the
/// source image, are left. False (nothing drawn) for another format.
bool StretchToRgb32(const QImage& source, const QRect& from, QImage& target, const QRect& to);
