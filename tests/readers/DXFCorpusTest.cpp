// Drawings written by other programs, read in flat mode and compared with
// what ezdxf read from them (tests/fixtures/readers/dxf/README.md).
#include "DXFRecorder.h"
#include "readers/dxf/DXFReader.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

using velmor::test::DXFEvent;
using velmor::test::DXFRecorder;

// One entity as both sides give it: type, layer, defining values, text.
struct Entity
{
    std::string type;
    std::string layer;
    // Compared by index, so both sides must fill these in the same order: a CIRCLE is centre x,
    // centre y, radius on either side.
    std::vector<double> values;
    // Holds the string of a TEXT and the block name of an INSERT; the other types leave it empty.
    std::string text;
};

// Angles from the callbacks are converted so that they compare with the degrees in the JSON: pi /
// 2 becomes 90.
double Degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

// Our callbacks as entities; a POLYLINE gathers its vertices up to SEQEND.
std::vector<Entity> OurEntities(const std::vector<DXFEvent>& events)
{
    std::vector<Entity> out;
    // Vertices count only between Polyline2D and SeqEnd2D; a Vertex2D outside that span is
    // dropped.
    bool inPolyline = false;
    for (const DXFEvent& e : events) {
        const std::vector<double>& v = e.values;
        // Values passed on whole must already have the length and order that TheirEntities builds,
        // here start x, y and end x, y, or the test's size check fails.
        if (e.callback == "Line2D") {
            out.push_back({"LINE", e.layer, v, {}});
        } else if (e.callback == "Circle2D") {
            out.push_back({"CIRCLE", e.layer, v, {}});
        } else if (e.callback == "Arc2D") {
            out.push_back({"ARC", e.layer, {v[0], v[1], v[2], Degrees(v[3]), Degrees(v[4])}, {}});
        } else if (e.callback == "Point") {
            out.push_back({"POINT", e.layer, {v[0], v[1]}, {}});
        } else if (e.callback == "Solid" || e.callback == "Trace") {
            std::vector<double> corners;
            for (std::size_t i = 0; i < 4; ++i) {
                // A corner takes three values in the callback, of which the first two are kept:
                // corner 2 comes from v[6] and v[7].
                corners.insert(corners.end(), {v[3 * i], v[3 * i + 1]});
            }
            out.push_back({e.callback == "Solid" ? "SOLID" : "TRACE", e.layer, corners, {}});
        } else if (e.callback == "Text") {
            out.push_back({"TEXT", e.layer, {v[0], v[1]}, e.text});
        } else if (e.callback == "Insert2D") {
            out.push_back({"INSERT", e.layer, {v[0], v[1], v[2], v[3], Degrees(v[4])}, e.text});
        } else if (e.callback == "LwPolyline") {
            out.push_back({"LWPOLYLINE", e.layer, v, {}});
        } else if (e.callback == "Polyline2D") {
            out.push_back({"POLYLINE", e.layer, {}, {}});
            inPolyline = true;
        } else if (e.callback == "Vertex2D" && inPolyline) {
            // The last entity is the open POLYLINE as long as no other entity callback arrives
            // before SeqEnd2D; two vertices leave it with four values.
            out.back().values.insert(out.back().values.end(), {v[0], v[1]});
        } else if (e.callback == "SeqEnd2D") {
            inPolyline = false;
        }
    }
    return out;
}

// Keeps x and y and ignores further coordinates. A missing point reads as an empty array, whose
// out-of-range elements convert to 0, giving (0, 0).
std::vector<double> Xy(const QJsonValue& point)
{
    const QJsonArray a = point.toArray();
    return {a.at(0).toDouble(), a.at(1).toDouble()};
}

// ezdxf's entities in the same form; types that flat mode skips are counted.
std::vector<Entity> TheirEntities(const QJsonArray& entities, int& skipped)
{
    std::vector<Entity> out;
    skipped = 0;
    for (const auto& value : entities) {
        const QJsonObject o = value.toObject();
        std::string type = o.value("type").toString().toStdString();
        Entity e{type, o.value("layer").toString().toStdString(), {}, {}};
        // Captures e by reference, so successive calls extend the same entity and their order
        // becomes the order of its values.
        const auto add = [&e](const std::vector<double>& more) {
            e.values.insert(e.values.end(), more.begin(), more.end());
        };
        if (type == "LINE") {
            add(Xy(o.value("start")));
            add(Xy(o.value("end")));
        } else if (type == "CIRCLE" || type == "ARC") {
            add(Xy(o.value("center")));
            add({o.value("radius").toDouble()});
            if (type == "ARC") {
                add({o.value("start_angle").toDouble(), o.value("end_angle").toDouble()});
            }
        } else if (type == "POINT") {
            add(Xy(o.value("location")));
        } else if (type == "SOLID" || type == "TRACE") {
            for (const char* corner : {"vtx0", "vtx1", "vtx2", "vtx3"}) {
                add(Xy(o.value(corner)));
            }
        } else if (type == "TEXT" || type == "MTEXT") {
            // OurEntities has one type for texts, so an MTEXT is renamed here; otherwise the type
            // check would fail on it.
            e.type = "TEXT";
            add(Xy(o.value("insert")));
            e.text = o.value("text").toString().toStdString();
        } else if (type == "INSERT") {
            add(Xy(o.value("insert")));
            // Left out where they have their defaults.
            add({o.value("xscale").toDouble(1.0), o.value("yscale").toDouble(1.0),
                 o.value("rotation").toDouble(0.0)});
            e.text = o.value("name").toString().toStdString();
        } else if (type == "LWPOLYLINE" || type == "POLYLINE") {
            // Four points give 12 values for an LWPOLYLINE, which keeps a third number per point,
            // and 8 for a POLYLINE, matching the pairs gathered from Vertex2D.
            for (const auto& p : o.value("points").toArray()) {
                const QJsonArray a = p.toArray();
                add({a.at(0).toDouble(), a.at(1).toDouble()});
                if (type == "LWPOLYLINE") {
                    add({a.at(2).toDouble()});
                }
            }
        } else {
            // Leaving before the push_back keeps later entities at the same index as ours; the
            // count only explains a size mismatch in the failure message.
            ++skipped;  // 3DFACE, HATCH, SPLINE: not read in flat mode
            continue;
        }
        out.push_back(e);
    }
    return out;
}

