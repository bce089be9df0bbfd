#include "graphics/fastbackdrop/FastBackdropRecords.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

/// A record's bytes, built whole and written in one go.
class tRecord
{
public:
    explicit tRecord(std::uint8_t tag) { Byte(tag); }

    tRecord& Byte(std::uint8_t value)
    {
        m_bytes.append(static_cast<char>(value));
        return *this;
    }
    tRecord& Word(std::uint16_t value)
    {
        const std::uint16_t le = qToLittleEndian(value);
        m_bytes.append(reinterpret_cast<const char*>(&le), sizeof le);
        return *this;
    }
    tRecord& Float(float value)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        bits = qToLittleEndian(bits);
        m_bytes.append(reinterpret_cast<const char*>(&bits), sizeof bits);
        return *this;
    }
    tRecord& Double(double value)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        bits = qToLittleEndian(bits);
        m_bytes.append(reinterpret_cast<const char*>(&bits), sizeof bits);
        return *this;
    }
    tRecord& Point(const QPointF& point) { return Double(point.x()).Double(point.y()); }
    tRecord& Extent(const tExtents& e)
    {
        return Double(e.x1).Double(e.y1).Double(e.x2).Double(e.y2);
    }
    tRecord& Line(const tFbkLine& line)
    {
        return Byte(line.layer).Byte(line.colour).Byte(line.width).Byte(line.pattern);
    }
    tRecord& Fill(const tFbkFill& fill)
    {
        return Byte(fill.colour).Byte(fill.kind).Byte(fill.extra);
    }
    tRecord& Marker(const tFbkMarker& marker)
    {
        return Byte(marker.shape).Byte(marker.colour).Byte(marker.size).Byte(marker.mode);
    }
    tRecord& Points(std::span<const QPointF> points)
    {
        Word(static_cast<std::uint16_t>(points.size()));
        for (const QPointF& p : points) {
            Point(p);
        }
        return *this;
    }
    tRecord& Bytes(const QByteArray& bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }

    bool WriteTo(QIODevice& out) const { return out.write(m_bytes) == m_bytes.size(); }

private:
    QByteArray m_bytes;
};

}  // namespace

bool WriteFbkPoint(QIODevice& out, std::uint8_t layer, std::uint8_t colour, const QPointF& point)
{
    return tRecord(16).Byte(layer).Byte(colour).Point(point).WriteTo(out);
}

bool WriteFbkSegment(QIODevice& out,
                     const tFbkLine& line,
                     const QPointF& first,
                     const QPointF& second)
{
    return tRecord(17).Line(line).Point(first).Point(second).WriteTo(out);
}

bool WriteFbkArc(QIODevice& out,
                 const tFbkLine& line,
                 const QPointF& start,
                 const QPointF& end,
                 const QPointF& centre,
                 float radius,
                 float startAngle,
                 float endAngle,
                 const tExtents& extents,
                 std::uint8_t clockwise)
{
    return tRecord(18)
        .Line(line)
        .Point(start)
        .Point(end)
        .Point(centre)
        .Float(radius)
        .Float(startAngle)
        .Float(endAngle)
        .Extent(extents)
        .Byte(clockwise)
        .WriteTo(out);
}

bool WriteFbkCircle(QIODevice& out,
                    const tFbkLine& line,
                    const QPointF& centre,
                    double radius,
                    const tExtents& extents)
{
    return tRecord(19).Line(line).Point(centre).Double(radius).Extent(extents).WriteTo(out);
}

bool WriteFbkLine(QIODevice& out,
                  const tFbkLine& line,
                  const tExtents& extents,
                  std::span<const QPointF> points,
                  std::size_t limit)
{
    if (points.size() > std::min(limit, kFbkMaxFilePoints)) {
        return false;
    }
    return tRecord(20).Line(line).Extent(extents).Points(points).WriteTo(out);
}

bool WriteFbkFilledLine(QIODevice& out,
                        const tFbkLine& line,
                        const tFbkFill& fill,
                        const tExtents& extents,
                        std::span<const QPointF> points,
                        std::size_t limit)
{
    if (points.size() > std::min(limit, kFbkMaxFilePoints)) {
        return false;
    }
    return tRecord(21).Line(line).Fill(fill).Extent(extents).Points(points).WriteTo(out);
}

bool WriteFbkText(QIODevice& out,
                  std::uint8_t layer,
                  std::uint8_t colour,
                  std::uint8_t transparent,
                  float yaw,
                  float height,
                  const QPointF& anchor,
                  const tExtents& extents,
                  const QByteArray& text)
{
    if (static_cast<std::size_t>(text.size()) > kFbkMaxTextLength) {
        return false;
    }
    return tRecord(22)
        .Byte(layer)
        .Byte(colour)
        .Byte(transparent)
        .Float(yaw)
        .Float(height)
        .Point(anchor)
        .Extent(extents)
        .Word(static_cast<std::uint16_t>(text.size()))
        .Bytes(text)
        .WriteTo(out);
}

bool WriteFbkBitmapSymbol(QIODevice& out,
                          std::uint8_t layer,
                          std::uint8_t bitmap,
                          const QPointF& point,
                          const tExtents& extents)
{
    return tRecord(24).Byte(layer).Byte(bitmap).Point(point).Extent(extents).WriteTo(out);
}

bool WriteFbkPolygon(QIODevice& out,
                     const tFbkLine& line,
                     const tFbkMarker& marker,
                     const tExtents& extents,
                     std::span<const QPointF> points,
                     std::size_t limit)
{
    if (points.size() > std::min(limit, kFbkMaxFilePoints)) {
        return false;
    }
    return tRecord(25).Line(line).Marker(marker).Extent(extents).Points(points).WriteTo(out);
}

bool WriteFbkArea(QIODevice& out,
                  const tFbkLine& line,
                  const tFbkFill& fill,
                  const tFbkMarker& marker,
                  const tExtents& extents,
                  std::span<const QPointF> points,
                  std::size_t limit)
{
    if (points.size() > std::min(limit, kFbkMaxFilePoints)) {
        return false;
    }
    return tRecord(26).Line(line).Fill(fill).Marker(marker).Extent(extents).Points(points).WriteTo(
        out);
}
