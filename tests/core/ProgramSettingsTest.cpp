/*
 * Checks that the program settings come out of the registry with sensible defaults, that odd
 * stored values are corrected on reading, and that saving writes back what it should. Each test
 * works on a registry backed by a text file in a temporary folder. Values are planted there or
 * written through a settings object, and a newly created settings object then loads them, so
 * nothing can be carried over in memory.
 */
#include "comui/app/Registry.h"
#include "core/settings/ProgramSettings.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const QString kSection = QStringLiteral("Velmor\\Main Program\\Settings");
const QString kFont = QStringLiteral("Velmor\\Main Program\\Settings\\Print Font");

class ProgramSettingsTest : public ::testing::Test
{
protected:
    // The store is declared first because the registry is built on it and must be destroyed before
    // it.
    plat::RegistryStore m_store{velmor::test::MakeTempDir() + QStringLiteral("/registry.txt")};
    CtRegistry m_registry{QStringLiteral("Wendelmoor"), QString(), m_store};
};

TEST_F(ProgramSettingsTest, AnEmptyRegistryGivesEveryDefault)
{
    tProgramSettings settings;
    settings.Load(m_registry);
    EXPECT_EQ(settings.GetSymbolBitmapFile(), QStringLiteral("symbols.bmp"));
    EXPECT_TRUE(settings.GetSaveSettings());
    EXPECT_FALSE(settings.GetMinimiseOnUse());
    // The warning time is returned through the argument and not as a result, so a variable has to
    // be there to receive it.
    CtTimeSpan warning;
    settings.GetFlagpinWarningTime(warning);
    EXPECT_DOUBLE_EQ(warning.GetSeconds(), 5.0);
    EXPECT_EQ(settings.GetDatabaseCacheSize(), 500);
    EXPECT_EQ(settings.GetFeatureCacheSize(), 10);
    EXPECT_EQ(settings.GetLanguage(), 0);
    EXPECT_EQ(settings.GetPercentOfMemoryLeft(), 70);
    EXPECT_EQ(settings.GetBitmapChunkSize(), 524288);
    EXPECT_EQ(settings.GetMaxLoopSize(), 100);
    EXPECT_EQ(settings.GetOffsetMethod(), 1);
    EXPECT_EQ(settings.GetMaxMrSIDBitmap(), 2000);
    EXPECT_EQ(settings.GetWebMapPrintingFactor(), 100);
    EXPECT_EQ(settings.GetPrintFont().height, 0);
    EXPECT_EQ(settings.GetPrintFont().charSet, 1);
}

TEST_F(ProgramSettingsTest, StoredValuesAreCheckedAsTheyAreRead)
{
    struct Case
    {
        const char* name;
        const char* value;
        int stored;
        int expected;
    };
    // The two switches are on for exactly 1, so a stored 2 reads as off. The percentage accepts 0
    // to 100 with both ends included, and anything outside falls back to the default 70. The
    // printing factor replaces just 0 with 100; a negative number is kept.
    const Case cases[] = {
        {"save settings 1 is on", "Save settings", 1, 1},
        {"save settings 2 is off", "Save settings", 2, 0},
        {"minimise 1 is on", "Minimise on use", 1, 1},
        {"percent 101", "Percent of memory left", 101, 70},
        {"percent -1", "Percent of memory left", -1, 70},
        {"percent 0 stays", "Percent of memory left", 0, 0},
        {"percent 100 stays", "Percent of memory left", 100, 100},
        {"web factor 0", "WebMap printing factor", 0, 100},
        {"web factor negative stays", "WebMap printing factor", -5, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.value);
        ASSERT_TRUE(m_registry.SetInt(kSection, name, c.stored));
        tProgramSettings settings;
        settings.Load(m_registry);
        // The getter is picked by the name of the stored value. The two switches return bool,
        // which turns into 0 or 1 here, so one integer comparison serves all the cases.
        const int read = name == QStringLiteral("Save settings")     ? settings.GetSaveSettings()
                         : name == QStringLiteral("Minimise on use") ? settings.GetMinimiseOnUse()
                         : name == QStringLiteral("Percent of memory left")
                             ? settings.GetPercentOfMemoryLeft()
                             : settings.GetWebMapPrintingFactor();
        EXPECT_EQ(read, c.expected);
        // Removed so that the next case finds its own value in the registry and nothing left by
        // this one.
        ASSERT_TRUE(m_registry.DeleteValue(kSection, name));
    }
}

TEST_F(ProgramSettingsTest, PrintFont)
{
    // A height of 0 means no font, whatever else is stored.
    ASSERT_TRUE(m_registry.SetInt(kFont, QStringLiteral("Height"), 0));
    ASSERT_TRUE(m_registry.SetInt(kFont, QStringLiteral("Weight"), 700));
    tProgramSettings none;
    none.Load(m_registry);
    EXPECT_EQ(none.GetPrintFont().weight, 0);

    // The weight of 700 is still stored from above. It was ignored while the height was 0 and
    // counts as soon as the height is something else.
    ASSERT_TRUE(m_registry.SetInt(kFont, QStringLiteral("Height"), -16));
    ASSERT_TRUE(m_registry.SetString(kFont, QStringLiteral("FaceName"), QString(40, u'A')));
    tProgramSettings font;
    font.Load(m_registry);
    EXPECT_EQ(font.GetPrintFont().height, -16);
    EXPECT_EQ(font.GetPrintFont().weight, 700);
    // Nothing was stored for this field, so 48 is the default that applies once a font is present.
    EXPECT_EQ(font.GetPrintFont().pitchAndFamily, 48);
    // The stored name has 40 letters. It is cut to 31, which leaves room for the terminating zero
    // that strlen relies on.
    EXPECT_EQ(std::strlen(font.GetPrintFont().faceName.data()), 31u);

    // Written back and read again, the font is the same.
    ASSERT_TRUE(font.SavePrintFont(m_registry));
    tProgramSettings again;
    again.Load(m_registry);
    // The face names are character arrays, so their text is compared; comparing the pointers would
    // fail for two separate objects.
    EXPECT_EQ(
        std::strcmp(again.GetPrintFont().faceName.data(), font.GetPrintFont().faceName.data()), 0);
    EXPECT_EQ(again.GetPrintFont().weight, 700);
}

TEST_F(ProgramSettingsTest, SaveWritesWhatTheProgramChanges)
{
    tProgramSettings settings;
    // This object was not loaded first, so Save writes the three changes on top of the built-in
    // defaults.
    settings.SetSaveSettings(false);
    settings.SetFlagpinWarningTime(CtTimeSpan::FromSeconds(12.25));
    settings.SetFeatureCacheSize(33);
    ASSERT_TRUE(settings.Save(m_registry));
    // The fallback of -1 differs from the expected 0, so a value that was not written at all would
    // fail the check instead of passing as off.
    EXPECT_EQ(m_registry.GetInt(kSection, QStringLiteral("Save settings"), -1), 0);
    EXPECT_EQ(m_registry.GetDouble(kSection, QStringLiteral("Flagpin warning time"), 0), 12.25);
    // The values the program only reads are never written.
    EXPECT_FALSE(m_registry.ValueExists(kSection, QStringLiteral("Percent of memory left")));

    tProgramSettings loaded;
    loaded.Load(m_registry);
    EXPECT_FALSE(loaded.GetSaveSettings());
    EXPECT_EQ(loaded.GetFeatureCacheSize(), 33);
}

}  // namespace
