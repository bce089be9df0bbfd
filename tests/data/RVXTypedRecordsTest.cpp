/*
 * Checks records made of fixed fields by comparing their bodies with bodies laid out by hand, and
 * the satellite lists and height texts by tables of cases. Records that keep their body in memory
 * are compared through BodyOf; the lists vary in length and go through ReadBody and WrittenBody.
 * Bodies are compared whole, so a stray write outside the expected fields fails too.
 */
#include "data/rvx/RVXFeatureCodeRecord.h"
#include "data/rvx/RVXFeatureStartRecord.h"
#include "data/rvx/RVXHeightOffsetRecord.h"
#include "data/rvx/RVXMemoryFile.h"
#include "data/rvx/RVXOffsetRecord.h"
#include "data/rvx/RVXPositionRecord.h"
#include "data/rvx/RVXQualityRecord.h"
#include "data/rvx/RVXSatelliteListRecord.h"
#include "data/rvx/RVXSatelliteModeListRecord.h"
#include "data/rvx/RVXStatisticsRecord.h"
#include "data/rvx/RVXStatus.h"
#include "support/RvxBytes.h"
#include "support/RvxRecordIo.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <string>

namespace {

using velmor::test::Bytes;
using velmor::test::RvxBody;
using velmor::test::WrittenBody;

template <typename TRecord>
Bytes BodyOf(const TRecord& record)
{
    return {record.GetBody().begin(), record.GetBody().end()};
}

TEST(RVXTypedRecords, FeatureRecordsLayOutTheirFields)
{
    tRVXFeatureStartRecord start;
    EXPECT_FALSE(start.IsValid());  // no kind yet
    start.SetKind(2);
    start.SetTimeOffset(1.5);
    start.SetFlag(1);
    // The 2-byte 4 at offset 0 comes from the record, not from a setter called here. The time is
    // narrowed to a float at offset 4.
    EXPECT_EQ(BodyOf(start), RvxBody(12).U16(0, 4).U8(2, 2).F32(4, 1.5f).U8(9, 1).Get());
    EXPECT_TRUE(start.IsValid());

    const tRVXFeatureCodeRecord shortCode("RD", 2.25);
    EXPECT_EQ(BodyOf(shortCode), RvxBody(10).Chars(0, "RD").F32(4, 2.25f).Get());
    EXPECT_EQ(shortCode.GetCode(), "RD");
    EXPECT_FALSE(shortCode.IsValid());
    EXPECT_EQ(tRVXFeatureCodeRecord("ROADS", 0).GetCode(), "ROAD");

    // A left offset: bearing 3pi/2 and kind 2.
    tRVXOffsetRecord offset;
    offset.SetBearing(4.71238898038469f);
    offset.SetKind(tRVXOffsetRecord::kKindLeftRight);
    EXPECT_TRUE(offset.IsLeftOffset());
    EXPECT_EQ(BodyOf(offset), RvxBody(46).F32(8, 4.71238898038469f).I16(32, 2).Get());
    // The kind stays the same and only the bearing changes, so the side is taken from the bearing.
    offset.SetBearing(static_cast<float>(std::numbers::pi / 2));
    EXPECT_FALSE(offset.IsLeftOffset());
}

TEST(RVXTypedRecords, PositionRecordLaysOutItsFields)
{
    const tRVXPositionRecord position(0.25f, -0.5f, 12.0f, 30.5, 0x08);
    EXPECT_EQ(
        BodyOf(position),
        RvxBody(18).F32(0, 0.25f).F32(4, -0.5f).F32(8, 12.0f).F32(12, 30.5f).U16(16, 0x08).Get());
    EXPECT_EQ(position.GetFlags(), tRVXPositionRecord::kFlagFixedHeight);
    EXPECT_TRUE(position.IsValid());
}

TEST(RVXTypedRecords, QualityRecordMapsUnsetValues)
{
    // Unset is the largest double for callers but the largest float in the body. Plain narrowing
    // would not give that float, and widening it back would not equal the double, so the record
    // has to map the value in both directions.
    const double unset = std::numeric_limits<double>::max();
    const float unsetF = std::numeric_limits<float>::max();

    std::array<double, 9> values{};
    values.fill(unset);
    const tRVXQualityRecord allUnset(4.0, values, {-1, -1, 0});
    RvxBody expected(46);
    expected.F32(0, 4.0f);
    for (std::size_t i = 0; i < 9; ++i) {
        // The nine floats start at offsets 4 to 36 and end at 40, where the three words begin.
        expected.F32(4 + 4 * i, unsetF);
    }
    expected.I16(40, -1).I16(42, -1).I16(44, 0);
    EXPECT_EQ(BodyOf(allUnset), expected.Get());
    EXPECT_TRUE(allUnset.IsValid());
    EXPECT_EQ(allUnset.GetValues(), values);
    EXPECT_EQ(allUnset.GetWords(), (std::array<std::int16_t, 3>{-1, -1, 0}));

    values = {0.5, 1.25, unset, 3.0, -4.0, 5.5, 6.0, 7.0, 8.0};
    const tRVXQualityRecord mixed(1.0, values, {3, 4, 5});
    EXPECT_EQ(mixed.GetValue(2), unset);
    EXPECT_EQ(mixed.GetValue(1), 1.25);
    EXPECT_EQ(mixed.GetWord(2), 5);

    // A value beyond the float range becomes an infinity: the record is then not valid.
    values[0] = 1e300;
    EXPECT_FALSE(tRVXQualityRecord(1.0, values, {0, 0, 0}).IsValid());
}

TEST(RVXTypedRecords, SatelliteListsReadAndWriteTheirBodies)
{
    const Bytes three = RvxBody(6).I16(0, 3).I16(2, 17).I16(4, 32).Get();
    tRVXSatelliteListRecord list;
    {
        tRVXMemoryFile file(three);
        ASSERT_EQ(list.ReadBody(file, 6), 0);
    }
    // No count is stored: 6 body bytes at 2 per number make 3.
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetSatellite(1), 17);
    EXPECT_EQ(list.GetBodySize(), 6);
    EXPECT_TRUE(list.IsValid());
    EXPECT_EQ(WrittenBody(list), three);
    EXPECT_EQ(WrittenBody(*list.Clone()), three);

