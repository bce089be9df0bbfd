#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <vector>

/// Which image drew each pixel of a buffer that several images share, and
/// the colour it drew there, so that the images stack by their rank whatever
/// order their drawing threads come in. An image draws only where the buffer
/// shows the window colour, or where it still shows what an image of a lower
/// rank (further down the list) drew there; whatever else drew over an
/// image's pixel (a drawing, a vector background) stays over every image.
/// Rank 0 is the top. For the holder of the buffer alone.
class tImageStack
{
public:
    /// Ranks at and above this one share the last place.
    static constexpr int kLowestRank = 254;

    /// Forgets every pixel (the buffer was made anew).
    void Reset();
    /// Forgets the rectangle's pixels (erased to the window colour).
    void Forget(const QRect& rect);

    /// Copies the rectangle `from` of `source` to `at` in `target` (both
    /// 32-bit RGB) where the target's pixel shows `key` or what a lower
    /// image drew there, inside `clip` (null: everywhere), and records the
    /// pixels drawn as the image's of that rank. Source pixels in the key
    /// colour leave the target as it is. False, with nothing drawn, for
    /// another format.
    bool DrawKeyed(QImage& target,
                   QPoint at,
                   const QImage& source,
                   const QRect& from,
                   QRgb key,
                   int rank,
                   const QRegion* clip);

private:
    void DrawRect(QImage& target,
                  QPoint offset,
                  const QImage& source,
                  const QRect& rect,
                  QRgb key,
                  std::uint32_t owner);

    // Per pixel of the buffer: 0 for none, else the rank + 1 in the top
    // byte and the colour the image drew in the rest.
    std::vector<std::uint32_t> m_owners;
    int m_width = 0;
    int m_height = 0;
};
