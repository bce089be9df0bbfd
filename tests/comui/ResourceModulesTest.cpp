/*
 * Checks that a library loaded by name makes its strings available through a module state, with
 * plain text files standing behind the library names. Before each test the fixture writes two
 * string files to a temporary folder and names that folder in the environment; Load is then asked
 * for "Program.dll" or "Shared.dll", and LoadString reads the entries back by number.
 */
#include "comui/ModuleState.h"
#include "comui/ResourceModules.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

using velmor::test::WriteFile;

/// Points the resource folder at a fresh folder for one test.
class ResourceModules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = velmor::test::MakeTempDir(QStringLiteral("res"));
        qputenv("VELMOR_RESOURCE_DIR", m_folder.toUtf8());
        WriteFile(m_folder + QStringLiteral("/Program.strings"),
                  "# program\n100\tfirst\n101\tsecond\n");
        WriteFile(m_folder + QStringLiteral("/Shared.strings"), "7\tshared\n");
    }

    void TearDown() override
    {
        qunsetenv("VELMOR_RESOURCE_DIR");
        // The module states are reached through static functions and outlive the test, so strings
        // left attached would carry over into the next one.
        CtModuleState::Application().SetResourceStrings(nullptr);
        CtModuleState::SharedLibrary().SetResourceStrings(nullptr);
    }

    QString m_folder;
};

TEST_F(ResourceModules, LoadedLibrariesBecomeTheModulesResources)
{
    CtModuleState& application = CtModuleState::Application();
    {
        CtResourceModules modules;
        ASSERT_TRUE(
            modules.Load(CtResourceModules::kProgram, QStringLiteral("Program.dll"), &application));
        // No module state is passed here; the strings still arrive in
        // CtModuleState::SharedLibrary().
        ASSERT_TRUE(modules.Load(CtResourceModules::kSharedLibrary, QStringLiteral("Shared.dll")));
        EXPECT_TRUE(modules.IsLoaded(CtResourceModules::kProgram));
        EXPECT_EQ(application.LoadString(101), QStringLiteral("second"));
        // 7 stands only in the shared file, so this shows that the application's lookup does not
        // fall through to the shared library.
        EXPECT_EQ(application.LoadString(7), QString());
        EXPECT_EQ(CtModuleState::SharedLibrary().LoadString(7), QStringLiteral("shared"));
        EXPECT_EQ(application.LoadString(4711), QString());
    }
    // Unloaded with the loader.
    EXPECT_EQ(application.LoadString(101), QString());
    EXPECT_EQ(CtModuleState::SharedLibrary().LoadString(7), QString());
}

TEST_F(ResourceModules, MissingOrDamagedLibraryFailsAndKeepsTheLoadedOne)
{
    // The good first line matters: if Load applied entries before it met the bad line, 100 would
    // read "ok" below instead of "first".
    WriteFile(m_folder + QStringLiteral("/Damaged.strings"), "100\tok\nnot a line\n");
    CtModuleState& application = CtModuleState::Application();
    CtResourceModules modules;
    ASSERT_TRUE(
        modules.Load(CtResourceModules::kProgram, QStringLiteral("Program.dll"), &application));
    for (const char* name : {"Missing.dll", "Damaged.dll"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(
            modules.Load(CtResourceModules::kProgram, QString::fromUtf8(name), &application));
        EXPECT_FALSE(modules.GetLastError().isEmpty());
        EXPECT_EQ(application.LoadString(100), QStringLiteral("first"));
    }
}

}  // namespace
