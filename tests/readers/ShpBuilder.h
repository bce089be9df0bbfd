/*
 * Assembles shapefile bytes in memory and saves them to disk for reader tests. Builder calls
 * collect record bytes; the header is put in front only when the whole is asked for, because its
 * length field depends on what was collected. The free functions make record contents to pass in,
 * and the finished bytes then go to a temporary file.
 */
#pragma once

// Shapefile bytes for tests, built from the format's tables.

#include "support/TestEnv.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace velmor::test {

// .shp bytes, little-endian doubles and integers, big-endian where the
// format says so.
class ShpBuilder
{
public:
    explicit ShpBuilder(std::int32_t shapeType, std::int32_t version = 1000)
        : m_type(shapeType)
        , m_version(version)
    {}

    /// A record of the content given (shape type included); `words`
    /// overrides the content length.
    ShpBuilder& Record(const std::string& content, std::int64_t words = -1)
    {
        Big(m_records, ++m_number);
        // The length counts 16-bit words of content without this 8-byte header, so 112 bytes give
        // 56. An override, zero included, changes this field but leaves the content whole.
        Big(m_records, static_cast<std::int32_t>(
                           words >= 0 ? words : static_cast<std::int64_t>(content.size() / 2)));
        m_records += content;
        return *this;
    }
    // Adds bytes with no header and no record number; they still count in the computed file
    // length.
    ShpBuilder& Raw(const std::string& bytes)
    {
        m_records += bytes;
        return *this;
    }

    /// The file; `lengthWords` overrides the header's file length.
    [[nodiscard]] std::string Bytes(std::int64_t lengthWords = -1) const
    {
        std::string h;
        Big(h, 9994);
        h.append(20, '\0');
        // The header takes 4 + 20 + 4 + 4 + 4 + 64 = 100 bytes, so one 120-byte record gives 110
        // words.
        Big(h, static_cast<std::int32_t>(
                   lengthWords >= 0 ? lengthWords
                                    : static_cast<std::int64_t>((100 + m_records.size()) / 2)));
        Little(h, m_version);
        Little(h, m_type);
        for (const double v : {0.0, 0.0, 10.0, 10.0, 0.0, 0.0, 0.0, 0.0}) {
            Little(h, v);
        }
        return h + m_records;
    }

    template <typename T>
    static void Little(std::string& out, T value)
    {
        char bytes[sizeof(T)];
        // Copies the host's own representation, so the output is little-endian on a little-endian
        // host.
        std::memcpy(bytes, &value, sizeof value);
        out.append(bytes, sizeof bytes);
    }
    static void Big(std::string& out, std::int32_t value)
    {
        const auto u = static_cast<std::uint32_t>(value);
        for (const int shift : {24, 16, 8, 0}) {
            out.push_back(static_cast<char>((u >> shift) & 0xFF));
        }
    }

private:
    std::int32_t m_type;
    std::int32_t m_version;
    std::int32_t m_number = 0;
    std::string m_records;
};

inline std::string Ints(std::initializer_list<std::int32_t> values)
{
    std::string out;
    for (const std::int32_t v : values) {
        ShpBuilder::Little(out, v);
    }
    return out;
}

inline std::string Doubles(std::initializer_list<double> values)
{
    std::string out;
    for (const double v : values) {
        ShpBuilder::Little(out, v);
    }
    return out;
}

inline const std::string kBox = Doubles({0, 0, 1, 1});

// One part and four points give 4 + 32 + 8 + 4 + 64 = 112 bytes. The counts follow the lists, but
// part indices and the fixed box are not checked against the points.
inline std::string PolyContent(std::int32_t type,
                               std::initializer_list<std::int32_t> parts,
                               std::initializer_list<double> xy,
                               const std::string& tail = {})
{
    return Ints({type}) + kBox
           + Ints(
               {static_cast<std::int32_t>(parts.size()), static_cast<std::int32_t>(xy.size() / 2)})
           +
           [&] {
               std::string s;
               for (const std::int32_t p : parts) {
                   ShpBuilder::Little(s, p);
               }
               return s;
           }()
           + Doubles(xy) + tail;
}

inline QString Save(const std::string& bytes)
{
    // One counter serves the whole program, so file names differ from call to call.
    static int s_count = 0;
    QString path = velmor::test::MakeTempDir() + QStringLiteral("/s%1.shp").arg(++s_count);
    velmor::test::WriteFile(path, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return path;
}

}  // namespace velmor::test
