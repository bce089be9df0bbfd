/*
 * Exercises CFileCE's buffered reading: finding the line end, reading whole lines or pieces of
 * them, and seeking. Each test saves exact bytes to a temporary file and opens it with a chosen
 * buffer size, often a tiny one so that line ends and seeks cross block edges. DetectLineEnd is
 * called before lines are read, because the line end it finds decides how they are split.
 */
#include "readers/FileCE.h"
#include "support/TestEnv.h"

#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The counter gives each file its own name within the process. The size is passed along, so the
// bytes need no terminator.
QString Save(const std::string& bytes)
{
    static int s_count = 0;
    QString path = velmor::test::MakeTempDir() + QStringLiteral("/f%1.txt").arg(++s_count);
    velmor::test::WriteFile(path, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return path;
}

std::vector<std::string> Lines(const std::string& bytes, std::size_t bufferSize)
{
    CFileCE file(bufferSize);
    EXPECT_TRUE(OpenFileNoThrow(file, Save(bytes)));
    (void)file.DetectLineEnd();
    std::vector<std::string> lines;
    std::string line;
    // The cap of 100 lines keeps a reader that never reports the end from hanging the test.
    while (file.ReadLine(line) && lines.size() < 100) {
        lines.push_back(line);
    }
    return lines;
}

TEST(FileCE, ReadsLinesAlikeWithEveryBufferSize)
{
    using L = std::vector<std::string>;
    struct Case
    {
        const char* name;
        std::string bytes;
        L lines;
    };
    // A line end closes a line and does not open another, so "\r\n" alone gives one empty line.
    // The first line end decides for the whole file: after an LF, the CR of a later CR LF stays in
    // the text, as in "b\r".
    const Case cases[] = {
        {"CR LF", "a\r\nbb\r\nccc", {"a", "bb", "ccc"}},
        {"CR LF, empty lines", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"CR LF alone", "\r\n", {""}},
        {"a lone LF in a CR-LF file ends a line", "a\r\nb\nc\r\n", {"a", "b", "c"}},
        {"a lone CR in a CR-LF file skips the next character", "a\r\nbX\rYc\r\n", {"a", "bX", "c"}},
        {"a last CR at the end", "a\r\nabc\r", {"a", "abc"}},
        {"LF", "a\nb\n\nc", {"a", "b", "", "c"}},
        {"CR", "a\rb\r", {"a", "b"}},
        {"CR LF inside an LF file", "a\nb\r\nc\n", {"a", "b\r", "c"}},
        {"no line end", "abc", {"abc"}},
        {"empty", "", {}},
    };
    // With size 1 a CR and its LF never share a block, while 10240 holds each file whole.
    for (const std::size_t size : {1u, 2u, 3u, 10240u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", buffer " + std::to_string(size));
            EXPECT_EQ(Lines(c.bytes, size), c.lines);
        }
    }
}

TEST(FileCE, DetectsTheLineEnd)
{
    struct Case
    {
        std::string bytes;
        std::string lineEnd;
    };
    // Detection looks at the first 256 bytes: an LF after 256 characters is not found, and a CR at
    // index 255 is found without its LF.
    const Case cases[] = {
        {"0\r\nSECTION", "\r\n"},
        {"0\nSECTION", "\n"},
        {"0\rSECTION", "\r"},
        {std::string(256, 'x') + "\n", ""},
        {std::string(255, 'x') + "\r\n", "\r"},  // the LF lies past the 256 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineEnd.size());
        CFileCE file(10240);
        ASSERT_TRUE(OpenFileNoThrow(file, Save(c.bytes)));
        EXPECT_EQ(file.DetectLineEnd(), c.lineEnd);
        // Detection must leave the position at the start, or the first line would be lost to the
        // reads that follow.
        EXPECT_EQ(file.GetPosition(), 0);
    }
}

TEST(FileCE, BufferFormGivesLongLinesInPieces)
{
    for (const std::size_t size : {1u, 3u, 10240u}) {
        SCOPED_TRACE(size);
        CFileCE file(size);
        ASSERT_TRUE(OpenFileNoThrow(file, Save("abcdefg\nhi\n")));
        (void)file.DetectLineEnd();
        // Room for three characters and the terminator, so "abcdefg" comes as "abc", "def", "g".
        // The line end after "g" is consumed without giving an empty piece.
        char line[4];
        std::vector<std::string> pieces;
        while (file.ReadLine(line, sizeof line)) {
            pieces.emplace_back(line);
        }
        EXPECT_EQ(pieces, (std::vector<std::string>{"abc", "def", "g", "hi"}));
        EXPECT_FALSE(file.ReadLine(line, 1));
    }
}

TEST(FileCE, WholeLinesHaveALimit)
{
    CFileCE file(16);
    ASSERT_TRUE(OpenFileNoThrow(file, Save(std::string(100, 'x') + "\nshort\n")));
    (void)file.DetectLineEnd();
    std::string line;
    // A line over the limit fails the read; LineTooLong tells this apart from the end of the file.
    EXPECT_FALSE(file.ReadLine(line, 50));
    EXPECT_TRUE(file.LineTooLong());
}

TEST(FileCE, SeeksInsideAndOutsideTheBuffer)
{
    CFileCE file(8);
    ASSERT_TRUE(OpenFileNoThrow(file, Save("0123456789abcdef")));
    EXPECT_EQ(file.GetLength(), 16);
    char bytes[4] = {};
    ASSERT_EQ(file.Read(bytes, 3), 3u);
    EXPECT_EQ(file.GetPosition(), 3);
    // The position is the caller's, not that of the block read ahead: 3 - 2 = 1, although 8 bytes
    // may already be buffered.
    EXPECT_EQ(file.Seek(-2, plat::SeekFrom::Current), 1);  // inside the block
    ASSERT_EQ(file.Read(bytes, 2), 2u);
    EXPECT_EQ(std::string(bytes, 2), "12");
    EXPECT_EQ(file.Seek(7, plat::SeekFrom::Current), 10);  // past the block
    ASSERT_EQ(file.Read(bytes, 4), 4u);
    EXPECT_EQ(std::string(bytes, 4), "abcd");
    EXPECT_EQ(file.Seek(-1, plat::SeekFrom::End), 15);
    // Only one byte remains at 15, so the read returns a short count.
    EXPECT_EQ(file.Read(bytes, 4), 1u);
    EXPECT_EQ(bytes[0], 'f');
    EXPECT_EQ(file.Seek(-20, plat::SeekFrom::Begin), -1);

    // A file that failed to open reads as empty: Read gives 0 and ReadByte gives -1.
    CFileCE closed(8);
    EXPECT_FALSE(OpenFileNoThrow(closed, QString()));
    EXPECT_FALSE(OpenFileNoThrow(closed, QStringLiteral("/nonexistent/file")));
    EXPECT_EQ(closed.Read(bytes, 1), 0u);
    EXPECT_EQ(closed.ReadByte(), -1);
}

}  // namespace
