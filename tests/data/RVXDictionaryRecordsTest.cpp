/*
 * Feeds hand-built byte bodies to four RVX record types and checks the outcome byte for byte or
 * through getters. A body from RvxBody goes into a tRVXMemoryFile, ReadBody takes it in under a
 * given length, and WrittenBody gives back the bytes the record now stands for. Reading and
 * judging are separate steps: ReadBody deals with lengths and older layouts, and IsValid looks at
 * the contents afterwards. The looped cases each build their own record and file, so none sees
 * what an earlier one left.
 */
#include "data/rvx/RVXAttributeDefRecord.h"
#include "data/rvx/RVXDictHeaderRecord.h"
#include "data/rvx/RVXDictItemRecord.h"
#include "data/rvx/RVXFeatureTypeExtraRecord.h"
#include "data/rvx/RVXMemoryFile.h"
#include "data/rvx/RVXStatus.h"
#include "data/support/RvxBytes.h"
#include "data/support/RvxRecordIo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

using velmor::test::Bytes;
using velmor::test::RvxBody;
using velmor::test::WrittenBody;

// The length decides what happens: 36 and 60 are upgraded to 110 bytes, 110 is taken unchanged,
// 112 is cut to 110 and then upgraded, and 35, 111, 113 and -1 are refused. The same flags 0x1A
// therefore stay 0x1A at length 110 but become 0xCA at 112.
TEST(RVXAttributeDefRecord, ReadUpgradesOlderBodies)
{
    // Filled bytes everywhere, so that zeroing shows.
    const auto filled = [](std::size_t size, std::uint8_t flags, std::int8_t kind) {
        RvxBody body(size);
        for (std::size_t i = 0; i < size; ++i) {
            // The filler runs from 0x30 to 0x57, as i % 40 is at most 39, so a kept byte can't be
            // mistaken for a cleared one.
            body.U8(i, static_cast<std::uint8_t>(0x30 + i % 40));
        }
        // The flags at 2 and the signed kind at 3 are set last, since they must replace the
        // filler.
        return body.U8(2, flags).I8(3, kind);
    };
    struct Case
    {
        const char* name;
        Bytes file;
        std::int32_t length;
        std::int32_t status;
        // For a refused length this is the body of a new record, because a failed read must leave
        // the record as it was made.
        Bytes body;  // expected body after the read
    };
    const Bytes made = RvxBody(110).U8(2, 0xCB).Get();
    Bytes text36 = made;  // an old text body: flags 0x0A become 0xCA, bytes 8 on zero
    text36[0] = filled(36, 0x0A, 2).Get()[0];
    text36[1] = filled(36, 0x0A, 2).Get()[1];
    // 0x0A has both 0x02 and 0x08 set, so the upgrade switches on 0x40 and 0x80 as well: 0x0A |
    // 0xC0 is 0xCA.
    text36[2] = 0xCA;
    text36[3] = 2;
    for (std::size_t i = 4; i < 8; ++i) {
        text36[i] = filled(36, 0x0A, 2).Get()[i];
    }
    // A number body of 60 bytes: 0x10 cleared, 0x40 and 0x80 follow 0x02 and
    // 0x08 (both clear here), bytes 36 to 43 zero, the rest as read or made.
    Bytes number60 = filled(60, 0xD1, 1).Get();
    // 0xD1 without 0x10 is 0xC1; as 0x02 and 0x08 are clear, 0x40 and 0x80 go too and 0x01 is
    // left.
    number60[2] = 0x01;
    for (std::size_t i = 36; i < 44; ++i) {
        number60[i] = 0;
    }
    // The old body has no bytes 60 to 109, so they keep the zeros of a new record.
    number60.resize(110, 0);
    const Bytes exact = filled(110, 0x1A, 2).Get();
    // With kind 3 the bytes 4 to 109 come through untouched, unlike kind 2, which loses those from
    // 8 on, and kind 1, which loses 36 to 43.
    Bytes padded = filled(112, 0x1A, 3).Get();
    Bytes padded110(padded.begin(), padded.begin() + 110);
    padded110[2] = 0xCA;  // 0x02 and 0x08 copied, 0x10 cleared

    const Case cases[] = {
        {"35 bytes", filled(35, 0, 0).Get(), 35, rvx::kStatusBodyRead, made},
        {"111 bytes", filled(111, 0, 0).Get(), 111, rvx::kStatusBodyRead, made},
        {"113 bytes", filled(113, 0, 0).Get(), 113, rvx::kStatusBodyRead, made},
        {"negative length", {}, -1, rvx::kStatusBodyRead, made},
        {"old text body of 36 bytes", filled(36, 0x0A, 2).Get(), 36, 0, text36},
        {"old number body of 60 bytes", filled(60, 0xD1, 1).Get(), 60, 0, number60},
        {"110 bytes are read as they are", exact, 110, 0, exact},
        {"112 bytes: two dropped, then upgraded", padded, 112, 0, padded110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tRVXAttributeDefRecord record;
        tRVXMemoryFile file(c.file);
        EXPECT_EQ(record.ReadBody(file, c.length), c.status);
        EXPECT_EQ(WrittenBody(record), c.body);
        if (c.status == 0) {
            // The whole announced length is consumed: at 112 the position is 112, although only
            // 110 bytes are kept.
            EXPECT_EQ(file.GetPosition(), c.length);
        }
    }
}

// Validity follows the kind here: 0 and 6 pass, 7 and -1 fail.
TEST(RVXAttributeDefRecord, NewRecordAndValidity)
{
    tRVXAttributeDefRecord record;
    EXPECT_EQ(record.GetFlags(), 0xCB);
    EXPECT_EQ(record.GetKind(), 0);
    EXPECT_TRUE(record.IsValid());
    record.SetKind(6);
    EXPECT_TRUE(record.IsValid());
    record.SetKind(7);
    EXPECT_FALSE(record.IsValid());
    record.SetKind(-1);
    EXPECT_FALSE(record.IsValid());
    record.SetWord8(2);
    EXPECT_EQ(record.GetWord8(), 2);
    // 3 is not stored, and the word falls back to 0 instead of keeping the earlier 2.
    record.SetWord8(3);
    EXPECT_EQ(record.GetWord8(), 0);
}

TEST(RVXDictItemRecord, ReadsItsBodyAndMendsTheParentCode)
{
    {
        SCOPED_TRACE("zero parent code becomes four blanks");
        // Bytes 86 to 89 stay zero here, and they are the parent code that the read turns into
        // blanks.
        const Bytes body = RvxBody(94).Chars(0, "TREE").Chars(4, "Tree").U8(84, 0x21).Get();
        tRVXDictItemRecord record;
        tRVXMemoryFile file(body);
        EXPECT_EQ(record.ReadBody(file, 94), 0);
        EXPECT_EQ(record.GetParentCode(), "    ");
        EXPECT_EQ(record.GetCode(), "TREE");
        EXPECT_EQ(record.GetName(), "Tree");
        EXPECT_EQ(record.GetFlags(), 0x21);
        EXPECT_TRUE(record.IsValid());
    }
    {
        SCOPED_TRACE("a set parent code stays");
        const Bytes body = RvxBody(94).Chars(0, "HGHT").Chars(86, "TREE").I16(92, 3).Get();
        tRVXDictItemRecord record;
        tRVXMemoryFile file(body);
        EXPECT_EQ(record.ReadBody(file, 94), 0);
        EXPECT_EQ(record.GetParentCode(), "TREE");
        EXPECT_EQ(record.GetAttributeNumber(), 3);
    }
    struct Case
    {
        const char* name;
        RvxBody body;
        bool valid;
    };
    // The name owns bytes 4 to 25 and may fill all 22 when byte 26 is zero, since that byte then
    // ends it. An 'x' at 26 makes the name run on to 23 characters, which fails. Likewise 43
    // characters from 42 on reach byte 84, where the flags are.
    const Case cases[] = {
        {"code and texts in bounds",
         RvxBody(94)
             .Chars(0, "ABCD")
             .Chars(4, std::string(21, 'n'))
             .Chars(26, "1234567")
             .Chars(42, std::string(41, 't')),
         true},
        {"code of three characters", RvxBody(94).Chars(0, "ABC"), false},
        {"name of 22 characters runs on into the next text",
         RvxBody(94).Chars(0, "ABCD").Chars(4, std::string(22, 'n')).Chars(26, "x"), false},
        {"name of exactly 22 characters",
         RvxBody(94).Chars(0, "ABCD").Chars(4, std::string(22, 'n')), true},
        {"text at 26 of 9 characters", RvxBody(94).Chars(0, "ABCD").Chars(26, std::string(9, 'a')),
         false},
        {"text at 42 of 43 characters",
         RvxBody(94).Chars(0, "ABCD").Chars(42, std::string(43, 'a')), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tRVXDictItemRecord record;
        tRVXMemoryFile file(c.body.Get());
        // Bad texts don't make the read fail, so the status is 0 in the invalid cases too.
        ASSERT_EQ(record.ReadBody(file, 94), 0);
        EXPECT_EQ(record.IsValid(), c.valid);
    }
}

TEST(RVXDictHeaderRecord, NewRecordAndFields)
{
    tRVXDictHeaderRecord record;
    EXPECT_EQ(record.GetVersion(), 5);
    // 30 characters are cut to 21, which leaves byte 23 zero as the end of the name, just before
    // the time at 24.
    record.SetName(std::string(30, 'n'));
    record.SetComment("Survey of the west field");
    // The epoch of 1970 plus one day and half a second in 100-ns ticks; the record keeps whole
    // seconds since 1970, so 86400 is stored and the half is lost.
    record.SetCreationTime(116444736000000000LL + 86400LL * 10000000 + 5000000);
    EXPECT_EQ(WrittenBody(record), RvxBody(78)
                                       .I16(0, 5)
                                       .Chars(2, std::string(21, 'n'))
                                       .I32(24, 86400)
                                       .Chars(28, "Survey of the west field")
                                       .Get());
    EXPECT_TRUE(record.IsValid());

    tRVXDictHeaderRecord damaged;
    tRVXMemoryFile file(RvxBody(78).Chars(28, std::string(43, 'c')).Get());
    ASSERT_EQ(damaged.ReadBody(file, 78), 0);
    EXPECT_FALSE(damaged.IsValid());
}

TEST(RVXFeatureTypeExtraRecord, ReadUpgradesAndValueRules)
{
    // The words at 60 and 64 come out as the bytes 0x41 to 0x48 in rising order, none of them
    // zero, so clearing them shows.
    const auto body = [](std::int16_t version, double d6, double d14) {
        return RvxBody(92)
            .I16(0, version)
            .Chars(2, "TREE")
            .F64(6, d6)
            .F64(14, d14)
            .F64(34, 7.5)
            .U32(60, 0x44434241)
            .U32(64, 0x48474645);
    };
    struct Case
    {
        const char* name;
        RvxBody body;
        Bytes expected;
    };
    // Both doubles must be zero to clear the one at 34: with 1.0 at 6 and 0.0 at 14 the 7.5 stays.
    // -0.0 counts as zero, yet is written back with its sign.
    const Case cases[] = {
        {"version 1 clears both values", body(1, 1.0, 0.0),
         body(1, 1.0, 0.0).U32(60, 0).U32(64, 0).Get()},
        {"version 2 keeps them", body(2, 1.0, 0.0), body(2, 1.0, 0.0).Get()},
        {"zero doubles at 6 and 14 clear the one at 34", body(2, 0.0, -0.0),
         body(2, 0.0, -0.0).F64(34, 0.0).Get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tRVXFeatureTypeExtraRecord record;
        tRVXMemoryFile file(c.body.Get());
        ASSERT_EQ(record.ReadBody(file, 92), 0);
        EXPECT_EQ(WrittenBody(record), c.expected);
    }

    tRVXFeatureTypeExtraRecord wrongLength;
    tRVXMemoryFile shortFile(Bytes(91, 0));
    EXPECT_EQ(wrongLength.ReadBody(shortFile, 91), rvx::kStatusBodyRead);

    // Made from a body: only the rule of the double at 34 applies.
    const Bytes raw = body(1, 0.0, 0.0).Get();
    // The span has a fixed extent, so raw must hold exactly 92 bytes. Version 1 doesn't clear the
    // value at 60 on this path, unlike in ReadBody.
    const tRVXFeatureTypeExtraRecord made(std::span<const std::uint8_t, 92>(raw.data(), 92));
    EXPECT_EQ(made.GetBody()[60], 0x41);
    EXPECT_EQ(made.Get<double>(34), 0.0);
    EXPECT_EQ(made.GetCode(), "TREE");

    tRVXFeatureTypeExtraRecord record;
    EXPECT_TRUE(record.SetFirstValue(0x41424344));
    EXPECT_EQ(record.GetBody()[60], 0x41);  // most significant byte first
    EXPECT_EQ(record.GetBody()[63], 0x44);
    EXPECT_EQ(record.GetFirstValue(), 0x41424344u);
    // A refused value leaves the stored one alone; a value of four zero bytes is accepted, as the
    // next setter call shows.
    EXPECT_FALSE(record.SetFirstValue(0x41420044));  // one zero byte: refused
    EXPECT_EQ(record.GetFirstValue(), 0x41424344u);
    EXPECT_TRUE(record.SetSecondValue(0));
    EXPECT_EQ(record.GetSecondValue(), 0u);

    EXPECT_TRUE(record.IsValid());
    record.Set<double>(44, std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(record.IsValid());
}

}  // namespace
