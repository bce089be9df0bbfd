/*
 * Checks the records that carry text, types 249, 250 and 253, by reading hand-built bodies from
 * memory files, comparing the fields and writing the records back. Expected layouts are stated
 * byte by byte with RvxBody. A body may have at most 256 bytes including its closing NUL, and this
 * sets the longest text of each type. The last two tests pass whole files through a writer and a
 * reader that collects clones.
 */
#include "data/rvx/RVXAttributeNumberRecord.h"
#include "data/rvx/RVXAttributeTextRecord.h"
#include "data/rvx/RVXMemoryFile.h"
#include "data/rvx/RVXNoteRecord.h"
#include "data/rvx/RVXRecordReader.h"
#include "data/rvx/RVXRecordWriter.h"
#include "data/rvx/RVXStatus.h"
#include "data/rvx/RVXTimedTextRecord.h"
#include "data/rvx/RVXValueTextRecord.h"
#include "support/RvxBytes.h"
#include "support/RvxRecordIo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using velmor::test::Bytes;
using velmor::test::RvxBody;
using velmor::test::RvxBytes;
using velmor::test::Written;
using velmor::test::WrittenBody;

// Keeps a clone of every record that a file yields.
class tCollectingReader : public tRVXRecordReader
{
public:
    using tRVXRecordReader::tRVXRecordReader;

    // Clones in file order. Tests index into it and downcast by position, so the order of writing
    // decides which cast is right.
    std::vector<std::unique_ptr<tRVXRecord>> m_records;

protected:
    int ProcessRecord(tRVXRecord& record, bool /*flag*/) override
    {
        m_records.push_back(record.Clone());
        return kGoOn;
    }
};

// The length is passed apart from the text so that a test can state one that disagrees with the
// characters that follow. The fixed part takes 10 bytes: code at 0, float time at 4, length at 8.
RvxBody AttributeTextBody(std::string_view code,
                          float time,
                          std::uint16_t length,
                          std::string_view text)
{
    RvxBody body;
    return body.Chars(0, code).F32(4, time).U16(8, length).Append(text).AppendU8(0);
}

TEST(RVXTextRecords, AttributeTextReadsAndWritesItsBody)
{
    const Bytes body = AttributeTextBody("ELEV", 12.5f, 5, "hello").Get();
    ASSERT_EQ(body.size(), 16u);

    tRVXAttributeTextRecord record;
    tRVXMemoryFile file(body);
    ASSERT_EQ(record.ReadBody(file, 16), 0);
    EXPECT_EQ(file.GetPosition(), 15);  // the NUL is left for the reader to skip
    EXPECT_EQ(record.GetCode(), "ELEV");
    EXPECT_EQ(record.GetTimeOffset(), 12.5f);
    EXPECT_EQ(record.GetText(), "hello");
    EXPECT_TRUE(record.IsValid());
    EXPECT_EQ(record.GetBodySize(), 16);

    // Starting from -1 shows that the 0 checked below was really set by the write.
    std::int32_t status = -1;
    EXPECT_EQ(Written(record, status), body);
    EXPECT_EQ(status, 0);
    const std::unique_ptr<tRVXRecord> copy = record.Clone();
    EXPECT_EQ(WrittenBody(*copy), body);
}

TEST(RVXTextRecords, AttributeTextWithAnInnerNulIsInvalidAndWritesTheShorterLength)
{
    // The explicit count of 5 keeps the characters behind the NUL; built from the literal alone,
    // the string would end at "he".
    const Bytes body = AttributeTextBody("ELEV", 1.0f, 5, std::string("he\0lo", 5)).Get();
    tRVXAttributeTextRecord record;
    tRVXMemoryFile file(body);
    ASSERT_EQ(record.ReadBody(file, static_cast<std::int32_t>(body.size())), 0);
    EXPECT_EQ(record.GetStoredLength(), 5);
    EXPECT_EQ(record.GetText(), "he");
    EXPECT_FALSE(record.IsValid());

    // Writing takes the length from the text, so the stored 5 becomes 2, and the record itself is
    // updated: it is valid afterwards.
    EXPECT_EQ(WrittenBody(record), AttributeTextBody("ELEV", 1.0f, 2, "he").Get());
    EXPECT_TRUE(record.IsValid());
}

TEST(RVXTextRecords, AttributeTextRules)
{
    tRVXAttributeTextRecord record;
    ASSERT_TRUE(record.Set("DEPTHS", 2.0, "4.5"));
    EXPECT_EQ(record.GetCode(), "DEPT");
    EXPECT_TRUE(record.IsValid());

    ASSERT_TRUE(record.Set("DP", 2.0, "4.5"));
    EXPECT_EQ(record.GetCode(), "DP");
    EXPECT_FALSE(record.IsValid());  // a code of fewer than four characters
}

