/*
 * Turns the primitives of a fast backdrop file into byte records and reads one kind, the text
 * look, back. A writer chains its fields onto a tRecord that starts with the tag, then hands the
 * finished bytes to the device in a single write, so the order of the chained calls is the file
 * layout. Writers with a variable count check it first and write nothing when it is too large.
 * WriteFbkTextLook and DecodeFbkTextLook must name the same fields in the same order, with
 * tLookFields as the reading counterpart of tRecord.
 */
#include "graphics/fastbackdrop/FastBackdropRecords.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>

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
        // Converted so that the low byte comes first on any host: 300 is stored as 2C 01.
        const std::uint16_t le = qToLittleEndian(value);
        m_bytes.append(reinterpret_cast<const char*>(&le), sizeof le);
        return *this;
    }
    tRecord& DWord(std::uint32_t value)
    {
        const std::uint32_t le = qToLittleEndian(value);
        m_bytes.append(reinterpret_cast<const char*>(&le), sizeof le);
        return *this;
    }
    // The cast keeps the two's complement bits, so a negative font height survives: -12 is stored
    // as F4 FF FF FF.
    tRecord& Int(std::int32_t value) { return DWord(static_cast<std::uint32_t>(value)); }
    tRecord& Float(float value)
    {
        // The bits are moved into an integer before the byte order is changed, because reordered
        // bytes held as a float might not keep their value. 1.0 ends up as 00 00 80 3F.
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
    // Writes a 16-bit count, then 16 bytes for each point. The cast would turn 65536 points into a
    // count of 0, so callers have to refuse more than kFbkMaxFilePoints beforehand. An empty span
    // gives a count of 0 and no points.
    tRecord& Points(std::span<const QPointF> points)
    {
        Word(static_cast<std::uint16_t>(points.size()));
        for (const QPointF& p : points) {
            Point(p);
        }
        return *this;
    }
    // Appends the bytes without a length; the caller has to put the count in front.
    tRecord& Bytes(const QByteArray& bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }

    // A short write counts as a failure just like an error, which QIODevice reports as -1. Bytes
    // that did get through stay in the device.
    bool WriteTo(QIODevice& out) const { return out.write(m_bytes) == m_bytes.size(); }

private:
    QByteArray m_bytes;
};

}  // namespace

// A fixed record of 19 bytes: tag, layer, colour and two doubles.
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

// A fixed record of 98 bytes. Radius and angles are stored as floats, while the points and the
// extent are doubles, so changing one type here shifts the fields behind it.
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
    // The radius is a double here, unlike the float in the arc record.
    return tRecord(19).Line(line).Point(centre).Double(radius).Extent(extents).WriteTo(out);
}

bool WriteFbkLine(QIODevice& out,
                  const tFbkLine& line,
                  const tExtents& extents,
                  std::span<const QPointF> points,
                  std::size_t limit)
{
    // The smaller bound wins, so a caller's larger limit cannot exceed what the count field holds.
    // With the default limit 4000 points pass and 4001 are refused, before a byte is written.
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
    // The fill bytes stand between the line bytes and the extent, so the extent starts at byte 8
    // of the record, against byte 5 in tag 20.
    return tRecord(21).Line(line).Fill(fill).Extent(extents).Points(points).WriteTo(out);
}

namespace {

// First byte of the look's content. A change to the field layout needs a new value here, as
// DecodeFbkTextLook refuses content with another one.
constexpr std::uint8_t kTextLookFormat = 1;

/// Little-endian values read one after another; reading past the end
/// answers zeros and marks the reader spent.
class tLookFields
{
public:
    explicit tLookFields(std::span<const std::uint8_t> bytes)
        : m_bytes(bytes)
    {}

    template <typename T>
    T Number()
    {
        // Starts as zeros, which become the answer when too few bytes are left.
        std::array<std::uint8_t, sizeof(T)> raw{};
        // A value is read whole or not at all: with three bytes left, a four-byte read gives zero
        // and copies none of them.
        if (m_at + sizeof(T) <= m_bytes.size()) {
            std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at), sizeof(T),
                        raw.begin());
        } else {
            m_spent = true;
        }
        // Moves on after a failed read too, so a smaller read later cannot pick up the leftover
        // bytes as if they were its own.
        m_at += sizeof(T);
        if constexpr (std::is_floating_point_v<T>) {
            using Bits = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
            Bits bits = qFromLittleEndian<Bits>(raw.data());
            T value{};
            std::memcpy(&value, &bits, sizeof value);
            return value;
        } else {
            return qFromLittleEndian<T>(raw.data());
        }
    }
    [[nodiscard]] bool Spent() const { return m_spent; }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
    bool m_spent = false;
};

}  // namespace

