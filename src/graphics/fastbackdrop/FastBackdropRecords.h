#pragma once

#include "graphics/geometry/Extents.h"

#include <QByteArray>
#include <QIODevice>
#include <QPointF>

#include <cstdint>
#include <span>

/// The record writers of the fast backdrop file: one per primitive record,
/// each writing its tag and fields little-endian without padding. A point
/// is its x and y as doubles, an extent x1, y1, x2, y2. Each answers
/// whether every byte reached the device.
///
/// The values every line record starts with.
struct tFbkLine
{
    std::uint8_t layer = 0;
    std::uint8_t colour = 0;
    std::uint8_t width = 0;
    std::uint8_t pattern = 0;
};

/// The fill bytes of filled polylines and areas.
struct tFbkFill
{
    std::uint8_t colour = 0;
    std::uint8_t kind = 255;
    std::uint8_t extra = 0;
};

/// The vertex marker bytes of polygons and areas.
struct tFbkMarker
{
    std::uint8_t shape = 2;
    std::uint8_t colour = 0;
    std::uint8_t size = 0;
    std::uint8_t mode = 0;
};

/// The most points one list record carries; the count field has 16 bits.
inline constexpr std::size_t kFbkMaxRecordPoints = 4000;
/// The most points a list record of a file can carry (its count field):
/// a primitive read from a file writes its record whole up to it.
inline constexpr std::size_t kFbkMaxFilePoints = 65535;
/// The most characters a text record carries.
inline constexpr std::size_t kFbkMaxTextLength = 65535;

[[nodiscard]] bool WriteFbkPoint(QIODevice& out,
                                 std::uint8_t layer,
                                 std::uint8_t colour,
                                 const QPointF& point);
bool WriteFbkSegment(QIODevice& out,
                     const tFbkLine& line,
                     const QPointF& first,
                     const QPointF& second);
[[nodiscard]] bool WriteFbkArc(QIODevice& out,
                               const tFbkLine& line,
                               const QPointF& start,
                               const QPointF& end,
                               const QPointF& centre,
                               float radius,
                               float startAngle,
                               float endAngle,
                               const tExtents& extents,
                               std::uint8_t clockwise);
[[nodiscard]] bool WriteFbkCircle(QIODevice& out,
                                  const tFbkLine& line,
                                  const QPointF& centre,
                                  double radius,
                                  const tExtents& extents);
/// At most `limit` points (the items' split size unless a caller that
/// writes a record read from a file says otherwise, up to
/// kFbkMaxFilePoints); more are refused.
[[nodiscard]] bool WriteFbkLine(QIODevice& out,
                                const tFbkLine& line,
                                const tExtents& extents,
                                std::span<const QPointF> points,
                                std::size_t limit = kFbkMaxRecordPoints);
[[nodiscard]] bool WriteFbkFilledLine(QIODevice& out,
                                      const tFbkLine& line,
                                      const tFbkFill& fill,
                                      const tExtents& extents,
                                      std::span<const QPointF> points,
                                      std::size_t limit = kFbkMaxRecordPoints);
/// The characters as they stand, at most kFbkMaxTextLength.
[[nodiscard]] bool WriteFbkText(QIODevice& out,
                                std::uint8_t layer,
                                std::uint8_t colour,
                                std::uint8_t transparent,
                                float yaw,
                                float height,
                                const QPointF& anchor,
                                const tExtents& extents,
                                const QByteArray& text);
[[nodiscard]] bool WriteFbkBitmapSymbol(QIODevice& out,
                                        std::uint8_t layer,
                                        std::uint8_t bitmap,
                                        const QPointF& point,
                                        const tExtents& extents);
[[nodiscard]] bool WriteFbkPolygon(QIODevice& out,
                                   const tFbkLine& line,
                                   const tFbkMarker& marker,
                                   const tExtents& extents,
                                   std::span<const QPointF> points,
                                   std::size_t limit = kFbkMaxRecordPoints);
[[nodiscard]] bool WriteFbkArea(QIODevice& out,
                                const tFbkLine& line,
                                const tFbkFill& fill,
                                const tFbkMarker& marker,
                                const tExtents& extents,
                                std::span<const QPointF> points,
                                std::size_t limit = kFbkMaxRecordPoints);
