#pragma once

#include "data/rvx/RVXDictEndRecord.h"
#include "data/rvx/RVXDictHeaderRecord.h"
#include "data/rvx/RVXDictItemRecord.h"
#include "data/rvx/RVXDiskFile.h"
#include "data/rvx/RVXFeatureCodeRecord.h"
#include "data/rvx/RVXFeatureEndRecord.h"
#include "data/rvx/RVXFeatureStartRecord.h"
#include "data/rvx/RVXFileHeaderRecord.h"
#include "data/rvx/RVXPositionRecord.h"
#include "data/rvx/RVXRecordWriter.h"
#include "data/rvx/RVXTime.h"

#include <QFile>
#include <QPointF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cmath>
#include <span>
#include <vector>

// The shapelib sample "mexico" (cities, roads, rivers, lakes) as a data file
// of four feature types, written with the program's record writer from the
// CSV fixtures: each geometry a feature, its points positions one second
// apart, relative to a reference point in the middle of the country.

namespace velmor::test {

/// One geometry of a layer: longitude and latitude in degrees.
struct tMexicoFeature
{
    QString layer;
    QString name;
    std::vector<QPointF> points;
};

/// The reference point of the file, in degrees.
inline constexpr double kMexicoLatitude = 23.0;
inline constexpr double kMexicoLongitude = -102.0;
inline constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

/// The parts of a WKT geometry: a point, a line string, each line of a
/// multi-line string, the outer ring of a polygon.
inline std::vector<std::vector<QPointF>> WktParts(const QString& wkt)
{
    std::vector<std::vector<QPointF>> parts;
    static const QRegularExpression group(QStringLiteral("\\(([^()]*)\\)"));
    QRegularExpressionMatchIterator groups = group.globalMatch(wkt);
    const bool polygon = wkt.startsWith(QStringLiteral("POLYGON"));
    while (groups.hasNext()) {
        std::vector<QPointF> points;
        for (const QString& pair : groups.next().captured(1).split(u',')) {
            const QStringList xy = pair.trimmed().split(u' ');
            if (xy.size() == 2) {
                points.emplace_back(xy[0].toDouble(), xy[1].toDouble());
            }
        }
        parts.push_back(std::move(points));
        if (polygon) {
            break;
        }
    }
    return parts;
}

/// The features of one CSV fixture ("WKT" then the name column, quoted).
inline std::vector<tMexicoFeature> ReadMexicoLayer(const QString& folder, const QString& layer)
{
    std::vector<tMexicoFeature> features;
    QFile file(folder + QStringLiteral("/mexico-") + layer + QStringLiteral(".csv"));
    if (!file.open(QIODevice::ReadOnly)) {
        return features;
    }
    static const QRegularExpression row(QStringLiteral("^\"([^\"]*)\",\"(.*)\"$"));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString& line : lines.mid(1)) {
        const QRegularExpressionMatch match = row.match(line.trimmed());
        if (!match.hasMatch()) {
            continue;
        }
        for (std::vector<QPointF>& part : WktParts(match.captured(1))) {
            features.push_back({layer, match.captured(2), std::move(part)});
        }
    }
    return features;
}

inline std::vector<tMexicoFeature> ReadMexico(const QString& folder)
{
    std::vector<tMexicoFeature> all;
    for (const char* layer : {"cities", "roads", "rivers", "lakes"}) {
        std::vector<tMexicoFeature> part = ReadMexicoLayer(folder, QString::fromLatin1(layer));
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

/// The feature type of a layer: code, name, dictionary flags, start kind.
struct tMexicoType
{
    const char* layer;
    const char* code;
    const char* name;
    std::uint8_t flags;
    std::uint8_t kind;
};

inline constexpr tMexicoType kMexicoTypes[] = {
    {"cities", "CITY", "City",
     tRVXDictItemRecord::kFeatureTypeItem | tRVXDictItemRecord::kPointType, 1},
    {"roads", "ROAD", "Road", tRVXDictItemRecord::kFeatureTypeItem | tRVXDictItemRecord::kLineType,
     2},
    {"rivers", "RIVR", "River",
     tRVXDictItemRecord::kFeatureTypeItem | tRVXDictItemRecord::kLineType, 2},
    {"lakes", "LAKE", "Lake", tRVXDictItemRecord::kFeatureTypeItem, 3},
};

/// Writes the data file with the feature types (by default the sample's
/// four); false when a record could not be written.
inline bool WriteMexicoSurvey(const QString& path,
                              const std::vector<tMexicoFeature>& features,
                              std::span<const tMexicoType> types = kMexicoTypes)
{
    auto file = std::make_unique<tRVXDiskFile>();
    if (!file->Open(path, plat::FileAccess::ReadWrite, plat::FileShare::DenyNone,
                    plat::FileDisposition::CreateAlways)) {
        return false;
    }
    tRVXRecordWriter writer(std::move(file));
    bool ok = true;
    const auto write = [&writer, &ok](tRVXRecord& record) {
        ok = writer.WriteRecord(&record, false) == 0 && ok;
    };
    std::uint32_t positions = 0;
    for (const tMexicoFeature& feature : features) {
        positions += static_cast<std::uint32_t>(feature.points.size());
    }
    // 2030-06-01 12:00 UTC, one second a position.
    constexpr std::int64_t kMexicoStart = 1906545600;
    tRVXFileHeaderRecord header;
    header.SetFormatVersion(331);
    header.SetText("Mexico");
    header.SetStartTime(rvx::FromUnixSeconds(kMexicoStart));
    header.SetEndTime(rvx::FromUnixSeconds(kMexicoStart + positions));
    header.SetPositionCount(positions);
    header.SetReferencePoint(kMexicoLatitude * kRadiansPerDegree,
                             kMexicoLongitude * kRadiansPerDegree, 0.0);
    write(header);
    tRVXDictHeaderRecord dictionary;
    dictionary.SetVersion(tRVXDictHeaderRecord::kVersion);
    dictionary.SetName("Mexico");
    write(dictionary);
    for (const tMexicoType& type : types) {
        tRVXDictItemRecord item;
        item.SetCode(type.code);
        item.SetName(type.name);
        item.SetFlags(type.flags);
        item.SetParentCode("    ");
        write(item);
    }
    tRVXDictEndRecord dictionaryEnd;
    write(dictionaryEnd);
    double seconds = 0.0;
    for (const tMexicoFeature& feature : features) {
        const tMexicoType* type = nullptr;
        for (const tMexicoType& candidate : types) {
            if (feature.layer == QString::fromLatin1(candidate.layer)) {
                type = &candidate;
            }
        }
        if (type == nullptr) {
            continue;
        }
        tRVXFeatureStartRecord start;
        start.SetLeadWord(4);
        start.SetKind(type->kind);
        start.SetTimeOffset(seconds);
        write(start);
        tRVXFeatureCodeRecord code;
        code.SetCode(type->code);
        code.SetTimeOffset(seconds);
        write(code);
        for (const QPointF& point : feature.points) {
            tRVXPositionRecord position(
                static_cast<float>((point.y() - kMexicoLatitude) * kRadiansPerDegree),
                static_cast<float>((point.x() - kMexicoLongitude) * kRadiansPerDegree), 0.0F,
                seconds, 0);
            write(position);
            seconds += 1.0;
        }
        tRVXFeatureEndRecord end;
        write(end);
    }
    ok = writer.GetFile().Close() && ok;
    return ok;
}

}  // namespace velmor::test
