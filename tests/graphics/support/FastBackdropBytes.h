#pragma once

// Test-only: builds fast backdrop files byte by byte from the file's tables
// (header, owner data, marker records, layer table, primitive records), so
// that the writer's output and the reader's input are checked against the
// layout rather than against the code under test.

#include <QByteArray>
#include <QPointF>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace velmor::test {

/// The header's fields; every other byte of the 766 is 0.
struct FbkHeaderFields
{
    std::uint8_t lead = 0;
    std::uint32_t signature = 0xFFDDCCAAu;
    std::uint16_t version = 6;
    QByteArray date = "19960706";
    QByteArray description = "Created by Vorn's wonderful Dudu Dedezare Writer";
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::uint32_t count = 0;
    double width = 0;
    std::uint8_t ownerFlag = 0;
    std::uint32_t ownerValue = 0;
    bool ownerData = false;
};

class FbkBytes
{
public:
    FbkBytes& U8(std::uint8_t v)
    {
        m_bytes.append(static_cast<char>(v));
        return *this;
    }
    FbkBytes& U16(std::uint16_t v) { return Raw(&v, sizeof v); }
    FbkBytes& U32(std::uint32_t v) { return Raw(&v, sizeof v); }
    FbkBytes& F32(float v) { return Raw(&v, sizeof v); }
    FbkBytes& F64(double v) { return Raw(&v, sizeof v); }
    FbkBytes& Point(double x, double y) { return F64(x).F64(y); }
    FbkBytes& Extent(double x1, double y1, double x2, double y2)
    {
        return F64(x1).F64(y1).F64(x2).F64(y2);
    }
    /// Zero-padded (or cut) to n bytes.
    FbkBytes& Text(const QByteArray& text, int n)
    {
        m_bytes.append(text.left(n));
        m_bytes.append(QByteArray(n - std::min<int>(n, static_cast<int>(text.size())), '\0'));
        return *this;
    }
    FbkBytes& Bytes(const QByteArray& bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    FbkBytes& Header(const FbkHeaderFields& h)
    {
        U8(h.lead).U32(h.signature).U16(h.version);
        Text("Korvane Dudu Dedezare File", 32).Text(h.date, 8).Text(h.description, 256);
        U8(0).Extent(h.x1, h.y1, h.x2, h.y2).U32(h.count).F64(h.width).U8(0);
        Text({}, 3 * 128).U8(h.ownerFlag).U32(h.ownerValue);
        return U8(h.ownerData ? 1 : 0).Text({}, 27);
    }
    /// Tag 1, the layer table with the given names (extent 0..1, user
    /// value = position), tag 3.
    FbkBytes& Opening(std::initializer_list<const char*> layers = {})
    {
        U8(1).U32(0).U8(2).U8(static_cast<std::uint8_t>(layers.size()));
        std::uint32_t i = 0;
        for (const char* name : layers) {
            Text(name, 32).U32(0).U32(0).Extent(0, 0, 1, 1).U32(i++);
        }
        return U8(3).U32(1).U8(0);
    }
    FbkBytes& PointRecord(std::uint8_t layer, std::uint8_t colour, double x, double y)
    {
        return U8(16).U8(layer).U8(colour).Point(x, y);
    }
    FbkBytes& Segment(std::uint8_t layer, double x1, double y1, double x2, double y2)
    {
        return U8(17).U8(layer).U8(1).U8(2).U8(0).Point(x1, y1).Point(x2, y2);
    }
    [[nodiscard]] const QByteArray& Get() const { return m_bytes; }
    [[nodiscard]] qsizetype Size() const { return m_bytes.size(); }

private:
    FbkBytes& Raw(const void* v, std::size_t n)
    {
        // Little-endian on the machines the tests run on.
        m_bytes.append(static_cast<const char*>(v), static_cast<qsizetype>(n));
        return *this;
    }
    QByteArray m_bytes;
};

}  // namespace velmor::test
