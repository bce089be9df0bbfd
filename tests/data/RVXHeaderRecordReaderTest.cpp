/*
 * Runs the header reader over small made-up files and checks what it keeps and how far it reads.
 * ReadAll has to run first, as the getters report what it found. It takes the first live
 * dictionary header (type 51) and the file header (type 255), passes over other records, and stops
 * as soon as it has what the two flags ask for, or when the file header says that there is no
 * dictionary.
 */
#include "data/rvx/RVXDictHeaderRecord.h"
#include "data/rvx/RVXFileHeaderRecord.h"
#include "data/rvx/RVXHeaderRecordReader.h"
#include "data/rvx/RVXMemoryFile.h"
#include "data/rvx/RVXStatus.h"
#include "data/support/RvxBytes.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using velmor::test::Bytes;
using velmor::test::RvxBody;
using velmor::test::RvxBytes;
using velmor::test::Zeros;

// The word at offset 2 carries the file kind and the no-dictionary bit; with 0 neither rules out a
// dictionary.
Bytes FileHeader(std::uint16_t bits = 0)
{
    return RvxBody(168).U16(2, bits).Chars(4, "header").Get();
}

Bytes Dictionary(const char* name)
{
    return RvxBody(78).I16(0, 5).Chars(2, name).Get();
}

TEST(RVXHeaderRecordReader, KeepsTheLeadingHeaders)
{
    // The kind sits in bits 6 to 9, so this is 0x0280 and leaves bit 10 (0x0400) clear, which has
    // a case of its own.
    constexpr std::uint16_t kKind10 = 10 << 6;
    struct Case
    {
        const char* name;
        Bytes file;
        bool wants51;
        bool wants255;
        std::int32_t status;
        const char* dictionaryName;  // null: none kept
        bool fileHeader;
        bool noDictionary;
        // Deleted and skipped records count too. The first case has four records but gives 3,
        // since the reader stops at the first dictionary header and never reaches the second.
        std::int32_t recordsRead;  // headers read when the reader stopped
    };
    // Reaching the end without a dictionary is no error and leaves HasNoDictionary false; only the
    // file header can set it, and only if the dictionary was wanted. A file header met on the way
    // is kept even when just the dictionary was asked for.
    const Case cases[] = {
        {"both wanted, both found",
         RvxBytes()
             .Record(255, FileHeader())
             .Record(16, Zeros(10))
             .Record(51, Dictionary("first"))
             .Record(51, Dictionary("second"))
             .Get(),
         true, true, 0, "first", true, false, 3},
        {"only the file header wanted",
         RvxBytes().Record(255, FileHeader()).Record(51, Dictionary("d")).Get(), false, true, 0,
         nullptr, true, false, 1},
        {"file kind 10 means no dictionary",
         RvxBytes().Record(255, FileHeader(kKind10)).Record(51, Dictionary("d")).Get(), true, false,
         0, nullptr, true, true, 1},
        {"bit 10 means no dictionary",
         RvxBytes().Record(255, FileHeader(0x0400)).Record(51, Dictionary("d")).Get(), true, false,
         0, nullptr, true, true, 1},
        {"kind 10 counts only when the dictionary is wanted",
         RvxBytes().Record(255, FileHeader(kKind10)).Get(), false, true, 0, nullptr, true, false,
         1},
        {"deleted dictionary headers are skipped",
         RvxBytes()
             .Record(255, FileHeader())
             .Deleted(51, Dictionary("gone"))
             .Record(51, Dictionary("kept"))
             .Get(),
         true, true, 0, "kept", true, false, 3},
        {"other records are skipped unread, broken ones too",
         RvxBytes()
             .Record(255, FileHeader())
             .Record(16, Zeros(3))
             .Record(1000, Zeros(300))
             .Record(51, Dictionary("late"))
             .Get(),
         true, true, 0, "late", true, false, 4},
        {"first record not a header",
         RvxBytes().Record(52, Zeros(94)).Record(255, FileHeader()).Get(), true, true,
         rvx::kStatusBadFirstRecord, nullptr, false, false, 1},
        {"dictionary first", RvxBytes().Record(51, Dictionary("d")).Record(255, FileHeader()).Get(),
         true, true, 0, "d", true, false, 2},
        {"no dictionary in the file", RvxBytes().Record(255, FileHeader()).Get(), true, true, 0,
         nullptr, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tRVXMemoryFile file(c.file);
        tRVXHeaderRecordReader reader(file, c.wants51, c.wants255);
        EXPECT_EQ(reader.ReadAll(), c.status);
        EXPECT_EQ(reader.GetRecordCount(), c.recordsRead);
        EXPECT_EQ(reader.HasNoDictionary(), c.noDictionary);
        const auto* dictionary =
            dynamic_cast<const tRVXDictHeaderRecord*>(reader.GetDictionaryHeader());
        if (c.dictionaryName == nullptr) {
            // This tests the base pointer, because the cast result would also be null for a record
            // of the wrong type.
            EXPECT_EQ(reader.GetDictionaryHeader(), nullptr);
        } else {
            // The assertion ends the test here, before a null pointer could be used below.
            ASSERT_NE(dictionary, nullptr);
            EXPECT_EQ(dictionary->GetName(), c.dictionaryName);
        }
        const auto* header = dynamic_cast<const tRVXFileHeaderRecord*>(reader.GetFileHeader());
        EXPECT_EQ(header != nullptr, c.fileHeader);
        if (header != nullptr) {
            EXPECT_EQ(header->GetText(), "header");
        }
    }
}

}  // namespace
