// Drawings written by other programs, imported with factor 1, no shifts and
// the axes flag set: every LINE, CIRCLE, ARC, POINT, TEXT, MTEXT and
// LWPOLYLINE that ezdxf reads in the model space is an item with its
// geometry and layer (tests/fixtures/readers/dxf/README.md).
#include "DXFImportSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

using velmor::test::DumpedItem;

// The tolerance grows with the expected value b but has a floor: 1e-7 for b up to 1 in size, 1e-4
// for b = 1000. A NaN on either side compares false and so counts as a mismatch.
bool Near(double a, double b)
{
    return std::fabs(a - b) <= 1e-7 * std::max(1.0, std::fabs(b));
}

// The remainder brings the difference into -180 to 180 degrees, so angles a full turn apart agree:
// 270 against -90 gives 0, where a plain subtraction would give 360.
bool NearAngle(double a, double b)
{
    const double d = std::remainder(a - b, 360.0);
    return std::fabs(d) <= 1e-6;
}

// Keeps x and y and drops any z, as the dumped points are flat. An absent point reads as (0, 0),
// since Qt returns 0 for a missing array element.
std::vector<double> Xy(const QJsonValue& point)
{
    const QJsonArray a = point.toArray();
    return {a.at(0).toDouble(), a.at(1).toDouble()};
}

// ezdxf writes characters outside its encoding as \U+XXXX.
QString DecodeEscapes(QString text)
{
    static const QRegularExpression escape(QStringLiteral("\\\\U\\+([0-9A-Fa-f]{4})"));
    QRegularExpressionMatch m;
    // Each pass searches the text afresh, because the replacement shifts the positions behind it.
    // Seven characters become one, so the text shrinks by six every time and the loop must end.
    while ((m = escape.match(text)).hasMatch()) {
        text.replace(m.capturedStart(), m.capturedLength(),
                     QChar(static_cast<char16_t>(m.captured(1).toUInt(nullptr, 16))));
    }
    return text;
}

double Degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

// Whether our item is the entity ezdxf read.
bool Matches(const QJsonObject& o, const DumpedItem& d)
{
    const QString type = o.value("type").toString();
    // Letter case is ignored because the importer keeps one spelling per layer, that of the first
    // record, while an entity may use another.
    if (QString::fromStdString(d.layer).compare(o.value("layer").toString(), Qt::CaseInsensitive)
        != 0) {
        return false;
    }
    const std::vector<double>& p = d.points;
    if (type == "LINE") {
        const auto s = Xy(o.value("start"));
        const auto e = Xy(o.value("end"));
        // The kind is tested before any coordinate: the number of points depends on the kind, and
        // the short circuit keeps p from being indexed past its end.
        return d.kind == "segment" && Near(p[0], s[0]) && Near(p[1], s[1]) && Near(p[2], e[0])
               && Near(p[3], e[1]);
    }
    if (type == "CIRCLE") {
        const auto c = Xy(o.value("center"));
        return d.kind == "circle" && Near(p[0], c[0]) && Near(p[1], c[1])
               && Near(p[2], std::fabs(o.value("radius").toDouble()));
    }
    if (type == "ARC") {
        if (d.kind != "arc") {
            return false;
        }
        const auto c = Xy(o.value("center"));
        // A dumped arc holds its start, its end and then its centre, with no radius of its own, so
        // the radius is measured from the centre to the start point.
        const double r = std::hypot(p[0] - p[4], p[1] - p[5]);
        return Near(p[4], c[0]) && Near(p[5], c[1]) && Near(r, o.value("radius").toDouble())
               && NearAngle(Degrees(std::atan2(p[1] - p[5], p[0] - p[4])),
                            o.value("start_angle").toDouble())
               && NearAngle(Degrees(std::atan2(p[3] - p[5], p[2] - p[4])),
                            o.value("end_angle").toDouble());
    }
    if (type == "POINT") {
        const auto at = Xy(o.value("location"));
        return d.kind == "symbol" && Near(p[0], at[0]) && Near(p[1], at[1]);
    }
    if (type == "TEXT" || type == "MTEXT") {
        // The expected text goes through the importer's own conversion, so this test checks that
        // the text arrives; the conversion itself is checked by the TextCodes test.
        const QString text =
            tDXFImporter::ConvertTextCodes(DecodeEscapes(o.value("text").toString()));
        if ((d.kind != "text" && d.kind != "mtext") || d.text != text) {
            return false;
        }
        if (type == "MTEXT") {
            const auto at = Xy(o.value("insert"));
            return Near(p[0], at[0]) && Near(p[1], at[1]);
        }
        // The place of a TEXT is not compared, since it depends on the alignment which of its two
        // points anchors it. The item height is 1.5 times the DXF height.
        return Near(d.height, 1.5 * o.value("height").toDouble());
    }
    if (type == "LWPOLYLINE") {
        const QJsonArray points = o.value("points").toArray();
        // More points than expected are allowed because a closed polyline repeats its first
        // vertex: three vertices give four points.
        if (d.kind != "polyline" || p.size() < 2 * static_cast<std::size_t>(points.size())) {
            return false;
        }
        for (qsizetype i = 0; i < points.size(); ++i) {
            const QJsonArray v = points.at(i).toArray();
            if (!Near(p[2 * i], v.at(0).toDouble()) || !Near(p[2 * i + 1], v.at(1).toDouble())) {
                return false;
            }
        }
        return true;
    }
    return false;
}