bool IsAscii(const std::string& text)
{
    for (const char c : text) {
        // Plain char may be signed: without the cast a byte such as 0xE9 would be negative and
        // pass as ASCII.
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

bool Near(double a, double b)
{
    // The tolerance grows with the expected value b but never falls below 1e-9: for b = 1000000 it
    // is 0.001, for b = 0.5 it is 1e-9.
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
}

TEST(DXFCorpus, EntitiesMatchWhatEzdxfReads)
{
    const QDir dir(velmor::test::FixtureDir(QStringLiteral("readers/dxf")));
    const QStringList drawings =
        dir.entryList({QStringLiteral("*.dxf"), QStringLiteral("*.DXF")}, QDir::Files);
    // A wrong or empty fixture folder gives an empty list, which the loop below would pass over
    // without checking anything.
    ASSERT_GE(drawings.size(), 30);
    int compared = 0;
    for (const QString& name : drawings) {
        SCOPED_TRACE(name.toStdString());
        QFile json(dir.filePath(name + QStringLiteral(".ezdxf.json")));
        ASSERT_TRUE(json.open(QIODevice::ReadOnly));
        const QJsonObject oracle = QJsonDocument::fromJson(json.readAll()).object();

        DXFRecorder reader(dir.filePath(name), tDXFReader::kRecordFlat);
        std::int32_t status = reader.Read();
        if (status == 0) {
            // Runs only after Read has succeeded, so status keeps the first failure.
            status = reader.ReadBody();
        }
        EXPECT_EQ(status, 0) << std::hex << status << " at line " << std::dec
                             << reader.GetErrorLine();
        if (oracle.contains(QStringLiteral("error"))) {
            continue;  // r12_blocks_with_no_names: ezdxf fails, we read it
        }

        int skipped = 0;
        const std::vector<Entity> theirs =
            TheirEntities(oracle.value("entities").toArray(), skipped);
        const std::vector<Entity> ours = OurEntities(reader.events);
        EXPECT_EQ(ours.size(), theirs.size()) << skipped << " skipped";
        // Entities are paired by index, so with unequal counts the pairs would be meaningless and
        // could run past the end of theirs.
        if (ours.size() != theirs.size()) {
            continue;
        }
        for (std::size_t i = 0; i < ours.size(); ++i) {
            SCOPED_TRACE(theirs[i].type + " #" + std::to_string(i));
            EXPECT_EQ(ours[i].type, theirs[i].type);
            if (IsAscii(theirs[i].layer)) {
                EXPECT_EQ(ours[i].layer, theirs[i].layer);
            }
            // An ASSERT, since the loop below indexes theirs by the length of ours; a mismatch
            // ends the whole test, not just this drawing.
            ASSERT_EQ(ours[i].values.size(), theirs[i].values.size());
            for (std::size_t k = 0; k < ours[i].values.size(); ++k) {
                EXPECT_TRUE(Near(ours[i].values[k], theirs[i].values[k]))
                    << k << ": " << ours[i].values[k] << " vs " << theirs[i].values[k];
            }
            // Escapes and code pages are decoded by the importer: only plain
            // ASCII texts are compared here.
            if (IsAscii(theirs[i].text) && theirs[i].type != "TEXT") {
                EXPECT_EQ(ours[i].text, theirs[i].text);
            } else if (IsAscii(theirs[i].text) && IsAscii(ours[i].text)
                       && ours[i].text.find('^') == std::string::npos) {
                // A TEXT is compared only if both strings are ASCII and ours has no '^'; INSERT
                // names take the branch above, without that exception.
                EXPECT_EQ(ours[i].text, theirs[i].text);
            }
        }

        // Sets make the order and repetition of layers irrelevant; names that are not ASCII are
        // left out on both sides.
        std::set<std::string> ourLayers;
        for (const DXFEvent& e : reader.events) {
            if (e.callback == "Layer" && IsAscii(e.layer)) {
                ourLayers.insert(e.layer);
            }
        }
        std::set<std::string> theirLayers;
        for (const auto& layer : oracle.value("tables").toObject().value("layers").toArray()) {
            const std::string text = layer.toString().toStdString();
            if (IsAscii(text)) {
                theirLayers.insert(text);
            }
        }
        // ezdxf adds the layers "0" and "Defpoints" where a drawing has none.
        for (const char* added : {"0", "Defpoints"}) {
            ourLayers.insert(added);
            theirLayers.insert(added);
        }
        EXPECT_EQ(ourLayers, theirLayers);
        // Reached only by drawings with an oracle and equal entity counts, so the check after the
        // loop also limits how many may be passed over.
        ++compared;
    }
    EXPECT_GE(compared, 30);
}

}  // namespace
