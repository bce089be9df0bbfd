#pragma once

#include "data/rvx/RVXAttributeDefRecord.h"
#include "data/rvx/RVXAttributeNumberRecord.h"
#include "data/rvx/RVXAttributeTextRecord.h"
#include "data/rvx/RVXDictEndRecord.h"
#include "data/rvx/RVXDictHeaderRecord.h"
#include "data/rvx/RVXDictItemRecord.h"
#include "data/rvx/RVXDiskFile.h"
#include "data/rvx/RVXFeatureCodeRecord.h"
#include "data/rvx/RVXFeatureEndRecord.h"
#include "data/rvx/RVXFeatureStartRecord.h"
#include "data/rvx/RVXFileHeaderRecord.h"
#include "data/rvx/RVXNoteRecord.h"
#include "data/rvx/RVXPositionRecord.h"
#include "data/rvx/RVXRecordWriter.h"
#include "data/rvx/RVXTime.h"

#include <QFile>
#include <QPointF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <span>
#include <vector>

// The shapelib sample "mexico" (cities, roads, rivers, lakes) as a data file
// of four feature types, written with the program's record writer from the
// CSV fixtures: each geometry a feature, its points positions one second
// apart, relative to a reference point in the middle of the country, and its
// columns attribute values of its type.

namespace velmor::test {

/// One geometry of a layer: longitude and latitude in degrees.
struct tMexicoFeature
{
    QString layer;
    QString name;
    std::vector<QPointF> points;
    /// The row's columns by name (empty for a NULL).
    std::map<QString, QString> columns = {};
};

/// The fields of a CSV line; quoted fields may hold commas and doubled
/// quotes.
inline QStringList CsvFields(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    fields.push_back(field);
    return fields;
}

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

/// The features of one CSV fixture (ogr2ogr's CSV with the geometry as
/// WKT first): the name is the NAME column, for the roads ROUTE.
inline std::vector<tMexicoFeature> ReadMexicoLayer(const QString& folder, const QString& layer)
{
    std::vector<tMexicoFeature> features;
    QFile file(folder + QStringLiteral("/mexico-") + layer + QStringLiteral(".csv"));
    if (!file.open(QIODevice::ReadOnly)) {
        return features;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (lines.isEmpty()) {
        return features;
    }
    const QStringList header = CsvFields(lines.front().trimmed());
    const QString nameColumn =
        layer == QStringLiteral("roads") ? QStringLiteral("ROUTE") : QStringLiteral("NAME");
    for (const QString& line : lines.mid(1)) {
        const QStringList fields = CsvFields(line.trimmed());
        if (fields.size() != header.size()) {
            continue;
        }
        std::map<QString, QString> columns;
        for (qsizetype i = 1; i < header.size(); ++i) {
            columns[header[i]] = fields[i];
        }
        for (std::vector<QPointF>& part : WktParts(fields.front())) {
            features.push_back({layer, columns[nameColumn], std::move(part), columns});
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

/// An attribute of a layer's feature type: the CSV column it comes from,
/// its code and name, its kind (tRVXAttributeDefRecord), a text's length,
/// a number's bounds and decimals, and for a menu the first two characters
/// of its values' codes (the values are the column's texts, sorted).
struct tMexicoAttribute
{
    const char* column;
    const char* code;
    const char* name;
    std::int8_t kind;
    std::int16_t length = 0;
    double minimum = 0;
    double maximum = 0;
    std::int16_t decimals = 0;
    const char* valuePrefix = nullptr;
};

inline constexpr tMexicoAttribute kCityAttributes[] = {
    {"NAME", "CNAM", "NAME", tRVXAttributeDefRecord::kText, 40},
    {"CAPITAL", "CCAP", "CAPITAL", tRVXAttributeDefRecord::kMenu, 0, 0, 0, 0, "CA"},
    {"POPULATION", "CPOP", "POPULATION", tRVXAttributeDefRecord::kNumber, 0, 0, 20'000'000},
};
inline constexpr tMexicoAttribute kRoadAttributes[] = {
    {"TYPE", "RTYP", "TYPE", tRVXAttributeDefRecord::kMenu, 0, 0, 0, 0, "TY"},
    {"TOLL_RD", "RTOL", "TOLL_RD", tRVXAttributeDefRecord::kMenu, 0, 0, 0, 0, "TL"},
    {"LENGTH", "RLEN", "LENGTH", tRVXAttributeDefRecord::kNumber, 0, 0, 1000, 3},
    {"ROUTE", "RRTE", "ROUTE", tRVXAttributeDefRecord::kText, 40},
};
inline constexpr tMexicoAttribute kRiverAttributes[] = {
    {"NAME", "VNAM", "NAME", tRVXAttributeDefRecord::kText, 40},
    {"SYSTEM", "VSYS", "SYSTEM", tRVXAttributeDefRecord::kText, 40},
};

/// The feature type of a layer: code, name, dictionary flags, start kind,
/// attributes.
struct tMexicoType
{
    const char* layer;
    const char* code;
    const char* name;
    std::uint8_t flags;
    std::uint8_t kind;
    std::span<const tMexicoAttribute> attributes = {};
};

inline constexpr tMexicoType kMexicoTypes[] = {
    {"cities", "CITY", "City",
     tRVXDictItemRecord::kFeatureTypeItem | tRVXDictItemRecord::kPointType, 1, kCityAttributes},
    {"roads", "ROAD", "Road", tRVXDictItemRecord::kFeatureTypeItem | tRVXDictItemRecord::kLineType,
     2, kRoadAttributes},
    {"rivers", "RIVR", "River",
     tRVXDictItemRecord::kFeatureTypeItem | tRVXDictItemRecord::kLineType, 2, kRiverAttributes},
    {"lakes", "LAKE", "Lake", tRVXDictItemRecord::kFeatureTypeItem, 3},
};

/// What WriteMexicoSurvey adds to the sample: the "Mark" feature type (a
/// type-0 attribute, a required text of length 8, a number 0-10 with one
/// decimal, a date that starts at the current time, a time, a file name of
/// length 64, a menu of three items and one without items) with one mark, a
/// note per state name, and the first road once more, deleted.
struct tMexicoExtras
{
    std::vector<QString> stateNames;
    bool mark = false;
    bool deletedRoad = false;
};

inline constexpr tMexicoAttribute kMarkAttributes[] = {
    {"", "MNOT", "Note", tRVXAttributeDefRecord::kNone},
    {"", "MLAB", "Label", tRVXAttributeDefRecord::kText, 8},
    {"", "MHGT", "Height", tRVXAttributeDefRecord::kNumber, 0, 0, 10, 1},
    {"", "MSET", "Set on", tRVXAttributeDefRecord::kDate, 2},
    {"", "MCHK", "Checked at", tRVXAttributeDefRecord::kTime},
    {"", "MPHO", "Photo", tRVXAttributeDefRecord::kText, 64},
    {"", "MCOL", "Colour", tRVXAttributeDefRecord::kMenu, 0, 0, 0, 0, "MC"},
    {"", "MGRD", "Grade", tRVXAttributeDefRecord::kMenu},
};
inline constexpr tMexicoType kMarkType = {
    "marks", "MARK",
    "Mark",  tRVXDictItemRecord::kFeatureTypeItem | tRVXDictItemRecord::kPointType,
    1,       kMarkAttributes};

/// The menu values of a menu attribute: the column's texts, sorted, without
/// empty ones; the Mark's colours.
inline QStringList MexicoMenuValues(const tMexicoAttribute& attribute,
                                    const std::vector<tMexicoFeature>& features)
{
    if (QString::fromLatin1(attribute.code) == QStringLiteral("MCOL")) {
        return {QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")};
    }
    QStringList values;
    for (const tMexicoFeature& feature : features) {
        const auto found = feature.columns.find(QString::fromLatin1(attribute.column));
        if (found != feature.columns.end() && !found->second.isEmpty()
            && !values.contains(found->second)) {
            values.push_back(found->second);
        }
    }
    values.sort();
    return values;
}

/// The code of a menu value: the attribute's prefix and the value's place.
inline std::string MexicoValueCode(const tMexicoAttribute& attribute, qsizetype place)
{
    std::string code = attribute.valuePrefix;
    code += static_cast<char>('A' + place / 26);
    code += static_cast<char>('A' + place % 26);
    return code;
}

/// Writes the data file with the feature types (by default the sample's
/// four) and the extras; false when a record could not be written.
inline bool WriteMexicoSurvey(const QString& path,
                              const std::vector<tMexicoFeature>& features,
                              std::span<const tMexicoType> types = kMexicoTypes,
                              const tMexicoExtras& extras = {})
{
    std::vector<tMexicoType> allTypes(types.begin(), types.end());
    if (extras.mark) {
        allTypes.push_back(kMarkType);
    }
    std::vector<tMexicoFeature> all = features;
    if (extras.mark) {
        all.push_back({QStringLiteral("marks"),
                       QStringLiteral("Stake 1"),
                       {{-99.0, 19.5}},
                       {{QStringLiteral("Label"), QStringLiteral("Stake 1")}}});
    }
    auto file = std::make_unique<tRVXDiskFile>();
    if (!file->Open(path, plat::FileAccess::ReadWrite, plat::FileShare::DenyNone,
                    plat::FileDisposition::CreateAlways)) {
        return false;
    }
    tRVXRecordWriter writer(std::move(file));
    bool ok = true;
    const auto write = [&writer, &ok](tRVXRecord& record, bool deleted = false) {
        ok = writer.WriteRecord(&record, deleted) == 0 && ok;
    };
    std::uint32_t positions = 0;
    for (const tMexicoFeature& feature : all) {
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
    std::int16_t number = 1;
    for (const tMexicoType& type : allTypes) {
        tRVXDictItemRecord item;
        item.SetCode(type.code);
        item.SetName(type.name);
        item.SetFlags(type.flags);
        item.SetParentCode("    ");
        write(item);
        for (const tMexicoAttribute& attribute : type.attributes) {
            tRVXDictItemRecord attributeItem;
            attributeItem.SetCode(attribute.code);
            attributeItem.SetName(attribute.name);
            attributeItem.SetFlags(tRVXDictItemRecord::kAttributeItem);
            attributeItem.SetParentCode(type.code);
            attributeItem.SetLevel(1);
            attributeItem.SetAttributeNumber(number);
            write(attributeItem);
            tRVXAttributeDefRecord definition;
            definition.SetAttributeNumber(number);
            definition.SetKind(attribute.kind);
            const bool required = QString::fromLatin1(attribute.code) == QStringLiteral("MLAB");
            const bool names = QString::fromLatin1(attribute.code) == QStringLiteral("MPHO");
            definition.SetFlags(
                static_cast<std::uint8_t>((required ? tRVXAttributeDefRecord::kNewFlags & ~0x08
                                                    : tRVXAttributeDefRecord::kNewFlags)
                                          | (names ? 0x20 : 0)));
            if (attribute.kind == tRVXAttributeDefRecord::kNumber) {
                definition.SetDefaultNumber(attribute.minimum);
            } else {
                definition.SetWord6(attribute.length);
            }
            definition.SetMinimum(attribute.minimum);
            definition.SetMaximum(attribute.maximum);
            definition.SetDecimals(attribute.decimals);
            write(definition);
            ++number;
            if (attribute.valuePrefix == nullptr) {
                continue;
            }
            const QStringList values = MexicoMenuValues(attribute, all);
            for (qsizetype i = 0; i < values.size(); ++i) {
                tRVXDictItemRecord value;
                value.SetCode(MexicoValueCode(attribute, i));
                value.SetName(values[i].toLatin1().toStdString());
                value.SetParentCode(attribute.code);
                write(value);
            }
        }
    }
    tRVXDictEndRecord dictionaryEnd;
    write(dictionaryEnd);
    double seconds = 0.0;
    std::vector<const tMexicoFeature*> written;
    for (const tMexicoFeature& feature : all) {
        written.push_back(&feature);
    }
    if (extras.deletedRoad) {
        const auto road = std::find_if(all.begin(), all.end(), [](const tMexicoFeature& f) {
            return f.layer == QStringLiteral("roads");
        });
        if (road != all.end()) {
            written.push_back(&*road);
        }
    }
    for (std::size_t n = 0; n < written.size(); ++n) {
        const tMexicoFeature& feature = *written[n];
        // The last of a deleted road's records are written deleted.
        const bool deleted = extras.deletedRoad && n + 1 == written.size();
        const tMexicoType* type = nullptr;
        for (const tMexicoType& candidate : allTypes) {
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
        write(start, deleted);
        tRVXFeatureCodeRecord code;
        code.SetCode(type->code);
        code.SetTimeOffset(seconds);
        write(code, deleted);
        for (const tMexicoAttribute& attribute : type->attributes) {
            const QString column =
                QString::fromLatin1(attribute.column[0] != 0 ? attribute.column : attribute.name);
            const auto found = feature.columns.find(column);
            if (found == feature.columns.end() || found->second.isEmpty()) {
                continue;
            }
            const QString& text = found->second;
            if (attribute.kind == tRVXAttributeDefRecord::kNumber) {
                tRVXAttributeNumberRecord value(attribute.code, seconds,
                                                tRVXAttributeDefRecord::kNewFlags, text.toDouble());
                write(value, deleted);
            } else if (attribute.kind == tRVXAttributeDefRecord::kMenu) {
                const qsizetype place = MexicoMenuValues(attribute, all).indexOf(text);
                if (place >= 0) {
                    tRVXFeatureCodeRecord value(MexicoValueCode(attribute, place), seconds);
                    write(value, deleted);
                }
            } else {
                tRVXAttributeTextRecord value;
                if (value.Set(attribute.code, seconds, text.toLatin1().toStdString())) {
                    write(value, deleted);
                }
            }
        }
        for (const QPointF& point : feature.points) {
            tRVXPositionRecord position(
                static_cast<float>((point.y() - kMexicoLatitude) * kRadiansPerDegree),
                static_cast<float>((point.x() - kMexicoLongitude) * kRadiansPerDegree), 0.0F,
                seconds, 0);
            write(position, deleted);
            seconds += 1.0;
        }
        tRVXFeatureEndRecord end;
        write(end, deleted);
    }
    for (const QString& state : extras.stateNames) {
        tRVXNoteRecord note;
        if (note.SetText(state.toLatin1().toStdString())) {
            write(note);
        }
    }
    ok = writer.GetFile().Close() && ok;
    return ok;
}

}  // namespace velmor::test
