#pragma once

#include "graphics/geometry/Extents.h"
#include "platform/gdi/LogFont.h"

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

/// How the text of the text record that follows is drawn, where its writer
/// knew more than a text record holds: a sized record of tag 4, which
/// readers that do not know it skip. The text record's anchor is the
/// line's own place; the look draws it as the line `line` of `lineCount`
/// lines from `anchor`, `lineSpacing` heights apart, in the font, space,
/// alignments, exact height and yaw of the text's style.
struct tFbkTextLook
{
    std::uint8_t horizontal = 0;
    std::uint8_t vertical = 0;
    std::uint8_t space = 3;
    double height = 0.0;
    double yaw = 0.0;
    QPointF anchor;
    std::uint16_t line = 0;
    std::uint16_t lineCount = 1;
    double lineSpacing = 1.0;
    plat::LogFont font;
};

inline constexpr std::uint8_t kFbkTagTextLook = 4;
/// The content of the look record after its tag and size, format 1.
inline constexpr std::uint32_t kFbkTextLookSize = 108;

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
/// The look record (tag, size, content).
[[nodiscard]] bool WriteFbkTextLook(QIODevice& out, const tFbkTextLook& look);
/// The content of a tag-4 record as a look; false when it is none this
/// program writes (another size or format).
[[nodiscard]] bool DecodeFbkTextLook(std::span<const std::uint8_t> content, tFbkTextLook& look);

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
