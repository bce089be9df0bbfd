/*
 * Parses text dumps into features and writes them through one record writer into a new data file
 * for the search tests to open. The lambdas inside WriteMexicoAttributeSurvey share the writer, a
 * success flag and a running clock, so the order of their calls is the order of the records in the
 * file. The header comes first, then the dictionary, then the features, whose attribute records
 * name dictionary items by four-letter codes. DumpMatches reads the same dumps again, so a test
 * can derive its expected hits from the source text and not from the file under test.
 */
#pragma once

// The shapelib sample "mexico" as a data file with attributes, written with
// the program's record writer from ogrinfo's dumps of the shapefiles:
// cities (NAME text, CAPITAL menu, POPULATION number), roads (TOLL_RD menu,
// ROUTE text), rivers (NAME and SYSTEM texts, SYSTEM empty for "(null)"),
// a note per state, and three "Mark" points with a type-0 attribute, a
// time, a date and a menu without items. Each feature has its first one or
// two positions; a run of two positions outside features comes first.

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
#include "support/MexicoSurvey.h"

#include <QFile>
#include <QPointF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace velmor::test {

/// One feature of an ogrinfo dump: its fields and its first points.
struct tDumpFeature
{
    // Keyed by the bare field name, without the type ogrinfo prints after it. The values are the
    // raw text, so numbers are still strings and an unset field is the text "(null)".
    std::map<QString, QString> fields;
    // At most two points, x being the longitude and y the latitude in degrees.
    std::vector<QPointF> points;
};

/// The features of a dump, in file order.
inline std::vector<tDumpFeature> ReadOgrDump(const QString& path)
{
    // A file that can't be opened gives the same empty list as a dump without features, and the
    // callers' loops then run zero times.
    std::vector<tDumpFeature> features;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return features;
    }
    // Two blanks, the name, the type in brackets and the value: "  NAME (String) = Lerma" gives
    // NAME and Lerma. The value may be empty.
    static const QRegularExpression field(
        QStringLiteral("^  ([A-Z_0-9]+) \\([A-Za-z0-9]+\\) = (.*)$"));
    // One coordinate pair, separated by a blank. In "(1.5 2.5,3 4)" the comma splits the pairs, so
    // the matches are 1.5 2.5 and 3 4.
    static const QRegularExpression pair(QStringLiteral("(-?[0-9.]+) (-?[0-9.]+)"));
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(QStringLiteral("OGRFeature("))) {
            features.emplace_back();
            continue;
        }
        // The lines ahead of the first feature describe the layer. Skipping them also makes the
        // calls of back() below valid.
        if (features.empty()) {
            continue;
        }
        // Fields are tried before coordinates, so that a value with two numbers in it is not taken
        // for a point.
        if (const QRegularExpressionMatch match = field.match(line); match.hasMatch()) {
            features.back().fields[match.captured(1)] = match.captured(2);
            continue;
        }
        QRegularExpressionMatchIterator points = pair.globalMatch(line);
        // The limit counts the points the feature already has, not those of this line, so a
        // geometry spread over several lines still stops at two.
        while (points.hasNext() && features.back().points.size() < 2) {
            const QRegularExpressionMatch p = points.next();
            features.back().points.emplace_back(p.captured(1).toDouble(), p.captured(2).toDouble());
        }
    }
    return features;
}

// Builds the path of a layer's dump: "roads" ends in shapelib-eg__mexico__roads.shp.ogrinfo.txt.
// The call of arg() applies to the literal alone, so a percent sign in the source directory is
// left as it is. Without the environment variable the path begins at /tests.
inline QString MexicoDump(const char* layer)
{
    return qEnvironmentVariable("VELMOR_SOURCE_DIR")
           + QStringLiteral("/tests/fixtures/views/shapelib-eg__mexico__%1.shp.ogrinfo.txt")
                 .arg(QString::fromLatin1(layer));
}

