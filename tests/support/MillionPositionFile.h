#pragma once

// The generated data file of the benches: lines of 100 positions in
// segments of ten with attribute values, and runs of 25 positions outside
// features between them, a million positions in all; optionally a quality
// record before every position. Written once per name into the benches'
// temporary folder.

#include "data/support/SurveyBytes.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <fstream>

namespace velmor::test {

inline constexpr std::int64_t kMillionPositions = 1000000;

/// The benches' temporary folder, made on first use.
inline QString BenchFolder()
{
    static const QString folder = [] {
        QString path = QDir::temp().filePath(QStringLiteral("velmor-bench-")
                                             + QUuid::createUuid().toString(QUuid::WithoutBraces));
        QDir().mkpath(path);
        return path;
    }();
    return folder;
}

/// Writes a generated file once by its name and answers its path. The
/// reference point lies at 0.9 radians north (about 51.6°) and the given
/// longitude (radians; 0.08 is about 4.6° east).
inline QString GenerateSurvey(const QString& name,
                              bool quality,
                              std::int64_t positions,
                              std::int32_t start,
                              double longitude = 0.08)
{
    constexpr int kLinePositions = 100;
    constexpr int kRunPositions = 25;
    QString path = QDir(BenchFolder()).filePath(name);
    if (QFile::exists(path)) {
        return path;
    }
    RvxBytes file;
    file.Record(255, FileHeader(start, 0.9, longitude, 10.0))
        .Record(51, DictHeader("Bench"))
        .Record(52, DictItem("ROAD", "Road", 0x22, "    "))
        .Record(52, DictItem("WDTH", "Width", 0x41, "ROAD", 1, 1))
        .Record(54, DictDefinition(1, 0xcb, 1, 0))
        .Record(52, DictItem("NAME", "Name", 0x41, "ROAD", 1, 2))
        .Record(54, DictDefinition(2, 0xcb, 2, 20))
        .Record(53, kDictEnd);
    std::int64_t written = 0;
    float seconds = 0.0F;
    auto position = [&] {
        if (quality) {
            file.Record(22, Quality(seconds));
        }
        const float step = static_cast<float>(written % 1000) * 1e-6F;
        file.Record(29, Position(step, step, 1.0F, seconds));
        seconds += 1.0F;
        ++written;
    };
    while (written < positions) {
        for (int i = 0; i < kRunPositions && written < positions; ++i) {
            position();
        }
        file.Record(48, FeatureStart(2, seconds))
            .Record(50, Code("ROAD", seconds))
            .Record(251, NumberValue("WDTH", seconds, 4.5))
            .Record(249, TextValue("NAME", seconds, "Main road"));
        for (int i = 0; i < kLinePositions && written < positions; ++i) {
            if (i % 10 == 0) {
                file.Record(86, SegmentStart());
            }
            position();
            if (i % 10 == 9) {
                file.Record(87, SegmentEnd());
            }
        }
        file.Record(49, FeatureEnd());
    }
    const Bytes& bytes = file.Get();
    std::ofstream out(path.toStdString(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace velmor::test
