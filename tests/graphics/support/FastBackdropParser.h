#pragma once

// Test-only: a reader of the fast backdrop file's primitive records, written
// from the file's record tables alone, so that the writers are checked
// against the layout rather than against themselves.

#include "graphics/geometry/Extents.h"

#include <QByteArray>
#include <QPointF>

#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace velmor::test {

/// One primitive record with every field its tag has; the others stay 0.
struct FbkRecord
{
    int tag = 0;
    int layer = 0;
    int colour = 0;
    int width = 0;
    int pattern = 0;
    int fillColour = 0;
    int fillKind = 0;
    int fillExtra = 0;
    int markerShape = 0;
    int markerColour = 0;
    int markerSize = 0;
    int displayMode = 0;
    int symbol = 0;
    int transparent = 0;
    int direction = 0;
    float angle = 0.0F;
    float height = 0.0F;
    float radius32 = 0.0F;
    float startAngle = 0.0F;
    float endAngle = 0.0F;
    double radius = 0.0;
    tExtents extents;
    std::vector<QPointF> points;
    QByteArray text;
    int size = 0;  // bytes of the record, tag included
    /// The content of the look record (tag 4) right before a text record.
    QByteArray look;
};

/// Reads records from the bytes until they end; nullopt when a record is
/// cut short or its tag is not a primitive's. A text look record (tag 4) is
/// no record of its own: its content goes with the record after it.
class FbkParser
{
public:
    explicit FbkParser(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {}

    std::optional<std::vector<FbkRecord>> ReadAll()
    {
        std::vector<FbkRecord> records;
        QByteArray look;
        while (m_at < m_bytes.size()) {
            if (static_cast<unsigned char>(m_bytes[m_at]) == 4) {
                ++m_at;
                const auto size = static_cast<qsizetype>(Raw<std::uint32_t>());
                if (!Need(size)) {
                    return std::nullopt;
                }
                look = m_bytes.mid(m_at, size);
                m_at += size;
                continue;
            }
            const qsizetype start = m_at;
            FbkRecord r;
            if (!ReadRecord(r)) {
                return std::nullopt;
            }
            r.look = std::exchange(look, {});
            r.size = static_cast<int>(m_at - start);
            records.push_back(std::move(r));
        }
        return records;
    }

private:
    bool Need(qsizetype n) const { return m_ok && m_at + n <= m_bytes.size(); }
    int U8()
    {
        if (!Need(1)) {
            m_ok = false;
            return 0;
        }
        return static_cast<unsigned char>(m_bytes[m_at++]);
    }
    int U16()
    {
        const int low = U8();
        return low | (U8() << 8);
    }
    template <class T>
    T Raw()
    {
        T value{};
        if (!Need(sizeof(T))) {
            m_ok = false;
            return value;
        }
        // The machine is little-endian, as the file.
        std::memcpy(&value, m_bytes.constData() + m_at, sizeof(T));
        m_at += static_cast<qsizetype>(sizeof(T));
        return value;
    }
    QPointF Point()
    {
        const auto x = Raw<double>();
        const auto y = Raw<double>();
        return {x, y};
    }
    tExtents Extent()
    {
        tExtents e;
        e.x1 = Raw<double>();
        e.y1 = Raw<double>();
        e.x2 = Raw<double>();
        e.y2 = Raw<double>();
        return e;
    }
    void LineBytes(FbkRecord& r)
    {
        r.layer = U8();
        r.colour = U8();
        r.width = U8();
        r.pattern = U8();
    }
    void FillBytes(FbkRecord& r)
    {
        r.fillColour = U8();
        r.fillKind = U8();
        r.fillExtra = U8();
    }
    void MarkerBytes(FbkRecord& r)
    {
        r.markerShape = U8();
        r.markerColour = U8();
        r.markerSize = U8();
        r.displayMode = U8();
    }
    void Points(FbkRecord& r)
    {
        const int n = U16();
        for (int i = 0; i < n && m_ok; ++i) {
            r.points.push_back(Point());
        }
    }

    bool ReadRecord(FbkRecord& r)
    {
        r.tag = U8();
        switch (r.tag) {
        case 16:
            r.layer = U8();
            r.colour = U8();
            r.points.push_back(Point());
            break;
        case 17:
            LineBytes(r);
            r.points.push_back(Point());
            r.points.push_back(Point());
            break;
        case 18:
            LineBytes(r);
            r.points.push_back(Point());  // start
            r.points.push_back(Point());  // end
            r.points.push_back(Point());  // centre
            r.radius32 = Raw<float>();
            r.startAngle = Raw<float>();
            r.endAngle = Raw<float>();
            r.extents = Extent();
            r.direction = U8();
            break;
        case 19:
            LineBytes(r);
            r.points.push_back(Point());
            r.radius = Raw<double>();
            r.extents = Extent();
            break;
        case 20:
            LineBytes(r);
            r.extents = Extent();
            Points(r);
            break;
        case 21:
            LineBytes(r);
            FillBytes(r);
            r.extents = Extent();
            Points(r);
            break;
        case 22:
        case 27: {
            r.layer = U8();
            r.colour = U8();
            r.transparent = U8();
            r.angle = Raw<float>();
            r.height = Raw<float>();
            r.points.push_back(Point());
            r.extents = Extent();
            const int n = U16();
            if (!Need(n)) {
                return false;
            }
            r.text = m_bytes.mid(m_at, n);
            m_at += n;
            break;
        }
        case 24:
            r.layer = U8();
            r.symbol = U8();
            r.points.push_back(Point());
            r.extents = Extent();
            break;
        case 25:
            LineBytes(r);
            MarkerBytes(r);
            r.extents = Extent();
            Points(r);
            break;
        case 26:
            LineBytes(r);
            FillBytes(r);
            MarkerBytes(r);
            r.extents = Extent();
            Points(r);
            break;
        default:
            return false;
        }
        return m_ok;
    }

    QByteArray m_bytes;
    qsizetype m_at = 0;
    bool m_ok = true;
};

}  // namespace velmor::test
