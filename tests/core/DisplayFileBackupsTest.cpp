/*
 * Checks that display files are backed up and brought back from their copies in the same folder. A
 * folder is treated as a map from file name to content, so a test writes one map, runs the backup
 * code and compares what it reads back with another. Restoring fills gaps only, while writing
 * replaces older copies.
 */
#include "core/files/DisplayFileBackups.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <map>

namespace {

using tFolder = std::map<QString, QByteArray>;

void Make(const QString& folder, const tFolder& files)
{
    for (const auto& [name, content] : files) {
        velmor::test::WriteFile(folder + u'/' + name, content);
    }
}

// Hidden files are read too, so an unexpected leftover makes a comparison fail. The map sorts by
// name, which makes the listing order irrelevant.
tFolder Read(const QString& folder)
{
    tFolder files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        files[name] = velmor::test::ReadFile(folder + u'/' + name);
    }
    return files;
}

TEST(DisplayFileBackups, RestoreBringsBackOnlyWhatIsMissing)
{
    struct Case
    {
        const char* name;
        tFolder before;
        tFolder after;
    };
    // Existing files are matched without regard to case: symbols.bmp counts as present and is
    // kept, while FEATURE.BAK is found and restored under the fixed name Feature.bin. Layouts only
    // drop the .bak ending, so A4.wdd.bak gives A4.wdd.
    const Case cases[] = {
        {"missing symbol bitmap",
         {{"Symbols.bak", "old"}},
         {{"Symbols.bak", "old"}, {"Symbols.bmp", "old"}}},
        {"existing symbol bitmap kept",
         {{"Symbols.bak", "old"}, {"Symbols.bmp", "new"}},
         {{"Symbols.bak", "old"}, {"Symbols.bmp", "new"}}},
        {"names in other case",
         {{"symbols.bak", "old"}, {"symbols.bmp", "new"}, {"FEATURE.BAK", "f"}},
         {{"symbols.bak", "old"},
          {"symbols.bmp", "new"},
          {"FEATURE.BAK", "f"},
          {"Feature.bin", "f"}}},
        {"layouts",
         {{"A4.wdd.bak", "a"}, {"A3.wdd.bak", "b"}, {"A3.wdd", "c"}},
         {{"A4.wdd.bak", "a"}, {"A4.wdd", "a"}, {"A3.wdd.bak", "b"}, {"A3.wdd", "c"}}},
        {"nothing to restore", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = velmor::test::MakeTempDir(QStringLiteral("backups"));
        Make(folder, c.before);
        DisplayFileBackups::Restore(folder);
        EXPECT_EQ(Read(folder), c.after);
    }
}

TEST(DisplayFileBackups, WriteThenRestoreAfterALoss)
{
    const QString folder = velmor::test::MakeTempDir(QStringLiteral("backups"));
    Make(folder, {{"Symbols.bmp", "bitmap"},
                  {"Feature.bin", "styles"},
                  {"Map.wdd", "layout"},
                  {"Symbols.bak", "stale"}});
    // Three files are copied, and the stale Symbols.bak is overwritten with the current bitmap.
    EXPECT_EQ(DisplayFileBackups::Write(folder), 3);
    const tFolder written = Read(folder);
    EXPECT_EQ(written.at(QStringLiteral("Symbols.bak")), "bitmap");
    EXPECT_EQ(written.at(QStringLiteral("Feature.bak")), "styles");
    EXPECT_EQ(written.at(QStringLiteral("Map.wdd.bak")), "layout");

    QFile::remove(folder + QStringLiteral("/Feature.bin"));
    QFile::remove(folder + QStringLiteral("/Map.wdd"));
    // Only the two removed files are counted; Symbols.bmp is still there and is left alone.
    EXPECT_EQ(DisplayFileBackups::Restore(folder), 2);
    // The snapshot was taken before the loss and holds originals and backups, so equality proves
    // that both files came back with their content.
    EXPECT_EQ(Read(folder), written);
}

}  // namespace
