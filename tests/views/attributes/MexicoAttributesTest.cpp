/*
 * Builds a survey file from the Mexico shapefile fixtures, reopens it and checks that the
 * attribute values read back agree with an independent text dump of the same data. Setup writes
 * and opens a new file for each test. The tests then gather the live attribute sets of one feature
 * type as value lists and resolve menu values through the file's dictionary. Cities are compared
 * record by record with the parsed dump; roads, rivers, marks and notes are checked by counts and
 * by selected values and attribute definitions.
 */
#include "data/entries/NoteEntry.h"
#include "data/features/DictionaryAttribute.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/features/DictionaryValue.h"
#include "data/features/FeatureAttributes.h"
#include "data/support/OpenDataFile.h"
#include "support/MexicoSurvey.h"
#include "views/attributes/AttributeValueList.h"
#include "views/attributes/Latin1Text.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

using namespace velmor::test;

// The value lists get this fixed time as their clock, so nothing they derive from the current time
// can change between runs.
const CtTime kNow = CtTime::FromParts(2026, 3, 14, 15, 9, 26);

/// A feature of a third-party reader's dump: its fields by name.
using tOgrFeature = std::map<QString, QString>;

/// The features of an `ogrinfo -al` dump, in order.
std::vector<tOgrFeature> ReadOgrinfo(const QString& path)
{
    std::vector<tOgrFeature> features;
    QFile file(path);
    // A dump that cannot be opened gives an empty list, which the city test then catches by its
    // count of 36.
    if (!file.open(QIODevice::ReadOnly)) {
        return features;
    }
    // Matches a field line: two spaces, a name, a type in brackets, then the value. For example "
    // NAME (String) = Monterrey" gives NAME and Monterrey.
    static const QRegularExpression field(QStringLiteral("^  (\\w+) \\([^)]*\\) = (.*)$"));
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        // Each header line starts a new feature, and the field lines after it fill the last one.
        // Lines ahead of the first header may look like fields too, so the empty check keeps
        // back() from being called on an empty vector.
        if (line.startsWith(QStringLiteral("OGRFeature("))) {
            features.emplace_back();
        } else if (const QRegularExpressionMatch match = field.match(line);
                   match.hasMatch() && !features.empty()) {
            features.back()[match.captured(1)] = match.captured(2);
        }
    }
    return features;
}

class MexicoAttributes : public tOpenDataFile
{
protected:
    void SetUp() override
    {
        const QString fixtures =
            qEnvironmentVariable("VELMOR_SOURCE_DIR") + QStringLiteral("/tests/fixtures/app");
        m_oracle =
            ReadOgrinfo(fixtures + QStringLiteral("/shapelib-eg__mexico__cities.shp.ogrinfo.txt"));
        m_features = ReadMexico(fixtures);
        tMexicoExtras extras;
        // The two extras are what the second test looks for: the single mark, and a deleted road
        // that must stay out of the live count.
        extras.mark = true;
        extras.deletedRoad = true;
        // A state of several polygons is one name.
        for (const tMexicoFeature& state : ReadMexicoLayer(fixtures, QStringLiteral("states"))) {
            // Keeps the first appearance of each name and drops repeats, so the order of the layer
            // is preserved. The 32 names left are also the number of notes the second test
            // expects.
            if (std::find(extras.stateNames.begin(), extras.stateNames.end(), state.name)
                == extras.stateNames.end()) {
                extras.stateNames.push_back(state.name);
            }
        }
        ASSERT_EQ(extras.stateNames.size(), 32U);
        const QString path = MakeTempDir(QStringLiteral("mexico")) + QStringLiteral("/mexico.rvx");
        ASSERT_TRUE(WriteMexicoSurvey(path, m_features, kMexicoTypes, extras));
        ASSERT_EQ(File().Open(path, nullptr, tRVXDataFile::kReadWrite, false), tRVXDataFile::kDone);
        // An open that succeeds but shows a message box still fails the setup.
        ASSERT_TRUE(BoxTexts().empty());
    }

    /// The value lists of the live attribute sets of a feature type.
    std::vector<tAttributeValueList> ListsOf(std::string_view typeName)
    {
        std::vector<tAttributeValueList> lists;
        const tDataDictionary& dictionary = File().GetDataDictionary();
        for (std::int32_t i = 0; i < File().GetEntryCount(); ++i) {
            // Deleted entries keep their index in the file, so they have to be skipped by asking
            // for each one.
            if (File().GetEntryType(i) != tFeatureAttributes::kType || File().IsEntryDeleted(i)) {
                continue;
            }
            const std::unique_ptr<tFeatureAttributes> set = File().LoadAttributeEntry(i);
            // A set that fails to load gets a null type and is skipped below, so it shows up only
            // as a count that is too low.
            const tDictionaryFeatureType* type =
                set ? dictionary.GetFeatureTypeAt(set->GetFeatureTypeIndex()) : nullptr;
            if (type == nullptr || type->GetName() != typeName) {
                continue;
            }
            tAttributeValueList list([] { return kNow; });
            // EXPECT is used because ASSERT returns without a value and cannot stand in a function
            // that returns a vector.
            EXPECT_TRUE(list.Load(File(), *set, i, false));
            lists.push_back(std::move(list));
        }
        return lists;
    }

