/*
 * Checks the path helpers, first those that only work on strings and then those that touch the
 * disk. The string tests run tables of paths through splitting, joining, changing extensions and
 * taking apart a multiple selection. The disk tests work mostly in temporary folders and look at
 * both the return value and what is left on disk, since a failed call must not damage existing
 * files.
 */
#include "comui/files/Path.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using velmor::test::ReadFile;
using velmor::test::WriteFile;

TEST(Path, SplitAndMake)
{
    struct Case
    {
        const char* name;
        QString path;
        QString folder;
        QString base;
        QString extension;
    };
    // The extension starts at the last dot of the file name, so "Map.wdd.bak" splits into
    // "Map.wdd" and "bak". A dot in the folder does not count, nor does the leading dot of
    // ".profile". The folder comes back without its closing separator, except for the root, which
    // stays "/".
    const Case cases[] = {
        {"plain", u"/data/survey.rvx"_qs, u"/data"_qs, u"survey"_qs, u"rvx"_qs},
        {"two extensions", u"/cfg/Map.wdd.bak"_qs, u"/cfg"_qs, u"Map.wdd"_qs, u"bak"_qs},
        {"no extension", u"/cfg/README"_qs, u"/cfg"_qs, u"README"_qs, QString()},
        {"dot file", u"/home/.profile"_qs, u"/home"_qs, u".profile"_qs, QString()},
        {"dot in the folder", u"/a.b/c"_qs, u"/a.b"_qs, u"c"_qs, QString()},
        {"in the root", u"/x.tmp"_qs, u"/"_qs, u"x"_qs, u"tmp"_qs},
        {"relative", u"~~987xyz.tmp"_qs, QString(), u"~~987xyz"_qs, u"tmp"_qs},
        {"backslashes", u"c:\\data\\f.rvx"_qs, u"c:\\data"_qs, u"f"_qs, u"rvx"_qs},
        {"trailing dot", u"/d/name."_qs, u"/d"_qs, u"name"_qs, QString()},
        {"folder only", u"/d/"_qs, u"/d"_qs, QString(), QString()},
        {"empty", QString(), QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString folder, base, extension;
        CtPath::SplitPath(c.path, folder, base, extension);
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(base, c.base);
        EXPECT_EQ(extension, c.extension);
        // The single getters must agree with SplitPath on every row, odd ones included.
        EXPECT_EQ(CtPath::GetFolder(c.path), c.folder);
        EXPECT_EQ(CtPath::GetBaseName(c.path), c.base);
        EXPECT_EQ(CtPath::GetExtension(c.path), c.extension);
    }
    EXPECT_EQ(CtPath::GetFileName(u"/cfg/Map.wdd.bak"_qs), u"Map.wdd.bak"_qs);
    EXPECT_EQ(CtPath::GetFileName(u"name"_qs), u"name"_qs);
    EXPECT_EQ(CtPath::MakePath(u"/cfg"_qs, u"bglayer"_qs, u"bin"_qs), u"/cfg/bglayer.bin"_qs);
    // A separator already on the folder and a dot already on the extension are not doubled.
    EXPECT_EQ(CtPath::MakePath(u"/cfg/"_qs, u"bglayer"_qs, u".bin"_qs), u"/cfg/bglayer.bin"_qs);
    // Without a folder no separator is put in front, as that would turn a relative name into a
    // path from the root.
    EXPECT_EQ(CtPath::MakePath(QString(), u"wdvel~db"_qs, u"dat"_qs), u"wdvel~db.dat"_qs);
    EXPECT_EQ(CtPath::MakePath(u"/"_qs, u"x"_qs, QString()), u"/x"_qs);
    EXPECT_EQ(CtPath::Join(u"/cfg"_qs, u"/Symbols.bmp"_qs), u"/cfg/Symbols.bmp"_qs);
    EXPECT_EQ(CtPath::Join(QString(), u"a"_qs), u"a"_qs);
}

TEST(Path, ChangeExtension)
{
    struct Case
    {
        QString path;
        QString extension;
        QString expected;
    };
    // Just the last extension is exchanged: an empty new one turns "f.wdd.bak" into "f.wdd". Where
    // the name has none, the new one is appended, which for ".hidden" gives ".hidden.y".
    const Case cases[] = {
        {u"/d/f.rvx"_qs, u"tmp"_qs, u"/d/f.tmp"_qs},
        {u"/d/f.rvx"_qs, u".bak"_qs, u"/d/f.bak"_qs},
        {u"/d/f"_qs, u"rvx"_qs, u"/d/f.rvx"_qs},
        {u"/d/f.wdd.bak"_qs, QString(), u"/d/f.wdd"_qs},
        {u"/d.x/f"_qs, u"y"_qs, u"/d.x/f.y"_qs},
        {u"/d/.hidden"_qs, u"y"_qs, u"/d/.hidden.y"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " -> " + c.extension.toStdString());
        EXPECT_EQ(CtPath::ChangeExtension(c.path, c.extension), c.expected);
    }
}

TEST(Path, FileTestsSizeAndDelete)
{
    const QString dir = velmor::test::MakeTempDir(QStringLiteral("path"));
    const QString file = dir + u"/Symbols.bmp"_qs;
    WriteFile(file, "12345");
    EXPECT_TRUE(CtPath::FileExists(file));
    EXPECT_FALSE(CtPath::FolderExists(file));
    EXPECT_TRUE(CtPath::FolderExists(dir));
    EXPECT_FALSE(CtPath::FileExists(dir));
    EXPECT_FALSE(CtPath::FileExists(QString()));
    // The file holds the five bytes written above; a file that does not exist gives -1, which
    // keeps it apart from an empty one.
    EXPECT_EQ(CtPath::GetFileSize(file), 5);
    EXPECT_EQ(CtPath::GetFileSize(dir + u"/missing"_qs), -1);
    // The spelling found on disk replaces the one asked for. With no match the path comes back as
    // it was given.
    EXPECT_EQ(CtPath::ResolveCase(dir + u"/symbols.BMP"_qs), file);
    EXPECT_EQ(CtPath::ResolveCase(dir + u"/none.bmp"_qs), dir + u"/none.bmp"_qs);
    EXPECT_TRUE(CtPath::GetTempPath().startsWith(velmor::test::TempRoot()));
    // A folder is refused even though its path exists.
    EXPECT_FALSE(CtPath::DeleteFile(dir));
    EXPECT_TRUE(CtPath::DeleteFile(file));
    EXPECT_FALSE(CtPath::FileExists(file));
    EXPECT_FALSE(CtPath::DeleteFile(file));
}

TEST(Path, ReplaceFileLeavesTheTargetWholeUnderItsName)
{
    const QString dir = velmor::test::MakeTempDir(QStringLiteral("replace"));
    const QString target = dir + u"/survey.rvx"_qs;
    const QString temp = dir + u"/~~987xyz.tmp"_qs;
    // The old content is longer than the new, so a mere overwrite without truncation would leave a
    // tail and be noticed.
    WriteFile(target, "old content that is longer");
    // These permissions must survive the replacement, whatever those of the temporary file are.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    WriteFile(temp, "new");
    ASSERT_TRUE(CtPath::ReplaceFile(temp, target));
    EXPECT_EQ(ReadFile(target), QByteArray("new"));
    // Qt reports the rights of the current user as well as those of the owner; the test owns the
    // file, so both sets of flags appear.
    EXPECT_EQ(QFile::permissions(target), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
                                              | QFile::WriteUser | QFile::ReadGroup);
    EXPECT_TRUE(CtPath::FileExists(temp));  // the caller deletes it

    // A backup copy to a target that does not exist yet.
    ASSERT_TRUE(CtPath::ReplaceFile(target, target + u".bak"_qs));
    EXPECT_EQ(ReadFile(target + u".bak"_qs), QByteArray("new"));
    EXPECT_EQ(ReadFile(target), QByteArray("new"));

    // Failures change nothing and leave no stray file.
    EXPECT_FALSE(CtPath::ReplaceFile(dir + u"/missing"_qs, target));
    EXPECT_FALSE(CtPath::ReplaceFile(temp, dir));
    EXPECT_FALSE(CtPath::ReplaceFile(temp, dir + u"/no/such/folder/x"_qs));
    EXPECT_EQ(ReadFile(target), QByteArray("new"));
    // The three are survey.rvx, its .bak copy and the temporary file. Hidden files are counted
    // too, so a leftover with a leading dot would show up.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST(Path, SplitMultipleSelection)
{
    struct Case
    {
        const char* name;
        const char* text;
        QStringList paths;
    };
    // The text is a folder followed by quoted names, and each name is joined to that folder. A
    // malformed text, such as one with an unpaired quote or characters between the names, gives an
    // empty list and not the names read so far. An empty name is merely skipped.
    const Case cases[] = {
        {"two names", "/data/\"a.rvx\" \"b c.rvx\" ", {u"/data/a.rvx"_qs, u"/data/b c.rvx"_qs}},
        {"no trailing blank", "/data/\"a.rvx\"", {u"/data/a.rvx"_qs}},
        {"older separator", "C:\\data\\\"a.rvx\" ", {u"C:\\data/a.rvx"_qs}},
        {"root folder", "/\"a.rvx\" ", {u"/a.rvx"_qs}},
        {"non-ASCII", "/dätä/\"Ölweg.rvx\" ", {u"/dätä/Ölweg.rvx"_qs}},
        {"a folder alone", "/data", {}},
        {"empty", "", {}},
        {"unpaired quote", "/data/\"a.rvx\" \"b.rvx ", {}},
        {"no folder", "\"a.rvx\" ", {}},
        {"text between names", "/data/\"a.rvx\"x\"b.rvx\" ", {}},
        {"empty name skipped", "/data/\"\" \"b.rvx\" ", {u"/data/b.rvx"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CtPath::SplitMultipleSelection(QString::fromUtf8(c.text)), c.paths);
    }
}

TEST(Path, AbsolutePathsAndCreatingFolders)
{
    // Drive letters and UNC shares count as absolute as well, although this test runs on a POSIX
    // system.
    EXPECT_TRUE(CtPath::IsAbsolutePath(u"/home/anna"_qs));
    EXPECT_TRUE(CtPath::IsAbsolutePath(u"C:\\Projects"_qs));
    EXPECT_TRUE(CtPath::IsAbsolutePath(u"\\\\server\\share"_qs));
    EXPECT_FALSE(CtPath::IsAbsolutePath(u"Backup"_qs));
    EXPECT_FALSE(CtPath::IsAbsolutePath(u"sub/Backup"_qs));
    EXPECT_FALSE(CtPath::IsAbsolutePath(QString()));

    const QString root = velmor::test::MakeTempDir(u"mk"_qs);
    // Several levels are created in one call, with a blank and a non-ASCII letter among the names.
    EXPECT_TRUE(CtPath::CreateFolder(root + u"/a/b c/ü"_qs));
    EXPECT_TRUE(QDir(root + u"/a/b c/ü"_qs).exists());
    EXPECT_TRUE(CtPath::CreateFolder(root + u"/a"_qs));  // already there
    velmor::test::WriteFile(root + u"/file"_qs, "x");
    // An existing file of that name is a failure, unlike an existing folder, and nothing can be
    // created below it either.
    EXPECT_FALSE(CtPath::CreateFolder(root + u"/file"_qs));
    EXPECT_FALSE(CtPath::CreateFolder(root + u"/file/below"_qs));
    EXPECT_FALSE(CtPath::CreateFolder(u"/proc/velmor-test"_qs));
    EXPECT_FALSE(CtPath::CreateFolder(QString()));
}

}  // namespace

namespace {

TEST(Path, ListFilesMatchesWithoutCaseRegularFilesOnlyInByteOrder)
{
    const QString folder = velmor::test::MakeTempDir();
    // The pattern must match the whole name, so "c.wdd.txt" and "x.wdd.bak" drop out. In byte
    // order capitals come before small letters, hence "B.wdd", "a.wdd", "b.WDD" below.
    for (const char* name : {"b.WDD", "a.wdd", "B.wdd", "c.wdd.txt", "x.wdd.bak", "notes.txt"}) {
        WriteFile(folder + u'/' + QString::fromLatin1(name), "x");
    }
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("folder.wdd")));
    // A FIFO of a matching name is left out (reading it would block).
    ASSERT_EQ(::mkfifo((folder + QStringLiteral("/fifo.wdd")).toLocal8Bit().constData(), 0600), 0);
    QStringList paths;
    ASSERT_TRUE(CtPath::ListFiles(folder, QStringLiteral("*.wdd"), paths));
    EXPECT_EQ(paths,
              (QStringList{folder + QStringLiteral("/B.wdd"), folder + QStringLiteral("/a.wdd"),
                           folder + QStringLiteral("/b.WDD")}));

    // A folder that is not there, or cannot be read, cannot be listed.
    EXPECT_FALSE(CtPath::ListFiles(folder + QStringLiteral("/none"), QStringLiteral("*"), paths));
    // The list still held three paths from the call above, so a failed call has to empty it.
    EXPECT_TRUE(paths.isEmpty());
    // Permission bits do not stop root from reading a folder, so this part would fail when run as
    // root.
    if (::geteuid() != 0) {
        const QString locked = velmor::test::MakeTempDir();
        ASSERT_EQ(::chmod(locked.toLocal8Bit().constData(), 0), 0);
        EXPECT_FALSE(CtPath::ListFiles(locked, QStringLiteral("*"), paths));
        ASSERT_EQ(::chmod(locked.toLocal8Bit().constData(), 0700), 0);
    }
}

}  // namespace
