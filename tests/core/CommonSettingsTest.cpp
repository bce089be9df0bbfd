/*
 * Checks how the settings hub and the file locations travel between memory and a registry kept in
 * one temporary text file. Each test loads through the fixture's registry, changes values, saves,
 * and then looks at the result through a second reader or at the file system. Writes are counted
 * as renames onto the registry file, which shows when the file is really replaced. Loading has to
 * come before a save that is meant to write, and loading may itself write the file.
 */
#include "comui/app/Registry.h"
#include "core/files/FileLocations.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/ProgramSettings.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/RenameCounter.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class CommonSettingsTest : public ::testing::Test
{
protected:
    plat::MessageBoxRecorder m_boxes;  // the hub reports a missing current project
    // The order of these members matters: the store is built from the path and the registry from
    // the store.
    QString m_path = velmor::test::MakeTempDir(QStringLiteral("hub")) + u"/registry.txt"_qs;
    plat::RegistryStore m_store{m_path};
    CtRegistry m_registry{u"Wendelmoor"_qs, QString(), m_store};
};

TEST_F(CommonSettingsTest, SavingEveryGroupIsOneWriteOfTheFile)
{
    tCommonSettings hub(m_registry);
    ASSERT_FALSE(hub.LoadAll().IsSet());
    hub.GetProgramSettings().SetDatabaseCacheSize(900);
    hub.GetProgramSettings().SetSymbolBitmapFile(u"Symbols.bmp"_qs);
    // The counter starts after LoadAll, whose own writes would otherwise be added to the single
    // one expected from SaveAll.
    velmor::test::RenameCounter renames(m_path);
    ASSERT_TRUE(renames.IsValid());
    EXPECT_FALSE(hub.SaveAll().IsSet());
    EXPECT_EQ(renames.Count(), 1);

    // Reading through a second registry on the same store shows that the values left the hub.
    CtRegistry reread(u"Wendelmoor"_qs, QString(), m_store);
    const QString section = u"Velmor\\Main Program\\Settings"_qs;
    EXPECT_EQ(reread.GetInt(section, u"Database cache size"_qs, 0), 900);
    EXPECT_EQ(reread.GetString(section, u"Bitmap symbols file"_qs), u"Symbols.bmp"_qs);
}

TEST_F(CommonSettingsTest, OnlySaveAllWrites)
{
    velmor::test::RenameCounter renames(m_path);
    int loaded = 0;
    {
        // The block ends the hub's life while the counter is still running, so a write made by its
        // destructor would raise the count above the loaded value.
        tCommonSettings hub(m_registry);
        EXPECT_FALSE(hub.SaveAll().IsSet());  // nothing loaded: nothing written
        EXPECT_EQ(renames.Count(), 0);
        // Loading writes the projects' start-up flag back as 0 or 1.
        ASSERT_FALSE(hub.LoadAll().IsSet());
        loaded = renames.Count();
    }
    EXPECT_EQ(renames.Count(), loaded);  // not when the hub goes
}

TEST_F(CommonSettingsTest, AFailedSaveNamesTheFolderAndTheReason)
{
    tCommonSettings hub(m_registry);
    ASSERT_FALSE(hub.LoadAll().IsSet());
    // A folder where the file should be (loading wrote the file already).
    ASSERT_TRUE(QFile::remove(m_path));
    ASSERT_TRUE(QDir().mkpath(m_path));
    const tOptionalString error = hub.SaveAll();
    ASSERT_TRUE(error.IsSet());
    // The message has to name the folder that holds the file, not just the file's own path.
    EXPECT_TRUE(error.GetText().contains(QFileInfo(m_path).absolutePath()));
    EXPECT_TRUE(error.GetText().contains(u"directory"_qs)) << error.GetText().toStdString();
}

TEST_F(CommonSettingsTest, FoldersDefaultToTheUsersFoldersNotTheProgramsOwn)
{
    const QString root = velmor::test::TempRoot();
    tFileLocations locations;
    locations.Load(m_registry);
    EXPECT_EQ(locations.GetConfigurationDirectory(), root + u"/home/.config/velmor"_qs);
    EXPECT_EQ(locations.GetDataDirectory(), root + u"/home"_qs);
    EXPECT_EQ(locations.GetFbkDirectory(), root + u"/home/.cache/velmor"_qs);
    EXPECT_EQ(locations.GetDefaultFolder(), root + u"/home"_qs);
    // The default folders are made, ready for the configuration write test.
    EXPECT_TRUE(QFileInfo(locations.GetConfigurationDirectory()).isDir());
    EXPECT_TRUE(QFileInfo(locations.GetFbkDirectory()).isDir());

    // A chosen folder is kept as it is and not made.
    locations.SetConfigurationDirectory(root + u"/chosen"_qs);
    ASSERT_TRUE(locations.Save(m_registry));
    // Save leaves the key path as it found it, empty here; a changed path would send later reads
    // through this registry to another key.
    EXPECT_EQ(m_registry.GetKeyPath(), QString());
    tFileLocations reread;
    reread.Load(m_registry);
    EXPECT_EQ(reread.GetConfigurationDirectory(), root + u"/chosen"_qs);
    EXPECT_FALSE(QFileInfo::exists(root + u"/chosen"_qs));
}

}  // namespace