    /// The name of a menu node's item; empty for none.
    QString ItemName(const tAttributeValueNode& node)
    {
        // A menu value holds an index into the dictionary, not the text itself, so the name has to
        // be looked up there.
        const tDictionaryValue* value =
            File().GetDataDictionary().GetValueAt(node.value.GetMenuItem());
        return value != nullptr ? FromLatin1Bytes(value->GetName()) : QString();
    }

    std::vector<tOgrFeature> m_oracle;
    std::vector<tMexicoFeature> m_features;
};

TEST_F(MexicoAttributes, CitiesReadAsTheThirdPartyReaderGivesThem)
{
    // The two lists are paired by index, so the file must keep the cities in the order of the
    // dump.
    const std::vector<tAttributeValueList> cities = ListsOf("City");
    ASSERT_EQ(m_oracle.size(), 36U);
    ASSERT_EQ(cities.size(), m_oracle.size());
    for (std::size_t i = 0; i < cities.size(); ++i) {
        const tOgrFeature& expected = m_oracle[i];
        // Names the city in any failure below; at() throws if the dump record has no such field.
        SCOPED_TRACE(expected.at(QStringLiteral("NAME")).toStdString());
        const tAttributeValueList& city = cities[i];
        // Stops the test before nodes 0 to 2 are read from a shorter list.
        ASSERT_EQ(city.GetCount(), 3);
        EXPECT_EQ(FromLatin1Bytes(city.GetNode(0).value.GetText()),
                  expected.at(QStringLiteral("NAME")));
        EXPECT_EQ(ItemName(city.GetNode(1)), expected.at(QStringLiteral("CAPITAL")));
        EXPECT_EQ(city.GetNode(2).value.GetNumber(),
                  expected.at(QStringLiteral("POPULATION")).toDouble());
    }
    // Literal values for the first city, so that the test does not rest on the parsed dump alone.
    EXPECT_EQ(FromLatin1Bytes(cities[0].GetNode(0).value.GetText()), QStringLiteral("Monterrey"));
    EXPECT_EQ(cities[0].GetNode(2).value.GetNumber(), 2015000.0);
    EXPECT_EQ(ItemName(cities[0].GetNode(1)), QStringLiteral("Y"));
}

TEST_F(MexicoAttributes, RoadsRiversAndMarksKeepTheirDefinitions)
{
    // The deleted road is not among the live ones.
    const std::vector<tAttributeValueList> roads = ListsOf("Road");
    ASSERT_EQ(roads.size(), 105U);
    const tAttributeValueNode& length = roads[0].GetNode(2);
    EXPECT_EQ(tAttributeValueList::GetDecimals(*length.attribute), 3);
    EXPECT_DOUBLE_EQ(length.value.GetNumber(), 1.172);  // the first road's LENGTH
    EXPECT_EQ(ItemName(roads[0].GetNode(1)), QStringLiteral("N"));

    // A note per state.
    int notes = 0;
    for (std::int32_t i = 0; i < File().GetEntryCount(); ++i) {
        // Counts by entry type only and does not ask whether an entry is deleted.
        notes += File().GetEntryType(i) == tNoteEntry::kType ? 1 : 0;
    }
    EXPECT_EQ(notes, 32);

    // A river without a system (NULL to the reader) has an empty value.
    const std::vector<tAttributeValueList> rivers = ListsOf("River");
    int withoutSystem = 0;
    for (const tAttributeValueList& river : rivers) {
        // Node 1 holds the system. Only the presence of at least one empty value is required, not
        // an exact number.
        withoutSystem += river.GetNode(1).value.IsEmpty() ? 1 : 0;
    }
    EXPECT_GT(withoutSystem, 0);

    const std::vector<tAttributeValueList> marks = ListsOf("Mark");
    ASSERT_EQ(marks.size(), 1U);
    const tAttributeValueList& mark = marks[0];
    // The checks below index nodes up to 7, so the count has to hold first.
    ASSERT_EQ(mark.GetCount(), 8);
    EXPECT_EQ(mark.GetNode(1).value.GetText(), "Stake 1");
    EXPECT_EQ(mark.GetNode(1).attribute->GetFlags(), 0x02);
    EXPECT_TRUE(mark.GetNode(5).attribute->IsFileName());
    EXPECT_EQ(mark.GetNode(5).attribute->GetLength(), 64);
    EXPECT_TRUE(mark.GetNode(3).attribute->HasCurrentTimeDefault());
    EXPECT_EQ(mark.GetNode(6).attribute->GetValueCount(), 3);
    EXPECT_EQ(mark.GetNode(7).attribute->GetValueCount(), 0);
    EXPECT_DOUBLE_EQ(mark.GetNode(2).attribute->GetMaximum(), 10);
}

}  // namespace
