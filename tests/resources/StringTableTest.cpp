/*
 * Checks how string tables are parsed and loaded, and how a library's name is turned into the path
 * of its table. The parser tests hand text straight to tStringTable::Parse, while the loading test
 * reads tables under VELMOR_SOURCE_DIR. The folder test changes VELMOR_RESOURCE_DIR for the whole
 * process and puts it back at its end.
 */
#include "resources/ResourceFolder.h"
#include "resources/StringTable.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(StringTable, ParsesEntriesAndEscapes)
{
    // Mixes CRLF and LF endings and leaves the last line without one. Of the six lines, the
    // comment and the blank one make no entry, hence the count of 4.
    const QString content = QStringLiteral("# comment\r\n"
                                           "\n"
                                           "100\tPlain text\r\n"
                                           "101\tTwo\\nlines\\tand a \\\\ backslash\n"
                                           "102\t\n"
                                           "5635\tThe value of %1 is not valid.");
    QString error;
    const auto table = tStringTable::Parse(content, QStringLiteral("t"), &error);
    ASSERT_NE(table, nullptr) << error.toStdString();
    EXPECT_EQ(table->GetCount(), 4);
    EXPECT_EQ(table->Get(100), QStringLiteral("Plain text"));
    EXPECT_EQ(table->Get(101), QStringLiteral("Two\nlines\tand a \\ backslash"));
    // Get gives an empty string both for an entry without text and for a number the table lacks,
    // so only Contains tells 102 from 999.
    EXPECT_TRUE(table->Contains(102));
    EXPECT_EQ(table->Get(102), QString());
    EXPECT_EQ(table->Get(5635), QStringLiteral("The value of %1 is not valid."));
    EXPECT_FALSE(table->Contains(999));
    EXPECT_TRUE(table->Get(999).isEmpty());
}

TEST(StringTable, RejectsDamagedLinesWithTheirLineNumber)
{
    struct Case
    {
        const char* name;
        const char* content;
        const char* where;
    };
    const Case cases[] = {
        {"no tab", "100\tok\n101 text\n", "t line 2"},
        {"no number", "\tno number\n", "t line 1"},
        {"negative number", "-1\ttext\n", "t line 1"},
        {"number with letters", "12a\ttext\n", "t line 1"},
        {"number too large", "99999999999\ttext\n", "t line 1"},
        {"unknown escape", "# c\n100\tbad \\q escape\n", "t line 2"},
        {"trailing backslash", "100\tends with \\", "t line 1"},
        {"number twice", "100\ta\n100\tb\n", "t line 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_EQ(tStringTable::Parse(QString::fromUtf8(c.content), QStringLiteral("t"), &error),
                  nullptr);
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.where))) << error.toStdString();
    }
}

TEST(StringTable, LoadsTheProgramsTablesAndFailsOnAMissingFile)
{
    const QString data =
        qEnvironmentVariable("VELMOR_SOURCE_DIR") + QStringLiteral("/src/resources/data");
    for (const char* name : {"WDVelRes.strings", "WDComRes.strings"}) {
        SCOPED_TRACE(name);
        QString error;
        EXPECT_NE(tStringTable::Load(data + u'/' + QString::fromUtf8(name), &error), nullptr)
            << error.toStdString();
    }
    QString error;
    EXPECT_EQ(
        tStringTable::Load(velmor::test::MakeTempDir() + QStringLiteral("/none.strings"), &error),
        nullptr);
    EXPECT_FALSE(error.isEmpty());
}

TEST(ResourceFolder, FromEnvironmentOrBesideTheProgram)
{
    // A null array means the variable was not set; the check at the end then leaves it unset
    // instead of setting it to nothing.
    const QByteArray saved = qgetenv("VELMOR_RESOURCE_DIR");
    qputenv("VELMOR_RESOURCE_DIR", "/some/where/");
    EXPECT_EQ(ResourceFolder(), QStringLiteral("/some/where"));
    EXPECT_EQ(ResourceLibraryPath(QStringLiteral("WDVelRes.dll")),
              QStringLiteral("/some/where/WDVelRes.strings"));
    // Only the base name counts: a name cannot lead out of the folder.
    EXPECT_EQ(ResourceLibraryPath(QStringLiteral("../../etc/WDComRes.dll")),
              QStringLiteral("/some/where/WDComRes.strings"));
    qunsetenv("VELMOR_RESOURCE_DIR");
    EXPECT_EQ(ResourceFolder(), QDir::cleanPath(QCoreApplication::applicationDirPath()
                                                + QStringLiteral("/../share/velmor")));
    if (!saved.isNull()) {
        qputenv("VELMOR_RESOURCE_DIR", saved);
    }
}

}  // namespace