    // The second byte of a mode list is dropped on reading and written as 0.
    const Bytes moded = RvxBody(8).U8(0, 5).U8(1, 0x77).I16(2, 3).I16(4, 17).I16(6, 32).Get();
    tRVXSatelliteModeListRecord modeList;
    {
        tRVXMemoryFile file(moded);
        ASSERT_EQ(modeList.ReadBody(file, 8), 0);
    }
    EXPECT_EQ(modeList.GetMode(), 5);
    EXPECT_EQ(modeList.GetCount(), 3);
    EXPECT_EQ(modeList.GetBodySize(), 8);
    Bytes expected = moded;
    expected[1] = 0;
    EXPECT_EQ(WrittenBody(modeList), expected);
    EXPECT_EQ(WrittenBody(*modeList.Clone()), expected);

    // Twelve numbers fill the largest bodies.
    const std::array<std::int16_t, 12> twelve{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_TRUE(list.SetSatellites(12, twelve));
    EXPECT_EQ(list.GetBodySize(), 24);
    EXPECT_EQ(list.GetSlots(), twelve);
    ASSERT_TRUE(modeList.SetSatellites(2, 12, twelve));
    EXPECT_EQ(modeList.GetBodySize(), 26);
    // Thirteen exceeds the twelve slots, and the next call asks for three numbers from a span of
    // two. Both are refused and leave the list as it was.
    EXPECT_FALSE(list.SetSatellites(13, twelve));
    EXPECT_FALSE(list.SetSatellites(3, std::span<const std::int16_t>(twelve).first(2)));
    EXPECT_EQ(list.GetCount(), 12);  // unchanged
}

TEST(RVXTypedRecords, SatelliteListRules)
{
    struct Case
    {
        const char* name;
        bool modes;
        Bytes file;
        std::int32_t length;
        std::int32_t status;
        // Compared only when the read succeeded; in rows with an error status it has no effect.
        bool valid;
    };
    // Valid satellite numbers are 1 to 32. The twelve-number row is invalid because only its first
    // and last slots are given such numbers, while an empty list is valid. 26 / 2 = 13 and (28 -
    // 2) / 2 = 13 are one too many; a negative length shares their status, but a file that ends
    // early is a disorder.
    const Case cases[] = {
        {"42 twelve numbers", false, RvxBody(24).I16(0, 1).I16(22, 32).Get(), 24, 0, false},
        {"42 empty", false, {}, 0, 0, true},
        {"42 satellite 0", false, RvxBody(2).I16(0, 0).Get(), 2, 0, false},
        {"42 satellite 33", false, RvxBody(2).I16(0, 33).Get(), 2, 0, false},
        {"42 thirteen numbers", false, Bytes(26, 1), 26, rvx::kStatusListTooLong, true},
        {"42 negative length", false, Bytes(2, 1), -2, rvx::kStatusListTooLong, true},
        {"42 file shorter than the body", false, Bytes(3, 1), 8, rvx::kStatusFileDisorder, true},
        {"45 satellites 1 to 32", true, RvxBody(6).I16(2, 1).I16(4, 32).Get(), 6, 0, true},
        {"45 thirteen numbers", true, Bytes(28, 1), 28, rvx::kStatusListTooLong, true},
        {"45 body of one byte", true, Bytes(1, 1), 1, rvx::kStatusFileDisorder, true},
        {"45 file shorter than the body", true, Bytes(5, 1), 10, rvx::kStatusFileDisorder, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<tRVXRecord> record;
        if (c.modes) {
            record = std::make_unique<tRVXSatelliteModeListRecord>();
        } else {
            record = std::make_unique<tRVXSatelliteListRecord>();
        }
        tRVXMemoryFile file(c.file);
        EXPECT_EQ(record->ReadBody(file, c.length), c.status);
        // The maximum with 0 covers the negative length, for which the read must take nothing.
        EXPECT_LE(file.GetPosition(), std::max(c.length, 0));
        if (c.status == 0) {
            EXPECT_EQ(record->IsValid(), c.valid);
        }
    }
}

TEST(RVXTypedRecords, HeightOffsetTextIsFormattedWithoutTheLocale)
{
    // A decimal-comma locale must change nothing.
    VELMOR_REQUIRE(velmor::test::HasLocale("de_DE.UTF-8"), "The locale de_DE.UTF-8");
    // setlocale returns a pointer to storage that a later call may overwrite, so the name is
    // copied before the locale changes.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");

    struct Case
    {
        double value;
        const char* text;
        double readBack;
    };
    // The text has three decimals, is padded on the left to seven characters and is cut when
    // longer. 1234.5678 rounds to "1234.568" and loses its last character, giving 1234.56;
    // "-12345.250" is cut to "-12345." and reads back as -12345.
    const Case cases[] = {
        {12.5, " 12.500", 12.5}, {1234.5678, "1234.56", 1234.56},  {-1.5, " -1.500", -1.5},
        {0.0, "  0.000", 0.0},   {-12345.25, "-12345.", -12345.0}, {0.0004, "  0.000", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        tRVXHeightOffsetRecord record;
        record.SetHeightValue(c.value);
        EXPECT_EQ(record.GetHeightText(), c.text);
        EXPECT_EQ(record.GetBody()[7], 0);
        EXPECT_DOUBLE_EQ(record.GetHeightValue(), c.readBack);
    }
    // The locale belongs to the whole process, so later tests would otherwise run with decimal
    // commas.
    std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(RVXTypedRecords, HeightOffsetTextReadsLikeTheCLibrary)
{
    struct Case
    {
        const char* text;
        double value;
    };
    // Leading blanks are skipped and the number ends at the first character that does not fit, as
    // with strtod. The results differ from strtod for nan, inf and 1e999, which give 0 here, so
    // none of these texts yields a non-finite value.
    const Case cases[] = {
        {"abc", 0.0}, {"", 0.0},      {" +2.25", 2.25}, {"\t-3.5xyz", -3.5}, {"nan", 0.0},
        {"inf", 0.0}, {"1e999", 0.0}, {"--1", 0.0},     {"7", 7.0},          {"  .5", 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        tRVXHeightOffsetRecord record;
        // The zeroed rest of the body ends the shorter texts. "\t-3.5xyz" has eight characters and
        // fills bytes 0 to 7, leaving no NUL at byte 7, yet parsing stops at the x.
        std::array<std::uint8_t, 12> body{};
        const std::string text = c.text;
        std::copy(text.begin(), text.end(), body.begin());
        record.SetBody(body);
        EXPECT_EQ(record.GetHeightValue(), c.value);
    }
}

TEST(RVXTypedRecords, HeightOffsetCodeAndKindLetter)
{
    tRVXHeightOffsetRecord record;
    record.SetReferenceCode("E");
    EXPECT_EQ(record.GetBody()[8], 'E');
    EXPECT_EQ(record.GetBody()[9], 0);
    EXPECT_EQ(record.GetReferenceCode(), "E");
    record.SetReferenceCode("GHX");
    EXPECT_EQ(record.GetReferenceCode(), "GH");
    record.SetReferenceCode("");
    EXPECT_EQ(record.GetReferenceCode(), "");

    struct Case
    {
        char given;
        char stored;
    };
    // The letters s and v are raised to upper case, the digit 5 is kept, and x and ? fall back to
    // S.
    for (const Case c : {Case{'x', 'S'}, Case{'v', 'V'}, Case{'s', 'S'}, Case{'V', 'V'},
                         Case{'5', '5'}, Case{'?', 'S'}}) {
        SCOPED_TRACE(c.given);
        record.SetKindLetter(c.given);
        EXPECT_EQ(record.GetKindLetter(), c.stored);
    }
}

TEST(RVXTypedRecords, StatisticsRecordLaysOutItsFields)
{
    const tRVXStatisticsRecord statistics(8, 120, -1.0, 3.0, 0.5, 0.75);
    // The fields are packed without padding: the 32-bit number sits at offset 2 and the doubles
    // start at 6, so the size is 2 + 4 + 4 * 8 = 38. A struct with natural alignment would not
    // match.
    EXPECT_EQ(BodyOf(statistics), RvxBody(38)
                                      .I16(0, 8)
                                      .I32(2, 120)
                                      .F64(6, -1.0)
                                      .F64(14, 3.0)
                                      .F64(22, 0.5)
                                      .F64(30, 0.75)
                                      .Get());
    EXPECT_TRUE(statistics.IsValid());
}

}  // namespace
