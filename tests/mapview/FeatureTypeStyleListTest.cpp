/*
 * Checks that a style list mirrors the dictionary's feature types, takes their looks from the
 * symbology, and follows finished features and the selection. The fixture builds one data file
 * that the manager, the selection and the symbology share, and each test constructs its own list
 * over them. The list is made after the dictionary event, so it has to pick up the types already
 * present. The tests then change the show mode, the selection or the file and question the same
 * list again.
 */
#include "ConfigurationFolder.h"
#include "core/settings/ProgramSettings.h"
#include "data/features/FeatureAttributes.h"
#include "data/features/FeatureManager.h"
#include "data/features/OpenFeature.h"
#include "data/file/RVXDataFile.h"
#include "data/selection/SelectionManager.h"
#include "mapview/symbology/FeatureSymbology.h"
#include "mapview/symbology/FeatureTypeStyleList.h"
#include "mapview/symbology/NamedLinearFeature.h"
#include "mapview/symbology/NamedPointFeature.h"
#include "mapview/symbology/StyleList.h"
#include "mapview/symbology/SymbolSet.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

/// A data file of the feature types Pole (point), Road (line) and Lake
/// (area), read, with the symbology and selection of a document.
class FeatureTypeStyleList : public ConfigurationFolderTest
{
protected:
    // The members already exist when this body runs. The store is created before the dictionary is
    // filled, and StartNotInFeature comes last, before Feature opens anything.
    FeatureTypeStyleList()
    {
        const QString path =
            velmor::test::MakeTempDir(QStringLiteral("styles")) + QStringLiteral("/wdvel~db.dat");
        EXPECT_FALSE(m_manager.GetDataFile().GetFeatureStore().CreateStore(path).IsError());
        tDataDictionary& dictionary = m_manager.GetDataFile().GetDataDictionary();
        // A temporary dictionary supplies the records, and new types are built from them in the
        // same order. That order gives the numbers used below: Pole 0, Road 1, Lake 2.
        const std::unique_ptr<tDataDictionary> made =
            Dictionary({{"Pole", 0}, {"Road", 1}, {"Lake", 2}});
        for (std::int32_t i = 0; i < made->GetFeatureTypeCount(); ++i) {
            dictionary.AddFeatureType(
                std::make_unique<tDictionaryFeatureType>(made->GetFeatureTypeAt(i)->GetRecord()));
        }
        m_manager.GetDataFile().Notify(tRVXDataFile::kEventDictionary, -1);
        m_manager.StartNotInFeature();
    }

    /// A finished line of the type with two positions; its identifying entry.
    std::int32_t Feature(std::int32_t type)
    {
        auto start = std::make_unique<tFeatureStartEntry>();
        tRVXFeatureStartRecord record;
        // Only type 0, the Pole, starts with kind 2; Road and Lake both start with kind 3.
        record.SetKind(type == 0 ? 2 : 3);
        start->SetStartRecord(record);
        tOpenFeature* open = m_manager.OpenFeature(std::move(start), false);
        EXPECT_NE(open, nullptr);
        // EXPECT_NE does not leave the function, so this check keeps the null pointer from being
        // used.
        if (open == nullptr) {
            return -1;
        }
        open->SetAttributeRecord(std::make_unique<tFeatureAttributes>(
            m_manager.GetDataFile().GetDataDictionary(), type));
        tFeature* finished = m_manager.CloseFeature();
        // The index is read before ReleaseFeature, after which the feature must not be touched.
        const std::int32_t entry = finished != nullptr ? finished->GetEntryIndex() : -1;
        m_manager.ReleaseFeature(finished);
        return entry;
    }

    tProgramSettings m_settings;
    // Declared before the selection and the symbology, which are built from it and are destroyed
    // before it.
    CFeatureManager m_manager{m_settings, nullptr, nullptr, [] {
                                  return CtTime();
                              }};
    CSelectionManager m_selection{m_manager, nullptr, nullptr};
    tSymbolSet m_symbols{nullptr};
    CFeatureSymbology m_symbology{m_manager.GetDataFile(), m_symbols};
};