TEST(RVXTextRecords, DamagedTextBodiesEndWithAStatus)
{
    struct Case
    {
        const char* name;
        std::uint16_t type;
        Bytes file;
        // The body length told to ReadBody. It is independent of the file's size, so a body can
        // claim more bytes than the file holds.
        std::int32_t length;
    };
    // In the first row 10 + 3 + 1 = 14 bytes are there, but the text claims 40. In the third, 10 +
    // 9 + 1 = 20 agrees with the claimed text, so only the end of the file can stop the read; 8 +
    // 30 + 1 = 39 does the same for type 253.
    const Case cases[] = {
        {"249 length beyond the body", 249, AttributeTextBody("ELEV", 0, 40, "abc").Get(), 14},
        {"249 body shorter than its fixed part", 249, Bytes(9, 'A'), 9},
        {"249 file ends inside the text", 249, AttributeTextBody("ELEV", 0, 9, "abc").Get(), 20},
        {"249 file ends inside the fixed part", 249, Bytes(6, 'A'), 20},
        {"253 length beyond the body", 253, RvxBody(8).U16(4, 300).Append("abc").Get(), 12},
        {"253 body shorter than its fixed part", 253, Bytes(7, 1), 7},
        {"253 file ends inside the text", 253, RvxBody(8).U16(4, 30).Append("abc").Get(), 39},
        {"250 file ends inside the text", 250, Bytes{'a', 'b'}, 10},
        {"250 negative length", 250, Bytes{'a', 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<tRVXRecord> record;
        if (c.type == 249) {
            record = std::make_unique<tRVXAttributeTextRecord>();
        } else if (c.type == 253) {
            record = std::make_unique<tRVXTimedTextRecord>();
        } else {
            record = std::make_unique<tRVXNoteRecord>();
        }
        tRVXMemoryFile file(c.file);
        EXPECT_EQ(record->ReadBody(file, c.length), rvx::kStatusFileDisorder);
        // Nothing past the body was taken.
        EXPECT_LE(file.GetPosition(), std::max<std::int64_t>(c.length, 0));
    }
}

TEST(RVXTextRecords, NoteReadsItsNulAsPartOfTheText)
{
    // A note has no length field: its body is just the text and the NUL, so the body length alone
    // says where it ends. The read therefore consumes all 5 bytes, where the other two types stop
    // before the NUL.
    tRVXNoteRecord record;
    tRVXMemoryFile file(Bytes{'n', 'o', 't', 'e', 0});
    ASSERT_EQ(record.ReadBody(file, 5), 0);
    EXPECT_EQ(file.GetPosition(), 5);
    EXPECT_EQ(record.GetText(), "note");
    EXPECT_EQ(record.GetBodySize(), 5);

    tRVXNoteRecord empty;
    EXPECT_EQ(WrittenBody(empty), Bytes{0});
    EXPECT_EQ(empty.GetBodySize(), 1);
}

TEST(RVXTextRecords, TimedTextReadsAndWritesItsBody)
{
    // The fixed part has 8 bytes: float time at 0, text length at 4, signed value at 6. With 3
    // characters and the NUL the body has 12 bytes, and the read stops at 11.
    const Bytes body = RvxBody(8).F32(0, 3.5f).U16(4, 3).I16(6, -2).Append("abc").AppendU8(0).Get();
    tRVXTimedTextRecord record;
    tRVXMemoryFile file(body);
    ASSERT_EQ(record.ReadBody(file, 12), 0);
    EXPECT_EQ(file.GetPosition(), 11);
    EXPECT_EQ(record.GetTimeOffset(), 3.5f);
    EXPECT_EQ(record.GetValue(), -2);
    EXPECT_EQ(record.GetText(), "abc");
    EXPECT_TRUE(record.IsValid());

    tRVXTimedTextRecord made;
    ASSERT_TRUE(made.Set(3.5, -2, "abc"));
    EXPECT_EQ(WrittenBody(made), body);
}

TEST(RVXTextRecords, NumberAndShortTextRecordsLayOutTheirFields)
{
    // The body holds a byte 8 at offset 8 that is not among the constructor's arguments, so the
    // record supplies it itself. The code is cut to four characters here too.
    const tRVXAttributeNumberRecord number("DEPTHS", 7.25, 3, -12.5);
    EXPECT_EQ(Bytes(number.GetBody().begin(), number.GetBody().end()),
              RvxBody(18).Chars(0, "DEPT").F32(4, 7.25f).U8(8, 8).U8(9, 3).F64(10, -12.5).Get());
    EXPECT_TRUE(number.IsValid());

    tRVXValueTextRecord value;
    value.SetValueText(std::string(30, 'q'));
    EXPECT_EQ(value.GetValueText(), std::string(20, 'q'));
    EXPECT_TRUE(value.IsValid());
}

// Texts that a reader cannot take back are refused when the record is built,
// and a record holding one (read from a body that lacks its NUL) is not
// written; the longest accepted texts go through a write and a read.
TEST(RVXTextRecords, TextsTooLongToReadBackAreRefused)
{
    tRVXAttributeTextRecord attribute;
    ASSERT_TRUE(attribute.Set("NAME", 1.0, "short"));
    // 10 + 246 + 1 = 257 bytes is one over the limit of 256, so 245 is the longest text. A refused
    // Set leaves the earlier text in place.
    EXPECT_FALSE(attribute.Set("NAME", 1.0, std::string(246, 'a')));
    EXPECT_EQ(attribute.GetText(), "short");  // unchanged
    ASSERT_TRUE(attribute.Set("NAME", 1.0, std::string(245, 'a')));
    EXPECT_EQ(attribute.GetBodySize(), 256);

    tRVXNoteRecord note;
    // The note has no fixed part, so 255 characters and the NUL fill the 256 bytes.
    EXPECT_FALSE(note.SetText(std::string(256, 'n')));
    ASSERT_TRUE(note.SetText(std::string(255, 'n')));
    EXPECT_EQ(note.GetBodySize(), 256);

    tRVXTimedTextRecord timed;
    // With 8 fixed bytes the longest text is 247: 8 + 247 + 1 = 256.
    EXPECT_FALSE(timed.Set(0.0, 1, std::string(248, 't')));
    ASSERT_TRUE(timed.Set(0.0, 1, std::string(247, 't')));
    EXPECT_EQ(timed.GetBodySize(), 256);

    // The longest texts survive a file.
    tRVXMemoryFile file;
    {
        tRVXRecordWriter writer(file);
        tRVXNoteRecord first;
        ASSERT_TRUE(first.SetText("first"));
        ASSERT_EQ(writer.WriteRecord(&first, false), 0);
        ASSERT_EQ(writer.WriteRecord(&attribute, false), 0);
        ASSERT_EQ(writer.WriteRecord(&note, false), 0);
        ASSERT_EQ(writer.WriteRecord(&timed, false), 0);
    }
    tRVXMemoryFile copy(file.GetBytes());
    tCollectingReader reader(copy);
    ASSERT_EQ(reader.ReadAll(), 0);
    ASSERT_EQ(reader.m_records.size(), 4u);
    EXPECT_EQ(static_cast<tRVXAttributeTextRecord&>(*reader.m_records[1]).GetText(),
              std::string(245, 'a'));
    EXPECT_EQ(static_cast<tRVXNoteRecord&>(*reader.m_records[2]).GetText(), std::string(255, 'n'));
    EXPECT_EQ(static_cast<tRVXTimedTextRecord&>(*reader.m_records[3]).GetText(),
              std::string(247, 't'));

    // A 256-byte note body without its NUL reads as a 256-character text,
    // which would make a 257-byte body: the write refuses it.
    tRVXNoteRecord full;
    tRVXMemoryFile fullBody(Bytes(256, 'x'));
    ASSERT_EQ(full.ReadBody(fullBody, 256), 0);
    std::int32_t status = 0;
    static_cast<void>(Written(full, status));
    EXPECT_EQ(status, rvx::kStatusBodyWrite);

    tRVXAttributeTextRecord fullAttribute;
    // Dropping the closing NUL leaves 10 + 246 = 256 bytes, which read without error. Written with
    // its NUL, the same text would need 257.
    const Bytes noNul = AttributeTextBody("NAME", 0, 246, std::string(246, 'y')).Get();
    tRVXMemoryFile attributeBody(Bytes(noNul.begin(), noNul.end() - 1));
    ASSERT_EQ(fullAttribute.ReadBody(attributeBody, 256), 0);
    static_cast<void>(Written(fullAttribute, status));
    EXPECT_EQ(status, rvx::kStatusBodyWrite);
}

TEST(RVXTextRecords, FileWithTextRecordsReadsBackThroughTheReader)
{
    const Bytes bytes = RvxBytes()
                            .Record(250, RvxBody().Append("head").AppendU8(0))
                            .Record(249, AttributeTextBody("ELEV", 1.0f, 3, "7.5"))
                            .Record(253, RvxBody(8).U16(4, 2).Append("hi").AppendU8(0))
                            .Get();
    tRVXMemoryFile file(bytes);
    tCollectingReader reader(file);
    ASSERT_EQ(reader.ReadAll(), 0);
    ASSERT_EQ(reader.m_records.size(), 3u);

    tRVXMemoryFile out;
    tRVXRecordWriter writer(out);
    // Writing the clones in the order they were read must reproduce the input file byte for byte,
    // framing included.
    for (const auto& record : reader.m_records) {
        ASSERT_EQ(writer.WriteRecord(record.get(), false), 0);
    }
    EXPECT_EQ(out.GetBytes(), bytes);
}

}  // namespace
