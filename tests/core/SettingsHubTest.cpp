/*
 * Runs the settings hub over test registries to pin down how its groups are loaded, checked, saved
 * and destroyed. A test stores raw values first, then builds a hub on that registry and calls
 * LoadAll. Changes made through a group stay in memory until SaveAll or the group's own Save
 * writes them, so a second hub or a direct registry read shows what reached the store. Upper
 * groups appear when makers for them are registered before the hub is loaded. Loads and saves are
 * tied to a thread, which the last test checks in debug builds.
 */
#include "core/settings/CommonSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/ProgramSettings.h"
#include "core/settings/UnitsSettings.h"
#include "platform/kernel/Services.h"
#include "platform/kernel/Thread.h"
#include "support/SettingsTestSupport.h"

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const QString kProgram = QStringLiteral("Velmor\\Main Program\\Settings");
const QString kFont = QStringLiteral("Velmor\\Main Program\\Settings\\Print Font");

using SettingsHubTest = SettingsTest;

TEST_F(SettingsHubTest, LoadAllOverStoredValues)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, int>> ints;  // program settings
        // A plain function pointer, so the lambdas in the table cannot capture anything and work
        // on the hub alone.
        void (*check)(const tCommonSettings&);
    };
    // A percentage out of range falls back to the default instead of being clamped: 101 and -1
    // both give 70, while the limits 0 and 100 are kept. For the printing factor, 0 is replaced by
    // 100 but -5 is kept. A stored 2 for "Save settings" reads as false, although a missing entry
    // reads as true.
    const Case cases[] = {
        {"empty store",
         {},
         [](const tCommonSettings& hub) {
             const tProgramSettings& p = hub.GetProgramSettings();
             EXPECT_TRUE(p.GetSaveSettings());
             EXPECT_EQ(p.GetPercentOfMemoryLeft(), 70);
             EXPECT_EQ(p.GetWebMapPrintingFactor(), 100);
             EXPECT_EQ(p.GetPrintFont().height, 0);
             EXPECT_EQ(p.GetPrintFont().charSet, 1);
             EXPECT_EQ(hub.GetUnitsSettings().GetDistanceUnits(), 4);
             EXPECT_EQ(hub.GetDisplayStyle().GetWaypointNameLetter(), QLatin1Char('W'));
         }},
        {"save settings 2",
         {{"Save settings", 2}},
         [](const tCommonSettings& hub) {
             EXPECT_FALSE(hub.GetProgramSettings().GetSaveSettings());
         }},
        {"percent 101",
         {{"Percent of memory left", 101}},
         [](const tCommonSettings& hub) {
             EXPECT_EQ(hub.GetProgramSettings().GetPercentOfMemoryLeft(), 70);
         }},
        {"percent -1",
         {{"Percent of memory left", -1}},
         [](const tCommonSettings& hub) {
             EXPECT_EQ(hub.GetProgramSettings().GetPercentOfMemoryLeft(), 70);
         }},
        {"percent 0",
         {{"Percent of memory left", 0}},
         [](const tCommonSettings& hub) {
             EXPECT_EQ(hub.GetProgramSettings().GetPercentOfMemoryLeft(), 0);
         }},
        {"percent 100",
         {{"Percent of memory left", 100}},
         [](const tCommonSettings& hub) {
             EXPECT_EQ(hub.GetProgramSettings().GetPercentOfMemoryLeft(), 100);
         }},
        {"factor 0",
         {{"WebMap printing factor", 0}},
         [](const tCommonSettings& hub) {
             EXPECT_EQ(hub.GetProgramSettings().GetWebMapPrintingFactor(), 100);
         }},
        {"factor -5",
         {{"WebMap printing factor", -5}},
         [](const tCommonSettings& hub) {
             EXPECT_EQ(hub.GetProgramSettings().GetWebMapPrintingFactor(), -5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each row, so that no value from an earlier row can hide a missing
        // default.
        plat::RegistryStore store(velmor::test::MakeTempDir() + QStringLiteral("/registry.txt"));
        CtRegistry registry(QStringLiteral("Wendelmoor"), QString(), store);
        for (const auto& [name, value] : c.ints) {
            ASSERT_TRUE(registry.SetInt(kProgram, QString::fromLatin1(name), value));
        }
        tCommonSettings hub(registry);
        // A value that is replaced by its default is not an error, so the returned text must be
        // unset in every row.
        const tOptionalString error = hub.LoadAll();
        EXPECT_FALSE(error.IsSet());
        c.check(hub);
        // Without registered makers the upper groups stay empty.
        EXPECT_EQ(hub.GetMapState(), nullptr);
        EXPECT_EQ(hub.GetTimeLineSettings(), nullptr);
    }
}

TEST_F(SettingsHubTest, PrintFontRules)
{
    // Height 0: nothing else is read.
    ASSERT_TRUE(m_registry.SetInt(kFont, QStringLiteral("Height"), 0));
    // Stored only to show that it is skipped: the loaded weight must be 0, not 700.
    ASSERT_TRUE(m_registry.SetInt(kFont, QStringLiteral("Weight"), 700));
    {
        tCommonSettings hub(m_registry);
        ASSERT_FALSE(hub.LoadAll().IsSet());
        EXPECT_EQ(hub.GetProgramSettings().GetPrintFont().weight, 0);
    }
    ASSERT_TRUE(m_registry.SetInt(kFont, QStringLiteral("Height"), 12));
    // The name has 40 letters. The first 31 are kept, the 26 capitals and a to e, and index 31
    // holds the closing zero.
    ASSERT_TRUE(m_registry.SetString(kFont, QStringLiteral("FaceName"),
                                     QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn")));
    tCommonSettings hub(m_registry);
    ASSERT_FALSE(hub.LoadAll().IsSet());
    const auto& face = hub.GetProgramSettings().GetPrintFont().faceName;
    EXPECT_STREQ(face.data(), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");
    EXPECT_EQ(face[31], '\0');

    // A character that does not fit whole is left out, not cut in half.
    ASSERT_TRUE(m_registry.SetString(kFont, QStringLiteral("FaceName"),
                                     QString(30, u'A') + QStringLiteral("\u00E9")));
    // The 30 letters leave room for one more byte before the closing zero, but the accented letter
    // takes two in UTF-8, so the name ends after the letters.
    tCommonSettings accented(m_registry);
    ASSERT_FALSE(accented.LoadAll().IsSet());
    EXPECT_STREQ(accented.GetProgramSettings().GetPrintFont().faceName.data(),
                 std::string(30, 'A').c_str());
}

/// An upper group that says when it goes.
class tUpperGroup : public tCommonSettings::tOwnedGroup
{
public:
    tUpperGroup(std::vector<std::string>& log, std::string name)
        : m_log(log)
        , m_name(std::move(name))
    {}
    ~tUpperGroup() override { m_log.push_back(m_name); }

private:
    // Held by reference and written in the destructor, so the log must outlive the group.
    std::vector<std::string>& m_log;
    std::string m_name;
};

TEST_F(SettingsHubTest, UpperGroupsComeFromTheirMakersAndSaveAllWritesTheGroups)
{
    // Declared outside the block, because the groups write to it while the block is being left.
    std::vector<std::string> log;
    {
        // The makers have to be in place before the hub loads. They are named variables so that
        // they last to the end of the block, where the hub, declared after them, is destroyed
        // first.
        const tCommonSettings::tMakerScope mapState(
            tCommonSettings::tUpperGroupKind::kMapState,
            [&] { return std::make_unique<tUpperGroup>(log, "map state"); });
        const tCommonSettings::tMakerScope timeLine(
            tCommonSettings::tUpperGroupKind::kTimeLine,
            [&] { return std::make_unique<tUpperGroup>(log, "time line"); });
        tCommonSettings hub(m_registry);
        ASSERT_FALSE(hub.LoadAll().IsSet());
        EXPECT_NE(hub.GetMapState(), nullptr);
        EXPECT_NE(hub.GetTimeLineSettings(), nullptr);
        hub.GetProgramSettings().SetDatabaseCacheSize(640);
        // The setter has changed memory only, so the registry still gives the fallback 0. The 640
        // arrives there with SaveAll.
        EXPECT_EQ(m_registry.GetInt(kProgram, QStringLiteral("Database cache size"), 0), 0);
        ASSERT_FALSE(hub.SaveAll().IsSet());
    }
    // The order of the entries is the order of destruction: the map state goes before the time
    // line.
    EXPECT_EQ(log, (std::vector<std::string>{"map state", "time line"}));
    EXPECT_EQ(m_registry.GetInt(kProgram, QStringLiteral("Database cache size"), 0), 640);
}

TEST_F(SettingsHubTest, GroupsSaveAndLoadAgain)
{
    {
        tCommonSettings hub(m_registry);
        ASSERT_FALSE(hub.LoadAll().IsSet());
        hub.GetProgramSettings().SetLanguage(3);
        hub.GetUnitsSettings().SetHeightUnits(1);
        // Units and display style are written by their own Save, while the language relies on
        // SaveAll to reach the store.
        ASSERT_TRUE(hub.GetUnitsSettings().Save(m_registry));
        hub.GetDisplayStyle().SetAngleFormat(1);
        ASSERT_TRUE(hub.GetDisplayStyle().Save(m_registry));
        ASSERT_FALSE(hub.SaveAll().IsSet());
    }
    // The first hub is gone by now, so these values can only come from the registry.
    tCommonSettings hub(m_registry);
    ASSERT_FALSE(hub.LoadAll().IsSet());
    EXPECT_EQ(hub.GetProgramSettings().GetLanguage(), 3);
    EXPECT_EQ(hub.GetUnitsSettings().GetHeightUnits(), 1);
    EXPECT_EQ(hub.GetDisplayStyle().GetAngleFormat(), 1);
}

#ifndef NDEBUG
TEST_F(SettingsHubTest, GroupsRefuseLoadsAndSavesFromAWorker)
{
    plat::ThreadViolationRecorder violations;
    // Installed before the hub is used, so that violations are counted from the first load on.
    const plat::ServiceScope<plat::ThreadViolationRecorder> scope(violations);
    tCommonSettings hub(m_registry);
    ASSERT_FALSE(hub.LoadAll().IsSet());
    // Loading on the test's own thread is allowed, so whatever is counted later comes from the
    // worker.
    EXPECT_EQ(violations.Count(), 0);
    std::thread worker([&] {
        hub.GetProgramSettings().Load(m_registry);
        (void)hub.GetDisplayStyle().Save(m_registry);
        (void)hub.SaveAll();
    });
    // The worker uses the hub and the registry by reference, so it must have ended before the
    // count is read and the locals go.
    worker.join();
    // One violation for each of the three calls is the least; a call may report more than one.
    EXPECT_GE(violations.Count(), 3);
}
#endif

}  // namespace
