/*
 * Checks CollectDroppedFiles, which turns the URLs of a drop into file paths, or into no value
 * when an entry is not an existing local file. The test lays out plain files, link chains, broken
 * and looping links, a folder and a very long path in a temporary directory, then runs a table of
 * drops against them. One unusable entry refuses the whole drop.
 */
#include "gui/DroppedFiles.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(DroppedFiles, LinksLeadToTheirFilesAndAnythingButFilesRefusesTheDrop)
{
    // Made canonical because links are resolved to their targets: a link inside the temporary path
    // itself could make a right answer compare unequal.
    const QString dir = QFileInfo(velmor::test::MakeTempDir(u"drops"_qs)).canonicalFilePath();
    velmor::test::WriteFile(dir + u"/a.rvx"_qs, "a");
    velmor::test::WriteFile(dir + u"/b b.rvx"_qs, "b");
    ASSERT_TRUE(QFile::link(dir + u"/a.rvx"_qs, dir + u"/link.rvx"_qs));
    ASSERT_TRUE(QFile::link(dir + u"/link.rvx"_qs, dir + u"/link2.rvx"_qs));
    ASSERT_TRUE(QFile::link(dir + u"/missing.rvx"_qs, dir + u"/broken.rvx"_qs));
    ASSERT_TRUE(QFile::link(dir + u"/loop2.rvx"_qs, dir + u"/loop1.rvx"_qs));
    ASSERT_TRUE(QFile::link(dir + u"/loop1.rvx"_qs, dir + u"/loop2.rvx"_qs));
    ASSERT_TRUE(QDir(dir).mkdir(u"folder"_qs));
    // A path far longer than the 260 characters of old.
    QString deep = dir;
    for (int i = 0; i < 8; ++i) {
        // Eight folders of 41 characters each, slash included, add 328 characters, while each
        // single name stays short.
        deep += u"/"_qs + QString(40, QChar(u'd' + i % 3));
    }
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString longPath = deep + u"/long.rvx"_qs;
    velmor::test::WriteFile(longPath, "l");
    ASSERT_GT(longPath.size(), 300);

    const auto local = [&](const QString& name) {
        return QUrl::fromLocalFile(dir + u"/"_qs + name);
    };
    struct Case
    {
        QList<QUrl> urls;
        std::optional<QStringList> expected;
    };
    // Paths come back in the order of the drop, not sorted, and link2 is followed through link to
    // a.rvx.
    const Case cases[] = {
        {{local(u"b b.rvx"_qs), local(u"a.rvx"_qs)},
         QStringList{dir + u"/b b.rvx"_qs, dir + u"/a.rvx"_qs}},
        {{local(u"link2.rvx"_qs)}, QStringList{dir + u"/a.rvx"_qs}},
        {{QUrl::fromLocalFile(longPath)}, QStringList{longPath}},
        {{local(u"a.rvx"_qs), local(u"broken.rvx"_qs)}, std::nullopt},
        {{local(u"missing.rvx"_qs)}, std::nullopt},
        {{local(u"loop1.rvx"_qs)}, std::nullopt},
        {{local(u"folder"_qs)}, std::nullopt},
        {{local(u"a.rvx"_qs), QUrl(u"https://example.org/a.rvx"_qs)}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        QMimeData data;
        data.setUrls(c.urls);
        EXPECT_EQ(CollectDroppedFiles(data), c.expected)
            << (c.urls.isEmpty() ? std::string() : c.urls.constFirst().toString().toStdString());
    }
    QMimeData text;
    // The text names an existing file, but plain text is not a URL list.
    text.setText(dir + u"/a.rvx"_qs);
    EXPECT_EQ(CollectDroppedFiles(text), std::nullopt);
}

}  // namespace
