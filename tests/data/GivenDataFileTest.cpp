// A file given to bench_data_file by its path, opened through the helper the
// bench runs: whatever the file holds, the open answers, with the messages
// it showed as the error, and the process goes on (it used to end on the
// first message box, leaving its temporary folder behind).
#include "data/support/SurveyFixtures.h"
#include "support/GivenDataFile.h"
#include "support/TestEnv.h"

#include <QByteArray>
#include <QDir>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

using velmor::test::Bytes;
using velmor::test::MakeTempDir;
using velmor::test::OpenGivenDataFile;
using velmor::test::Position;
using velmor::test::SurveyDictionary;
using velmor::test::SurveyHeader;
using velmor::test::WriteFile;

QByteArray ToBytes(const Bytes& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())};
}

/// A data file of three positions.
Bytes ThreePositions()
{
    velmor::test::RvxBytes file = SurveyHeader();
    SurveyDictionary(file)
        .Record(29, Position(0.001F, 0.002F, 3.0F, 1.0F))
        .Record(29, Position(0.001F, 0.002F, 3.0F, 2.0F))
        .Record(29, Position(0.001F, 0.002F, 3.0F, 3.0F));
    return file.Get();
}

struct tNotADataFile
{
    const char* name;
    QByteArray content;
};

TEST(GivenDataFile, AFileThatIsNoDataFileAnswersWithTheOpensMessages)
{
    QByteArray noise;
    for (int i = 0; i < 4096; ++i) {
        noise.append(static_cast<char>((i * 73 + 11) & 0xff));
    }
    const QByteArray whole = ToBytes(ThreePositions());
    const std::vector<tNotADataFile> cases = {
        {"text", QByteArrayLiteral("This is a text file,\nnot a data file.\n")},
        {"empty", QByteArray()},
        {"noise", noise},
        {"cut in its first record", whole.left(40)},
    };
    const QString folder = MakeTempDir(QStringLiteral("given"));
    for (const tNotADataFile& file : cases) {
        SCOPED_TRACE(file.name);
        const QString path = QDir(folder).filePath(QStringLiteral("given.rvx"));
        WriteFile(path, file.content);
        const QString working = QDir(folder).filePath(QStringLiteral("working"));
        ASSERT_TRUE(QDir().mkpath(working));

        const velmor::test::tGivenFileOpen found = OpenGivenDataFile(path, working);

        EXPECT_FALSE(found.Opened());
        // The program's own message, not the helper's stand-in for none.
        EXPECT_FALSE(found.error.isEmpty());
        EXPECT_FALSE(found.error.contains(QStringLiteral("did not open (answer")))
            << found.error.toStdString();
        ASSERT_TRUE(QDir(working).removeRecursively());
    }
}

TEST(GivenDataFile, ADataFileOpensWithItsCounts)
{
    const QString folder = MakeTempDir(QStringLiteral("given"));
    const QString path = QDir(folder).filePath(QStringLiteral("three.rvx"));
    WriteFile(path, ToBytes(ThreePositions()));

    const velmor::test::tGivenFileOpen found = OpenGivenDataFile(path, folder);

    EXPECT_TRUE(found.Opened());
    EXPECT_TRUE(found.error.isEmpty()) << found.error.toStdString();
    EXPECT_EQ(found.positions, 3);
    EXPECT_GT(found.records, 3);
}

}  // namespace