/// Writes the data file; false when a record could not be written.
inline bool WriteMexicoAttributeSurvey(const QString& path)
{
    constexpr double kRadians = 3.14159265358979323846 / 180.0;
    auto disk = std::make_unique<tRVXDiskFile>();
    if (!disk->Open(path, plat::FileAccess::ReadWrite, plat::FileShare::DenyNone,
                    plat::FileDisposition::CreateAlways)) {
        return false;
    }
    // The writer owns the file from here on and disk is null, which is why the file is closed
    // through GetFile() at the end.
    tRVXRecordWriter writer(std::move(disk));
    bool ok = true;
    // The record is written before ok is looked at, so a failure doesn't stop the later records,
    // and one result other than 0 keeps ok false to the end.
    const auto write = [&writer, &ok](tRVXRecord& record) {
        ok = writer.WriteRecord(&record, false) == 0 && ok;
    };
    constexpr std::int64_t kMexicoStart = 1906545600;  // 2030-06-01 12:00 UTC
    tRVXFileHeaderRecord header;
    header.SetFormatVersion(331);
    header.SetText("Mexico");
    header.SetStartTime(rvx::FromUnixSeconds(kMexicoStart));
    header.SetEndTime(rvx::FromUnixSeconds(kMexicoStart + 1000));
    // The reference point is in radians. The positions further down are stored as differences from
    // it, so both must use the same latitude and longitude.
    header.SetReferencePoint(kMexicoLatitude * kRadians, kMexicoLongitude * kRadians, 0.0);
    write(header);
    tRVXDictHeaderRecord dictionaryHeader;
    dictionaryHeader.SetVersion(tRVXDictHeaderRecord::kVersion);
    dictionaryHeader.SetName("Mexico");
    write(dictionaryHeader);
    // Shared by the calls of attribute(), which raises it before use: CNAM gets 1, CCAP 2, and so
    // on to 11 for MEMP.
    std::int16_t attributeNumber = 0;
    // Types, attributes and menu values are all written as this one record; the flags and the
    // parent code tell them apart and build the tree.
    const auto item = [&write](const char* code, const char* name, std::uint8_t flags,
                               const char* parent, std::int16_t number) {
        tRVXDictItemRecord record;
        record.SetCode(code);
        record.SetName(name);
        record.SetFlags(flags);
        record.SetParentCode(parent);
        record.SetAttributeNumber(number);
        write(record);
    };
    const auto type = [&item](const char* code, const char* name, std::uint8_t kindFlag) {
        // A type stands at the top of the tree, so its parent code is four blanks. The number 0
        // can't clash with an attribute, since those start at 1.
        item(code, name, tRVXDictItemRecord::kFeatureTypeItem | kindFlag, "    ", 0);
    };
    // An attribute takes two records in a row, joined by the same number: the item gives its code,
    // name and parent, the definition its kind.
    const auto attribute = [&](const char* code, const char* name, const char* parent,
                               std::int8_t kind, std::int16_t word6, std::int16_t word8) {
        ++attributeNumber;
        item(code, name, tRVXDictItemRecord::kAttributeItem, parent, attributeNumber);
        tRVXAttributeDefRecord definition;
        definition.SetAttributeNumber(attributeNumber);
        definition.SetKind(kind);
        definition.SetWord6(word6);
        definition.SetWord8(word8);
        write(definition);
    };
    // A menu value is an item with no flags whose parent is the attribute's code, so the type is
    // reached through the attribute.
    const auto value = [&item](const char* code, const char* name, const char* parent) {
        item(code, name, 0, parent, 0);
    };
    using Def = tRVXAttributeDefRecord;
    type("CITY", "City", tRVXDictItemRecord::kPointType);
    attribute("CNAM", "NAME", "CITY", Def::kText, 40, 0);
    attribute("CCAP", "CAPITAL", "CITY", Def::kMenu, 1, 0);
    // The value codes are the prefix CCP plus the letter used in the dump. The menu() lambda puts
    // the same code together from the field, so a choice that is new in the dump needs its own
    // value item here.
    value("CCPC", "C", "CCAP");
    value("CCPN", "N", "CCAP");
    value("CCPY", "Y", "CCAP");
    attribute("CPOP", "POPULATION", "CITY", Def::kNumber, 0, 0);
    type("ROAD", "Road", tRVXDictItemRecord::kLineType);
    attribute("RTOL", "TOLL_RD", "ROAD", Def::kMenu, 1, 0);
    // The same scheme with the prefix RTL: N and Y become RTLN and RTLY.
    value("RTLN", "N", "RTOL");
    value("RTLY", "Y", "RTOL");
    attribute("RRTE", "ROUTE", "ROAD", Def::kText, 40, 0);
    type("RIVR", "River", tRVXDictItemRecord::kLineType);
    attribute("RNAM", "NAME", "RIVR", Def::kText, 40, 0);
    attribute("RSYS", "SYSTEM", "RIVR", Def::kText, 40, 0);
    type("MARK", "Mark", tRVXDictItemRecord::kPointType);
    attribute("MNON", "KIND", "MARK", Def::kNone, 0, 0);
    attribute("MTIM", "SEEN AT", "MARK", Def::kTime, 1, 0);
    attribute("MDAY", "SEEN ON", "MARK", Def::kDate, 0, 2);
    // No value() calls follow, so this menu stays empty; the form tests use it to search without a
    // choice.
    attribute("MEMP", "CHOICE", "MARK", Def::kMenu, 1, 0);
    tRVXDictEndRecord dictionaryEnd;
    write(dictionaryEnd);

    // The time offset of the next record. The lambdas hold it by reference and see each step; it
    // grows by one second per position.
    double seconds = 0.0;
    // The text is stored as Latin-1, one byte per character. When Set() refuses the content no
    // record is written and ok is left alone, so the feature just lacks this attribute.
    const auto text = [&write, &seconds](const char* code, const QString& content) {
        tRVXAttributeTextRecord record;
        if (record.Set(code, seconds, content.toLatin1().toStdString())) {
            write(record);
        }
    };
    // Writes a whole feature in the order start, type code, attributes, positions, end. The
    // callback runs before the clock moves, so the attributes share the time of the start. The
    // first city, for example, starts at 2 because the loose run has used 0 and 1; its attributes
    // and first position carry 2 as well, and the clock then goes to 3.
    const auto feature = [&](const char* code, std::uint8_t kind,
                             const std::vector<QPointF>& points, const auto& values) {
        tRVXFeatureStartRecord start;
        start.SetLeadWord(4);
        start.SetKind(kind);
        start.SetTimeOffset(seconds);
        write(start);
        tRVXFeatureCodeRecord typeCode(code, seconds);
        write(typeCode);
        values();
        for (const QPointF& point : points) {
            // Latitude comes first, so y is passed before x. The difference is taken in double and
            // narrowed to float afterwards, which keeps more digits than narrowing the two angles
            // first. A point one degree north of the reference gives about 0.01745.
            tRVXPositionRecord position(
                static_cast<float>((point.y() - kMexicoLatitude) * kRadians),
                static_cast<float>((point.x() - kMexicoLongitude) * kRadians), 0.0F, seconds, 0);
            write(position);
            seconds += 1.0;
        }
        tRVXFeatureEndRecord end;
        write(end);
    };
    // A chosen menu item is written as a feature code record, the same kind of record as the type
    // code: "CCP" and "Y" give CCPY.
    const auto menu = [&write, &seconds](const QString& choice, const char* prefix) {
        tRVXFeatureCodeRecord record((QString::fromLatin1(prefix) + choice).toStdString(), seconds);
        write(record);
    };
    // A run of positions outside features: a feature without a type.
    for (int i = 0; i < 2; ++i) {
        // The first position lies on the reference point, the second 1e-4 radians of longitude
        // away. No start or end record surrounds them.
        tRVXPositionRecord position(0.0F, static_cast<float>(i) * 1e-4F, 0.0F, seconds, 0);
        write(position);
        seconds += 1.0;
    }
    for (const tDumpFeature& city : ReadOgrDump(MexicoDump("cities"))) {
        // The lookups with at() throw when a dump feature lacks the field, so a changed dump stops
        // the test instead of giving a survey with gaps.
        feature("CITY", 1, city.points, [&] {
            text("CNAM", city.fields.at(QStringLiteral("NAME")));
            menu(city.fields.at(QStringLiteral("CAPITAL")), "CCP");
            tRVXAttributeNumberRecord population(
                "CPOP", seconds, 0, city.fields.at(QStringLiteral("POPULATION")).toDouble());
            write(population);
        });
    }
    for (const tDumpFeature& road : ReadOgrDump(MexicoDump("roads"))) {
        feature("ROAD", 2, road.points, [&] {
            menu(road.fields.at(QStringLiteral("TOLL_RD")), "RTL");
            text("RRTE", road.fields.at(QStringLiteral("ROUTE")));
        });
    }
    for (const tDumpFeature& river : ReadOgrDump(MexicoDump("rivers"))) {
        feature("RIVR", 2, river.points, [&] {
            text("RNAM", river.fields.at(QStringLiteral("NAME")));
            // ogrinfo prints "(null)" for an unset field. Without a record the river has no SYSTEM
            // at all, and a search for text can't hit the word "null".
            if (const QString& system = river.fields.at(QStringLiteral("SYSTEM"));
                system != QStringLiteral("(null)")) {
                text("RSYS", system);
            }
        });
    }
    // Just the name of a state is used, as the text of a note; its points are dropped and no type
    // is given.
    for (const tDumpFeature& state : ReadOgrDump(MexicoDump("states"))) {
        tRVXNoteRecord note;
        if (note.SetText(state.fields.at(QStringLiteral("NAME")).toLatin1().toStdString())) {
            write(note);
        }
    }
    // Times and dates go through the same text record as plain texts, as hh:mm:ss and yyyy/mm/dd.
    // KIND and CHOICE get no record in these features.
    const char* const marks[][2] = {
        {"08:15:00", "2030/06/01"}, {"12:00:00", "2030/06/15"}, {"17:45:30", "2031/01/02"}};
    for (const auto& mark : marks) {
        feature("MARK", 1, {QPointF(-99.1, 19.4)}, [&] {
            text("MTIM", QString::fromLatin1(mark[0]));
            text("MDAY", QString::fromLatin1(mark[1]));
        });
    }
    // Close() stands first so that it runs even after a failed record, and its own failure counts
    // too.
    ok = writer.GetFile().Close() && ok;
    return ok;
}

/// The indexes (file order) of a dump's features whose field meets a test.
template <class Test>
std::vector<int> DumpMatches(const char* layer, const char* field, Test test)
{
    // A feature without the field is left out and not tested. The index counts the features that
    // don't match as well, so for cities, roads and rivers, written one for one in dump order, it
    // can be compared with the fixture's SelectedOrdinal().
    std::vector<int> matches;
    const std::vector<tDumpFeature> features = ReadOgrDump(MexicoDump(layer));
    for (std::size_t i = 0; i < features.size(); ++i) {
        const auto found = features[i].fields.find(QString::fromLatin1(field));
        if (found != features[i].fields.end() && test(found->second)) {
            matches.push_back(static_cast<int>(i));
        }
    }
    return matches;
}

}  // namespace velmor::test
