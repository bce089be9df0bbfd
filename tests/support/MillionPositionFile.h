#pragma once

// The generated data files of the benches, written once per name into the
// benches' temporary folder:
// - the even survey: lines of 100 positions in segments of ten with
//   attribute values, and runs of 25 positions outside features between
//   them, a million positions in all; optionally a quality record before
//   every position;
// - the even survey with a note after every position outside the lines;
// - the field day: a file shaped like a real day's work (points, lines,
//   areas, Flagpins, notes and colon notes between runs of positions, a
//   quality record before every fourth position, the receiver's values once
//   at the start and the satellites in use now and then (every position
//   names the latest of each), some features and positions deleted, records
//   of types the program does not know).

#include "data/support/SurveyBytes.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QUuid>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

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

/// The even survey without quality records, with a note after every
/// position outside the roads (200,000 notes in a million positions):
/// written once by its name.
inline QString GenerateSurveyWithNotes(const QString& name,
                                       std::int64_t positions = kMillionPositions)
{
    constexpr int kLinePositions = 100;
    constexpr int kRunPositions = 25;
    QString path = QDir(BenchFolder()).filePath(name);
    if (QFile::exists(path)) {
        return path;
    }
    RvxBytes file;
    file.Record(255, FileHeader(1906545600, 0.9, 0.08, 10.0))
        .Record(51, DictHeader("Bench"))
        .Record(52, DictItem("ROAD", "Road", 0x22, "    "))
        .Record(53, kDictEnd);
    std::int64_t written = 0;
    float seconds = 0.0F;
    auto position = [&] {
        const float step = static_cast<float>(written % 1000) * 1e-6F;
        file.Record(29, Position(step, step, 1.0F, seconds));
        seconds += 1.0F;
        ++written;
    };
    while (written < positions) {
        for (int i = 0; i < kRunPositions && written < positions; ++i) {
            position();
            file.Record(250, Text("Checkpoint"));
        }
        file.Record(48, FeatureStart(2, seconds)).Record(50, Code("ROAD", seconds));
        for (int i = 0; i < kLinePositions && written < positions; ++i) {
            position();
        }
        file.Record(49, FeatureEnd());
    }
    const Bytes& bytes = file.Get();
    std::ofstream out(path.toStdString(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
}

/// The shape of a field-day file; the counts are those of the whole file.
struct tFieldDayShape
{
    std::int64_t positions = kMillionPositions;
    int points = 3000;
    int pointPositions = 5;  // averaged positions of a point
    int lines = 800;
    int lineSegmentPositions = 10;  // a line's positions come in segments
    int areas = 400;
    int flagpins = 300;
    int notes = 500;
    int colonNotes = 500;
    int unknownRecords = 100;
    int qualityEvery = 4;          // a quality record before every n-th position
    int satellitesEvery = 5000;    // the satellites in use before every n-th position
    bool receiverValues = true;    // six receiver values (type 43) once at the start
    int deletedFeatureEvery = 97;  // every n-th feature of each kind is deleted
    int deletedPositionEvery = 1009;
};

/// Writes a field-day file once by its name and answers its path. Lines and
/// areas share the positions that points and runs leave over evenly; a run
/// of positions outside features comes before every feature and note.
inline QString GenerateFieldDay(const QString& name,
                                std::int32_t start,
                                const tFieldDayShape& shape = {})
{
    QString path = QDir(BenchFolder()).filePath(name);
    if (QFile::exists(path)) {
        return path;
    }
    RvxBytes file;
    file.Record(255, FileHeader(start, 0.9, 0.08, 10.0, "Field day"))
        .Record(51, DictHeader("Field day"))
        .Record(52, DictItem("TREE", "Tree", 0x21, "    "))
        .Record(52, DictItem("HGHT", "Height", 0x41, "TREE", 1, 1))
        .Record(54, DictDefinition(1, 0xcb, 1, 0))
        .Record(52, DictItem("ROAD", "Road", 0x22, "    "))
        .Record(52, DictItem("WDTH", "Width", 0x41, "ROAD", 1, 2))
        .Record(54, DictDefinition(2, 0xcb, 1, 0))
        .Record(52, DictItem("NAME", "Name", 0x41, "ROAD", 1, 3))
        .Record(54, DictDefinition(3, 0xcb, 2, 20))
        .Record(52, DictItem("PARK", "Park", 0x24, "    "))
        .Record(52, DictItem("FLAG", "Flag", 0x21, "    "))
        .Record(53, kDictEnd);
    if (shape.receiverValues) {
        RvxBody values(24);
        for (std::size_t i = 0; i < 6; ++i) {
            values.F32(4 * i, 0.5F * static_cast<float>(i + 1));
        }
        file.Record(43, values.Get());
    }

    // The events in an even mix: each kind spread over the file by its count.
    enum class Event
    {
        Point,
        Line,
        Area,
        Flagpin,
        Note,
        ColonNote,
        Unknown,
    };
    std::vector<Event> events;
    const std::vector<std::pair<Event, int>> counts = {{Event::Point, shape.points},
                                                       {Event::Line, shape.lines},
                                                       {Event::Area, shape.areas},
                                                       {Event::Flagpin, shape.flagpins},
                                                       {Event::Note, shape.notes},
                                                       {Event::ColonNote, shape.colonNotes},
                                                       {Event::Unknown, shape.unknownRecords}};
    int total = 0;
    for (const auto& [event, count] : counts) {
        total += count;
    }
    std::vector<int> placed(counts.size(), 0);
    for (int i = 0; i < total; ++i) {
        // The kind furthest behind its share so far goes next.
        std::size_t pick = 0;
        double behind = -1.0;
        for (std::size_t k = 0; k < counts.size(); ++k) {
            if (placed[k] >= counts[k].second) {
                continue;
            }
            const double lag = static_cast<double>(i + 1) * counts[k].second / total - placed[k];
            if (lag > behind) {
                behind = lag;
                pick = k;
            }
        }
        ++placed[pick];
        events.push_back(counts[pick].first);
    }

    const std::int64_t featurePositions = std::max<std::int64_t>(
        shape.positions / 3, static_cast<std::int64_t>(shape.lines + shape.areas));
    const std::int64_t perShape =
        shape.lines + shape.areas > 0 ? featurePositions / (shape.lines + shape.areas) : 0;
    const std::int64_t pointTotal = static_cast<std::int64_t>(shape.points) * shape.pointPositions;
    const std::int64_t runTotal = std::max<std::int64_t>(
        shape.positions - pointTotal - perShape * (shape.lines + shape.areas), 0);
    const std::int64_t perRun = total > 0 ? runTotal / total : runTotal;

    std::int64_t written = 0;
    float seconds = 0.0F;
    auto position = [&] {
        if (written >= shape.positions) {
            return;
        }
        if (shape.satellitesEvery > 0 && written % shape.satellitesEvery == 0) {
            // Mode 3, eight satellite numbers.
            RvxBody satellites(18);
            satellites.U8(0, 3);
            for (std::size_t i = 0; i < 8; ++i) {
                satellites.U16(2 + 2 * i, static_cast<std::uint16_t>(2 + i + written % 5));
            }
            file.Record(45, satellites.Get());
        }
        if (shape.qualityEvery > 0 && written % shape.qualityEvery == 0) {
            file.Record(22, Quality(seconds));
        }
        const float step = static_cast<float>(written % 1000) * 1e-6F;
        const bool deleted =
            shape.deletedPositionEvery > 0 && written % shape.deletedPositionEvery == 7;
        const Bytes body = Position(step, step * 0.5F, 1.0F, seconds);
        if (deleted) {
            file.Deleted(29, body);
        } else {
            file.Record(29, body);
        }
        seconds += 1.0F;
        ++written;
    };
    auto positions = [&](std::int64_t n) {
        for (std::int64_t i = 0; i < n; ++i) {
            position();
        }
    };
    int featureNumber = 0;
    auto open = [&](std::uint8_t kind, const char* code) {
        const bool deleted =
            shape.deletedFeatureEvery > 0 && ++featureNumber % shape.deletedFeatureEvery == 0;
        if (deleted) {
            file.Deleted(48, FeatureStart(kind, seconds));
        } else {
            file.Record(48, FeatureStart(kind, seconds));
        }
        file.Record(50, Code(code, seconds));
        return deleted;
    };
    auto end = [&](bool deleted) {
        if (deleted) {
            file.Deleted(49, FeatureEnd());
        } else {
            file.Record(49, FeatureEnd());
        }
    };
    int noteNumber = 0;
    for (const Event event : events) {
        positions(perRun);
        switch (event) {
        case Event::Point: {
            const bool deleted = open(1, "TREE");
            file.Record(251, NumberValue("HGHT", seconds, 12.5));
            positions(shape.pointPositions);
            end(deleted);
            break;
        }
        case Event::Line:
        case Event::Area: {
            const bool line = event == Event::Line;
            const bool deleted = open(line ? 2 : 3, line ? "ROAD" : "PARK");
            if (line) {
                file.Record(251, NumberValue("WDTH", seconds, 4.5))
                    .Record(249, TextValue("NAME", seconds, "Main road"));
            }
            for (std::int64_t i = 0; i < perShape; ++i) {
                const bool segmented = line && shape.lineSegmentPositions > 0;
                if (segmented && i % shape.lineSegmentPositions == 0) {
                    file.Record(86, SegmentStart());
                }
                position();
                if (segmented
                    && (i % shape.lineSegmentPositions == shape.lineSegmentPositions - 1
                        || i == perShape - 1)) {
                    file.Record(87, SegmentEnd());
                }
            }
            end(deleted);
            break;
        }
        case Event::Flagpin:
            end(open(4, "FLAG"));
            break;
        case Event::Note:
            file.Record(250, Text("Gate locked, went round by the north field "
                                  + std::to_string(++noteNumber)));
            break;
        case Event::ColonNote:
            file.Record(250, Text(":BATTERY CHANGED"));
            break;
        case Event::Unknown:
            file.Record(400, Zeros(24));
            break;
        }
    }
    positions(shape.positions - written);
    const Bytes& bytes = file.Get();
    std::ofstream out(path.toStdString(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace velmor::test
