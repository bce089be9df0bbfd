/*
 * Checks CMapFile through files written to temporary directories: what it agrees to open, how
 * reads, seeks and in-place pointers share one position, and what happens when the file shrinks
 * while open. The last case needs a second process, so one test starts another by name and hands
 * it the path in an environment variable. The parent then continues on the mapping it opened
 * before the cut.
 */
#include "readers/MapFile.h"
#include "support/TestEnv.h"

#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

QString Save(const std::string& bytes)
{
    // The counter gives each saved file its own name within the process.
    static int s_count = 0;
    QString path = velmor::test::MakeTempDir() + QStringLiteral("/m%1.bin").arg(++s_count);
    velmor::test::WriteFile(path, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return path;
}

TEST(MapFile, OpensOnlyFilesWithBytes)
{
    CMapFile file;
    EXPECT_FALSE(file.Open(QString()));
    EXPECT_FALSE(file.Open(QStringLiteral("/nonexistent/file")));
    EXPECT_FALSE(file.Open(Save("")));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Open(velmor::test::MakeTempDir()));
    ASSERT_TRUE(file.Open(Save("x")));
    file.Close();
    // A second Close must be harmless.
    file.Close();
    EXPECT_FALSE(file.IsOpen());
}

TEST(MapFile, ReadsAndSeeksWithinTheFile)
{
    CMapFile file;
    ASSERT_TRUE(file.Open(Save("0123456789")));
    EXPECT_EQ(file.GetLength(), 10);
    char bytes[16] = {};
    EXPECT_EQ(file.Read(bytes, 4), 4u);
    EXPECT_EQ(std::string(bytes, 4), "0123");
    // From 4, one step back gives 3, so 10 - 3 = 7 bytes remain. The in-place request for 100 is
    // cut to those 7 and, unlike Read, leaves the position alone.
    EXPECT_TRUE(file.Seek(-1, plat::SeekFrom::Current));
    EXPECT_EQ(file.GetPosition(), 3);
    std::size_t available = 0;
    const unsigned char* at = file.GetBufferPointer(100, available);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(available, 7u);
    EXPECT_EQ(at[0], '3');
    EXPECT_EQ(file.GetPosition(), 3);

    struct Case
    {
        const char* name;
        std::int64_t offset;
        plat::SeekFrom from;
        int error;
    };
    // Each seek starts from position 3: -4 would land on -1, and 1 from the end on 11. Offset 10,
    // the end itself, is allowed, as the seek after the loop shows.
    const Case bad[] = {
        {"before the start", -1, plat::SeekFrom::Begin, CMapFile::kErrorNegativeSeek},
        {"before the start from here", -4, plat::SeekFrom::Current, CMapFile::kErrorNegativeSeek},
        {"past the end", 11, plat::SeekFrom::Begin, CMapFile::kErrorHandleEof},
        {"past the end from the end", 1, plat::SeekFrom::End, CMapFile::kErrorHandleEof},
        {"an unknown origin", 0, static_cast<plat::SeekFrom>(7), CMapFile::kErrorInvalidParameter},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(file.Seek(c.offset, c.from));
        EXPECT_EQ(file.LastError(), c.error);
        // A refused seek leaves the position unchanged, so the cases don't affect one another.
        EXPECT_EQ(file.GetPosition(), 3);
    }
    EXPECT_TRUE(file.Seek(0, plat::SeekFrom::End));
    EXPECT_EQ(file.Read(bytes, 4), 0u);
    EXPECT_TRUE(file.Seek(-2, plat::SeekFrom::End));
    EXPECT_EQ(file.Read(bytes, 16), 2u);
    EXPECT_EQ(std::string(bytes, 2), "89");
}

// The child side: another program cuts the mapped file short.
TEST(MapFile, ChildCutsTheFile)
{
    // In an ordinary run there is no path to cut, so the test skips itself.
    if (!velmor::test::IsChildProcess()) {
        GTEST_SKIP() << "runs only as the child of SurvivesAFileCutWhileMapped";
    }
    const QByteArray path = qgetenv("VELMOR_TEST_FILE");
    ASSERT_EQ(::truncate(path.constData(), 8192), 0);
}

TEST(MapFile, SurvivesAFileCutWhileMapped)
{
    std::string bytes(1 << 20, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // 4096 % 26 is 14, so the second 4096 bytes start with 'o', not 'a', and a read from the
        // wrong block would show.
        bytes[i] = static_cast<char>('a' + i % 26);
    }
    const QString path = Save(bytes);
    CMapFile file;
    ASSERT_TRUE(file.Open(path));
    std::vector<char> read(bytes.size());
    ASSERT_EQ(file.Read(read.data(), 4096), 4096u);

    QProcessEnvironment env;
    env.insert(QStringLiteral("VELMOR_TEST_FILE"), path);
    // Everything below depends on the cut, hence ASSERT.
    ASSERT_EQ(velmor::test::RunChildTest(QStringLiteral("MapFile.ChildCutsTheFile"), env), 0);

    // The rest of the file is gone: the read comes back short, not as a crash.
    EXPECT_EQ(file.Read(read.data() + 4096, read.size() - 4096), 4096u);
    EXPECT_TRUE(file.IsTruncated());
    EXPECT_EQ(file.LastError(), EIO);
    EXPECT_EQ(std::string(read.data(), 8192), bytes.substr(0, 8192));
    EXPECT_EQ(file.Read(read.data(), 10), 0u);
    // Bytes past the cut read in place are zeros.
    ASSERT_TRUE(file.Seek(100000, plat::SeekFrom::Begin));
    std::size_t available = 0;
    const unsigned char* at = file.GetBufferPointer(16, available);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at[0], 0);
    file.Close();

    // A fresh open sees the file as it is now.
    ASSERT_TRUE(file.Open(path));
    // Reopening the same object must also clear the truncated state.
    EXPECT_EQ(file.GetLength(), 8192);
    EXPECT_FALSE(file.IsTruncated());
}

}  // namespace