// The look is only useful directly before its text record, so the caller has to write the two in
// that order.
bool WriteFbkTextLook(QIODevice& out, const tFbkTextLook& look)
{
    const plat::LogFont& f = look.font;
    tRecord record(kFbkTagTextLook);
    // The size is a constant and not measured, so it must match the fields below: 4 bytes up to
    // the space, 16 for height and yaw, 16 for the anchor, 12 for the line values, 20 for the
    // font's integers and 8 for its bytes make 76, which leaves 32 for the face name.
    record.DWord(kFbkTextLookSize)
        .Byte(kTextLookFormat)
        .Byte(look.horizontal)
        .Byte(look.vertical)
        .Byte(look.space)
        .Double(look.height)
        .Double(look.yaw)
        .Point(look.anchor)
        .Word(look.line)
        .Word(look.lineCount)
        .Double(look.lineSpacing)
        .Int(f.height)
        .Int(f.width)
        .Int(f.escapement)
        .Int(f.orientation)
        .Int(f.weight)
        .Byte(f.italic)
        .Byte(f.underline)
        .Byte(f.strikeOut)
        .Byte(f.charSet)
        .Byte(f.outPrecision)
        .Byte(f.clipPrecision)
        .Byte(f.quality)
        .Byte(f.pitchAndFamily);
    // The whole array is written, not just the name up to its terminator, because the record has a
    // fixed size.
    for (const char c : f.faceName) {
        record.Byte(static_cast<std::uint8_t>(c));
    }
    return record.WriteTo(out);
}

bool DecodeFbkTextLook(std::span<const std::uint8_t> content, tFbkTextLook& look)
{
    // Must match exactly; longer content is refused as well, not read in part.
    if (content.size() != kFbkTextLookSize) {
        return false;
    }
    tLookFields in(content);
    if (in.Number<std::uint8_t>() != kTextLookFormat) {
        return false;
    }
    // Filled apart from the caller's look, which stays unchanged when the content is refused.
    tFbkTextLook read;
    read.horizontal = in.Number<std::uint8_t>();
    read.vertical = in.Number<std::uint8_t>();
    read.space = in.Number<std::uint8_t>();
    read.height = in.Number<double>();
    read.yaw = in.Number<double>();
    // Read in two statements because C++ leaves the order of evaluating function arguments open;
    // as arguments of QPointF the two reads could swap x and y.
    const auto x = in.Number<double>();
    const auto y = in.Number<double>();
    read.anchor = QPointF(x, y);
    read.line = in.Number<std::uint16_t>();
    read.lineCount = in.Number<std::uint16_t>();
    read.lineSpacing = in.Number<double>();
    plat::LogFont& f = read.font;
    f.height = in.Number<std::int32_t>();
    f.width = in.Number<std::int32_t>();
    f.escapement = in.Number<std::int32_t>();
    f.orientation = in.Number<std::int32_t>();
    f.weight = in.Number<std::int32_t>();
    f.italic = in.Number<std::uint8_t>();
    f.underline = in.Number<std::uint8_t>();
    f.strikeOut = in.Number<std::uint8_t>();
    f.charSet = in.Number<std::uint8_t>();
    f.outPrecision = in.Number<std::uint8_t>();
    f.clipPrecision = in.Number<std::uint8_t>();
    f.quality = in.Number<std::uint8_t>();
    f.pitchAndFamily = in.Number<std::uint8_t>();
    for (char& c : f.faceName) {
        c = static_cast<char>(in.Number<std::uint8_t>());
    }
    f.faceName.back() = '\0';  // a name that fills the field ends there
    const bool usable = !in.Spent() && read.lineCount >= 1 && read.line < read.lineCount
                        && std::isfinite(read.height) && std::isfinite(read.yaw)
                        && std::isfinite(read.lineSpacing) && std::isfinite(x) && std::isfinite(y);
    if (usable) {
        look = read;
    }
    return usable;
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
    // Compares bytes, not characters, because the 16-bit count written below is the byte length of
    // the text.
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

// A fixed record of 51 bytes; the symbol is named by its one-byte number, and its picture is not
// stored here.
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
    // Refused whole and not split: a caller with more points has to divide them into several
    // records itself.
    if (points.size() > std::min(limit, kFbkMaxFilePoints)) {
        return false;
    }
    return tRecord(25).Line(line).Marker(marker).Extent(extents).Points(points).WriteTo(out);
}

// Carries both fill and marker, in that order after the line bytes; with three points the record
// takes 46 + 48 = 94 bytes.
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
