#pragma once

// Background files large in what they hold, made when a test or a bench
// runs: a DXF drawing of many layers and a shapefile of one record of many
// points, both in degrees around 7° E, 50° N.

#include <QString>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

namespace velmor::test {

/// `folder`/layers.dxf: a layer table of `layers` layers ("L0", "L1" ...,
/// colours 1 to 255) and a short line on each.
inline QString WriteManyLayersDxf(const QString& folder, int layers)
{
    const QString path = folder + QStringLiteral("/layers.dxf");
    std::ofstream out(path.toStdString());
    out << "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n" << layers << "\n";
    for (int i = 0; i < layers; ++i) {
        out << "0\nLAYER\n2\nL" << i << "\n70\n0\n62\n" << 1 + i % 255 << "\n6\nCONTINUOUS\n";
    }
    out << "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < layers; ++i) {
        const double x = 7.0 + (i % 300) * 0.001;
        const double y = 50.0 + (i / 300) * 0.001;
        out << "0\nLINE\n8\nL" << i << "\n10\n"
            << x << "\n20\n"
            << y << "\n11\n"
            << x + 0.0005 << "\n21\n"
            << y + 0.0005 << "\n";
    }
    out << "0\nENDSEC\n0\nEOF\n";
    return path;
}

/// `folder`/points.shp: a polyline shapefile of one record, one part of
/// `points` points in rows of 1000 (no index or table beside it).
inline QString WriteOneRecordShapefile(const QString& folder, std::int32_t points)
{
    const auto little = [](std::string& to, auto value) {
        char bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof value);
        to.append(bytes, sizeof bytes);
    };
    const auto big = [](std::string& to, std::int32_t value) {
        const auto u = static_cast<std::uint32_t>(value);
        for (const int shift : {24, 16, 8, 0}) {
            to.push_back(static_cast<char>((u >> shift) & 0xFF));
        }
    };
    std::string content;
    content.reserve(56 + 16 * static_cast<std::size_t>(points));
    little(content, std::int32_t{3});
    for (const double v : {7.0, 50.0, 8.0, 51.0}) {
        little(content, v);
    }
    little(content, std::int32_t{1});
    little(content, points);
    little(content, std::int32_t{0});
    for (std::int32_t k = 0; k < points; ++k) {
        little(content, 7.0 + (k % 1000) * 0.001);
        little(content, 50.0 + (k / 1000) * 0.001);
    }
    std::string header;
    big(header, 9994);
    header.append(20, '\0');
    big(header, static_cast<std::int32_t>((100 + 8 + content.size()) / 2));
    little(header, std::int32_t{1000});
    little(header, std::int32_t{3});
    for (const double v : {7.0, 50.0, 8.0, 51.0, 0.0, 0.0, 0.0, 0.0}) {
        little(header, v);
    }
    big(header, 1);
    big(header, static_cast<std::int32_t>(content.size() / 2));
    const QString path = folder + QStringLiteral("/points.shp");
    std::ofstream(path.toStdString(), std::ios::binary) << header << content;
    return path;
}

}  // namespace velmor::test
