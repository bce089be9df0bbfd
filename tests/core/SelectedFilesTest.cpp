#include "core/files/SelectedFiles.h"
#include "support/TestEnv.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

QStringList Names(const tSelectedFiles& files)
{
    QStringList names;
    (void)files.GetNames(names);
    return names;
}

TEST(SelectedFiles, TextForm)
{
    tSelectedFiles files;
    files.SetFolderOnly(u"/data/survey/"_qs);
    EXPECT_EQ(files.ToText(), u"/data/survey"_qs);
    EXPECT_EQ(files.GetFirstPath(), u"/data/survey"_qs);

    files.SetFiles({u"/data/survey/a.rvx"_qs, u"/data/other/b c.rvx"_qs, u"/x/a.rvx"_qs});
    // The first path's folder, every name once.
    EXPECT_EQ(files.GetFolder(), u"/data/survey"_qs);
    EXPECT_EQ(Names(files), (QStringList{u"a.rvx"_qs, u"b c.rvx"_qs}));
    EXPECT_EQ(files.ToText(), u"/data/survey/\"a.rvx\" \"b c.rvx\" "_qs);
    EXPECT_EQ(files.GetFirstPath(), u"/data/survey/a.rvx"_qs);

    tSelectedFiles read;
    read.SetFromText(files.ToText());
    EXPECT_EQ(read.GetFolder(), u"/data/survey"_qs);
    EXPECT_EQ(Names(read), Names(files));
    // Names differing in case are two files on Linux.
    read.SetFiles({u"/d/A.rvx"_qs, u"/d/a.rvx"_qs});
    EXPECT_EQ(read.GetCount(), 2);

    files.SetFiles({});
    EXPECT_EQ(files.ToText(), QString());
    EXPECT_EQ(files.GetCount(), 0);
}

TEST(SelectedFiles, TextsFromTheRegistry)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* folder;
        QStringList names;
    };
    const Case cases[] = {
        {"folder", "/home/anna/Ölfelder", "/home/anna/Ölfelder", {}},
        {"folder with separator", "/home/anna/", "/home/anna", {}},
        {"names", "/d/\"x.rvx\" \"y.rvx\" ", "/d", {u"x.rvx"_qs, u"y.rvx"_qs}},
        {"older separators", "C:\\data\\\"x.rvx\" ", "C:\\data", {u"x.rvx"_qs}},
        // A damaged list keeps its folder and names no file.
        {"unpaired quote", "/d/\"x.rvx\" \"y", "/d", {}},
        {"empty", "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tSelectedFiles files;
        files.SetFromText(QString::fromUtf8(c.text));
        EXPECT_EQ(files.GetFolder(), QString::fromUtf8(c.folder));
        EXPECT_EQ(Names(files), c.names);
    }
}

TEST(SelectedFiles, AddPath)
{
    const QString dir = velmor::test::MakeTempDir(u"sel"_qs);
    tSelectedFiles files;
    files.SetFiles({dir + u"/a.rvx"_qs, dir + u"/b.rvx"_qs, dir + u"/c.rvx"_qs});

    // A name already listed moves to the front.
    EXPECT_TRUE(files.AddPath(dir + u"/c.rvx"_qs));
    EXPECT_EQ(Names(files), (QStringList{u"c.rvx"_qs, u"a.rvx"_qs, u"b.rvx"_qs}));
    // Another file of the same folder replaces the list.
    EXPECT_TRUE(files.AddPath(dir + u"/d.rvx"_qs));
    EXPECT_EQ(Names(files), (QStringList{u"d.rvx"_qs}));
    // A file elsewhere moves the folder.
    EXPECT_TRUE(files.AddPath(u"/elsewhere/e f.rvx"_qs));
    EXPECT_EQ(files.GetFolder(), u"/elsewhere"_qs);
    EXPECT_EQ(Names(files), (QStringList{u"e f.rvx"_qs}));
    // An existing folder is the folder with no names.
    EXPECT_TRUE(files.AddPath(dir + u"/"_qs));
    EXPECT_EQ(files.GetFolder(), dir);
    EXPECT_EQ(files.GetCount(), 0);

    // A name with a quote cannot be written in the text form: refused.
    files.SetFiles({dir + u"/a.rvx"_qs});
    EXPECT_FALSE(files.AddPath(dir + u"/say \"hi\".rvx"_qs));
    EXPECT_EQ(Names(files), (QStringList{u"a.rvx"_qs}));
    files.SetFiles({dir + u"/q\"uote.rvx"_qs, dir + u"/b.rvx"_qs});
    EXPECT_EQ(Names(files), (QStringList{u"b.rvx"_qs}));
    tSelectedFiles read;
    read.SetFromText(files.ToText());
    EXPECT_EQ(Names(read), (QStringList{u"b.rvx"_qs}));
}

}  // namespace