TEST_F(FeatureTypeStyleList, MirrorsTheDictionaryWithTheSymbologysStyles)
{
    // Road is pushed before Pole, the reverse of the dictionary, so the results show that styles
    // are matched by name and listed in dictionary order.
    auto road = std::make_unique<tNamedLinearFeature>();
    road->SetName(QStringLiteral("Road"));
    road->SetColour(tColor(255, 0, 0));
    road->SetLineWidth(3);
    road->SetJoinPositions(false);
    tStyleList styles;
    styles.PushBack(std::move(road));
    auto pole = std::make_unique<tNamedPointFeature>();
    pole->SetName(QStringLiteral("Pole"));
    pole->SetSymbolNumber(12);
    styles.PushBack(std::move(pole));
    m_symbology.SetShowMode(styles, 1);

    tFeatureTypeStyleList list(m_manager.GetDataFile(), m_symbology, m_selection);
    const std::vector<const tFeatureTypeStyle*> all = list.GetTypes(false, false);
    ASSERT_EQ(all.size(), 3U);
    EXPECT_EQ(all[0]->name, QStringLiteral("Pole"));
    EXPECT_EQ(all[0]->GetCode(), QStringLiteral("T100"));
    EXPECT_EQ(all[0]->kind, 0);
    EXPECT_EQ(all[0]->symbolNumber, 12);
    EXPECT_EQ(all[0]->colourA, tColor(255, 255, 255));
    EXPECT_EQ(all[1]->kind, 1);
    // The place in the dictionary, not in the style list, where Road is at 0.
    EXPECT_EQ(all[1]->typeIndex, 1);
    EXPECT_EQ(all[1]->colourB, tColor(255, 0, 0));
    EXPECT_EQ(all[1]->lineWidth, 3);
    EXPECT_EQ(all[1]->linePattern, 0);
    EXPECT_EQ(all[2]->kind, 2);
    EXPECT_EQ(list.GetTypes(true, false).size(), 1U);
    EXPECT_EQ(list.GetTypes(false, true).size(), 3U);

    // The symbology hides everything: no shown types at all; then by each
    // style's own flag.
    m_symbology.SetShowMode(styles, 2);
    EXPECT_TRUE(list.GetTypes(false, true).empty());
    EXPECT_EQ(list.GetTypes(false, false).size(), 3U);
    // Entry 0 is Road. Mode 0 goes by each flag, so Road drops out, while Lake, which has no
    // style, still counts as shown.
    styles.GetAt(0)->SetVisible(0);
    m_symbology.SetShowMode(styles, 0);
    const std::vector<const tFeatureTypeStyle*> shown = list.GetTypes(false, true);
    ASSERT_EQ(shown.size(), 2U);
    EXPECT_EQ(shown[0]->name, QStringLiteral("Pole"));
    EXPECT_EQ(shown[1]->name, QStringLiteral("Lake"));
}

TEST_F(FeatureTypeStyleList, FollowsFinishedFeaturesOnlyOnceTheFileIsRead)
{
    tFeatureTypeStyleList list(m_manager.GetDataFile(), m_symbology, m_selection);
    EXPECT_FALSE(list.IsReady());
    (void)Feature(1);
    EXPECT_EQ(list.GetLastEntryOfType(1), -1) << "the file is not read yet";

    m_manager.GetDataFile().Notify(tRVXDataFile::kEventRead, 0);
    EXPECT_TRUE(list.IsReady());
    const std::int32_t road = Feature(1);
    ASSERT_GE(road, 0);
    const std::int32_t pole = Feature(0);
    EXPECT_NE(list.GetLastEntryOfType(1), -1);
    EXPECT_NE(list.GetLastEntryOfType(0), -1);
    // Lake has no feature yet and type 7 is outside the dictionary; both answer -1.
    EXPECT_EQ(list.GetLastEntryOfType(2), -1);
    EXPECT_EQ(list.GetLastEntryOfType(7), -1);

    // The selected feature's type is marked, and unmarked when it goes.
    m_selection.SelectFeatureByIndex(road, 0);
    // The vector points at the list's own entries, so the checks below see the marks change
    // without asking for the types again.
    std::vector<const tFeatureTypeStyle*> all = list.GetTypes(false, false);
    EXPECT_EQ(all[1]->selected, 1);
    EXPECT_EQ(all[0]->selected, 0);
    m_selection.SelectFeatureByIndex(pole, 0);
    EXPECT_EQ(all[1]->selected, 0);
    EXPECT_EQ(all[0]->selected, 1);
    m_selection.ClearSelection();
    EXPECT_EQ(all[0]->selected, 0);

    m_manager.GetDataFile().Notify(tRVXDataFile::kEventDropped, 0);
    EXPECT_FALSE(list.IsReady());
}

}  // namespace