bool HasBulge(const QJsonObject& o)
{
    // Each point is an array whose third element is the bulge; one non-zero value is enough to
    // turn the entity into several items.
    for (const auto& v : o.value("points").toArray()) {
        if (v.toArray().at(2).toDouble() != 0.0) {
            return true;
        }
    }
    return false;
}

TEST(DXFImportCorpus, EntitiesBecomeTheirItems)
{
    const QDir dir(velmor::test::FixtureDir(QStringLiteral("readers/dxf")));
    const QStringList drawings =
        dir.entryList({QStringLiteral("*.dxf"), QStringLiteral("*.DXF")}, QDir::Files);
    // Without a minimum, an empty or misplaced fixture directory would let the loop run zero times
    // and the test pass.
    ASSERT_GE(drawings.size(), 30);
    const std::set<QString> kinds = {"LINE", "CIRCLE", "ARC",       "POINT",
                                     "TEXT", "MTEXT",  "LWPOLYLINE"};
    int compared = 0;
    for (const QString& name : drawings) {
        SCOPED_TRACE(name.toStdString());
        QFile json(dir.filePath(name + QStringLiteral(".ezdxf.json")));
        ASSERT_TRUE(json.open(QIODevice::ReadOnly));
        const QJsonObject oracle = QJsonDocument::fromJson(json.readAll()).object();
        const auto run = velmor::test::ImportFile(dir.filePath(name));
        EXPECT_EQ(run.status, 0);
        // Marks the items already claimed, so that two identical entities need two items and
        // cannot both be satisfied by one.
        std::vector<bool> used(run.items.size(), false);
        for (const auto& value : oracle.value("entities").toArray()) {
            const QJsonObject o = value.toObject();
            const QString type = o.value("type").toString();
            // The comparison runs one way, from entity to item. Types outside the set are passed
            // over, and items left unclaimed at the end are not an error.
            if (kinds.count(type) == 0) {
                continue;
            }
            if ((type == "CIRCLE" || type == "ARC")
                && std::fabs(o.value("radius").toDouble()) <= 0.001) {
                continue;  // no item for a radius this small
            }
            if (type == "LWPOLYLINE" && HasBulge(o)) {
                continue;  // runs of line strings and arcs: covered by the table tests
            }
            bool found = false;
            for (std::size_t i = 0; i < run.items.size() && !found; ++i) {
                if (!used[i] && Matches(o, run.items[i])) {
                    used[i] = found = true;
                }
            }
            EXPECT_TRUE(found) << type.toStdString() << " on "
                               << o.value("layer").toString().toStdString() << ": "
                               << QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
            ++compared;
        }
    }
    // Counted over all drawings together, this catches entity lists that came out empty or were
    // skipped wholesale.
    EXPECT_GE(compared, 300);
}

}  // namespace
