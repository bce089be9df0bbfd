/*
 * Runs the record classes made by CreateRVXRecord through one shared set of checks: bodies must
 * pass through reading, writing and cloning unchanged, new records must hold known bytes, and
 * IsValid must draw its limits in the right place. Table entries give the type number and the
 * bytes, and the tests work through the tRVXRecord base. Reading doesn't judge the contents, so
 * any bytes of the right length can be loaded first and judged afterwards. Type 67 is the
 * exception on length and has a test of its own.
 */
#include "data/rvx/RVXDatedValuesRecord.h"
#include "data/rvx/RVXFile.h"
#include "data/rvx/RVXMemoryFile.h"
#include "data/rvx/RVXRecord.h"
#include "data/rvx/RVXRecordFactory.h"
#include "data/rvx/RVXStatus.h"
#include "support/RvxBytes.h"
#include "support/RvxRecordIo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <string>

namespace {

using velmor::test::Bytes;
using velmor::test::ReadFrom;
using velmor::test::RvxBody;
using velmor::test::Written;
using velmor::test::WrittenBody;

// Pairs a record type number with the body size that its class must report.
struct FixedType
{
    std::uint16_t type;
    std::size_t size;
};

// Body sizes of the fixed-size feature, attribute, position, satellite,
// measurement, statistics and value records.
constexpr FixedType kFixedTypes[] = {
    {2, 36},  {3, 38},   {17, 16}, {18, 22}, {20, 22},  {21, 34},  {22, 46},  {23, 34},
    {25, 34}, {26, 16},  {27, 12}, {28, 8},  {29, 18},  {30, 18},  {43, 24},  {48, 12},
    {49, 2},  {50, 10},  {55, 46}, {56, 4},  {57, 24},  {65, 36},  {66, 10},  {67, 94},
    {69, 12}, {70, 18},  {71, 30}, {72, 22}, {73, 42},  {74, 26},  {75, 130}, {76, 32},
    {77, 18}, {78, 168}, {80, 10}, {81, 20}, {82, 20},  {86, 4},   {87, 2},   {243, 4},
    {244, 4}, {245, 4},  {246, 4}, {247, 4}, {251, 18}, {252, 36},
};

// Makes a body whose bytes all differ, so that a swapped, shifted or lost field shows. 37 is odd,
// so i * 37 repeats modulo 256 only after 256 steps, and the longest body in the table has 168
// bytes. For type 67 the bytes start 68, 105, 142; adding the type gives each type in the table
// its own starting value.
Bytes Pattern(std::uint16_t type, std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 37 + type + 1);
    }
    return bytes;
}

// The pattern takes no account of what a field may hold, so this also shows that reading and
// writing don't correct any values in these types.
TEST(RVXRecordBodies, FixedBodiesPassThroughByteForByte)
{
    for (const FixedType& t : kFixedTypes) {
        SCOPED_TRACE(t.type);
        const std::unique_ptr<tRVXRecord> record = CreateRVXRecord(t.type);
        // A wrong type ends the test, since the size and the bytes below would then belong to
        // another class.
        ASSERT_EQ(record->GetType(), t.type);
        EXPECT_EQ(record->GetBodySize(), static_cast<std::int32_t>(t.size));

        const Bytes body = Pattern(t.type, t.size);
        ASSERT_EQ(ReadFrom(*record, body, static_cast<std::int32_t>(t.size)), 0);
        // Starts at -1 so that the 0 checked below must come from Written. That check has to stay
        // in a later statement, after Written has set it.
        std::int32_t status = -1;
        EXPECT_EQ(Written(*record, status), body);
        EXPECT_EQ(status, 0);

        // The copy is made through the base pointer, and its type and bytes show that Clone keeps
        // the derived class with its contents.
        const std::unique_ptr<tRVXRecord> copy = record->Clone();
        EXPECT_EQ(copy->GetType(), t.type);
        EXPECT_EQ(WrittenBody(*copy), body);
        // Whether the pattern is valid differs from type to type and doesn't matter here; original
        // and copy only have to agree.
        EXPECT_EQ(copy->IsValid(), record->IsValid());

        // Only type 67 takes bodies of another length.
        if (t.type != 67) {
            // One byte less is refused even though the file holds the full body, so the announced
            // length alone is the reason. This comes last in the loop because nothing afterwards
            // relies on the contents of the record.
            EXPECT_EQ(ReadFrom(*record, body, static_cast<std::int32_t>(t.size) - 1),
                      rvx::kStatusBodyRead);
        }
    }
}

// Zero is the rule for a new record, and types 48 and 65 are the exceptions. The loop takes in
// type 67 as well, whose new body has the full 94 bytes.
TEST(RVXRecordBodies, NewRecordsHoldTheirInitialValues)
{
    for (const FixedType& t : kFixedTypes) {
        SCOPED_TRACE(t.type);
        const std::unique_ptr<tRVXRecord> record = CreateRVXRecord(t.type);
        Bytes expected(t.size, 0);
        if (t.type == 48) {
            // Only the word at 0 is set, to 4. The kind at byte 2 stays 0, which is why the
            // validity cases expect a new record of this type to be invalid.
            expected = RvxBody(12).U16(0, 4).Get();
        } else if (t.type == 65) {
            expected = RvxBody(36).I16(0, 3).U8(4, 1).U8(5, 1).U8(24, 18).U8(25, 2).U8(26, 2).Get();
        }
        EXPECT_EQ(WrittenBody(*record), expected);
    }
}

// Each case loads one body and compares IsValid with the expected answer. Bytes that a case
// doesn't set are zero, so a type whose all-zero body is invalid needs its other fields filled in
// before one rule can be tested alone: type 73 needs a week from 1 on, and type 71 a satellite
// number from 1 to 32.
TEST(RVXRecordBodies, ValidityRules)
{
    // Rounded to float, pi comes out slightly larger than the double value. The limit must be the
    // rounded one, or the cases at exactly pi would fail; the next float above it must already be
    // refused.
    const float pi = static_cast<float>(std::numbers::pi);
    const float twoPi = static_cast<float>(2 * std::numbers::pi);
    // This is infinity. It is used, like the NaN below, where a field must be finite.
    const float above = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const double nanD = std::numeric_limits<double>::quiet_NaN();
    // The largest float is still finite, so a type 22 body filled with it passes.
    const float largest = std::numeric_limits<float>::max();

    // The angles of type 29 may reach pi and 2pi, twice the limits of a latitude and longitude, as
    // the cases treat them as offsets. Type 57 holds such a position from byte 4 on, so pi passes
    // there and 4.0 fails.
    const auto position29 = [](float lat, float lon, float height, float time) {
        return RvxBody(18).F32(0, lat).F32(4, lon).F32(8, height).F32(12, time).U16(16, 0x08);
    };
    // Type 22 begins with ten floats, at 0 to 36, and three words follow. Those at 40 and 42 may
    // be -1 but not -2.
    const auto quality = [&](float value, std::int16_t w40, std::int16_t w42) {
        RvxBody body(46);
        for (std::size_t offset = 0; offset < 40; offset += 4) {
            body.F32(offset, value);
        }
        // The word at 44 is -7 in every case, the valid one included, which shows that no lower
        // limit applies to it.
        return body.I16(40, w40).I16(42, w42).I16(44, -7);
    };
    // The mean must lie between minimum and maximum, and the spread must not exceed their
    // difference. With 1 and 5 a spread of 4 passes and 4.5 fails. Type 2 has the same four
    // doubles two bytes earlier and the same rule: from -1 to 1 a spread of 2 passes and 2.5
    // fails.
    const auto stats3 = [](double min, double max, double mean, double spread) {
        return RvxBody(38).I16(0, 7).I32(2, 5).F64(6, min).F64(14, max).F64(22, mean).F64(30,
                                                                                          spread);
    };
    // Sets only the two fields the cases need, the time at 42 and a double at 90; the rest stays
    // zero, which is valid for type 75.
    const auto params75 = [](float timeOfWeek, double atNinety) {
        return RvxBody(130).F32(42, timeOfWeek).F64(90, atNinety);
    };
    // Builds a type 78 body by laying a type 75 body over bytes 38 to 167: 38 + 130 is exactly
    // 168. The head is taken by value, so the caller's body isn't changed. In this way a fault in
    // the inner body can be tested through the outer record.
    const auto with75 = [&](RvxBody head, const RvxBody& parameters) {
        const Bytes& p = parameters.Get();
        for (std::size_t i = 0; i < p.size(); ++i) {
            head.U8(38 + i, p[i]);
        }
        return head;
    };

    struct Case
    {
        const char* name;
        std::uint16_t type;
        // The size of this body must match the type, as the loop checks it before reading.
        RvxBody body;
        bool valid;
    };
    // Some fields are judged only when another one asks for it. In type 55 the floats at 34 and 38
    // may be NaN while byte 20 is 0, and NaN at 38 fails once it is 1. In type 66 month 13 passes
    // as long as the day is 0. In type 78 a first time of -1 means that there is none, but -0.5 is
    // refused. Type 70 counts its time in thousandths of a second, so the week ends at 604800000
    // there and at 604800 in the other types. Types 49, 77, 86, 87, 243 and 247 accept values that
    // other types would refuse.
    const Case cases[] = {
        // Feature and segment records.
        {"48 new record, kind 0", 48, RvxBody(12).U16(0, 4), false},
        {"48 kind 1", 48, RvxBody(12).U16(0, 4).U8(2, 1), true},
        {"48 kind 4", 48, RvxBody(12).U16(0, 4).U8(2, 4), true},
        {"48 kind 5", 48, RvxBody(12).U16(0, 4).U8(2, 5), false},
        {"48 lead word 0", 48, RvxBody(12).U8(2, 2), false},
        {"50 code of four", 50, RvxBody(10).Chars(0, "ROAD").F32(4, 2.5f), true},
        {"50 code of two", 50, RvxBody(10).Chars(0, "RD").F32(4, 2.5f), false},
        {"50 time not finite", 50, RvxBody(10).Chars(0, "ROAD").F32(4, nan), false},
        {"55 no extras", 55, RvxBody(46).F32(34, nan).I16(32, 2), true},
        {"55 extras not finite", 55, RvxBody(46).U8(20, 1).F32(38, nan), false},
        {"55 extras finite", 55, RvxBody(46).U8(20, 1).F32(38, 1.0f), true},
        {"55 kind 3", 55, RvxBody(46).I16(32, 3), false},
        {"55 distance infinite", 55, RvxBody(46).F32(16, above), false},
        {"49 any", 49, RvxBody(2).I16(0, -1), true},
        {"86 any", 86, RvxBody(4).U32(0, 0xffffffffu), true},
        {"87 any", 87, RvxBody(2).I16(0, 9), true},
        // Attribute value records.
        {"251 number", 251, RvxBody(18).Chars(0, "DPTH").F32(4, 1.0f).U8(8, 8), true},
        {"251 kind 9", 251, RvxBody(18).Chars(0, "DPTH").F32(4, 1.0f).U8(8, 9), false},
        {"251 short code", 251, RvxBody(18).Chars(0, "DPT").U8(8, 8), false},
        {"252 text of 20", 252, RvxBody(36).Chars(8, std::string(20, 'x')).I16(6, 1), true},
        {"252 text of 21", 252, RvxBody(36).Chars(8, std::string(21, 'x')), false},
        {"252 flag 2", 252, RvxBody(36).I16(6, 2), false},
        {"252 kind 9", 252, RvxBody(36).U8(4, 9), false},
        // Position and quality records.
        {"29 offsets of pi and 2pi", 29, position29(pi, twoPi, 10.0f, 5.0f), true},
        {"29 offsets of -pi and -2pi", 29, position29(-pi, -twoPi, 10.0f, 5.0f), true},
        {"29 latitude past pi", 29, position29(std::nextafter(pi, 4.0f), 0, 0, 0), false},
        {"29 longitude past 2pi", 29, position29(0, std::nextafter(twoPi, 7.0f), 0, 0), false},
        {"29 height past 4900000", 29, position29(0, 0, 4900001.0f, 0), false},
        {"29 time not finite", 29, position29(0, 0, 0, nan), false},
        {"22 all unset", 22, quality(largest, -1, -1), true},
        {"22 value not finite", 22, quality(above, 0, 0), false},
        {"22 word at 40 below -1", 22, quality(1.0f, -2, 0), false},
        {"22 word at 42 below -1", 22, quality(1.0f, 0, -2), false},
        {"17 in range", 17, RvxBody(16).F32(0, 0.5f).F32(4, -pi).F32(8, -100000).F32(12, 604800),
         true},
        {"17 latitude past pi/2", 17, RvxBody(16).F32(0, 1.6f), false},
        {"17 time past the week", 17, RvxBody(16).F32(12, 604801.0f), false},
        {"18 double time", 18, RvxBody(22).F32(8, 4800000).F64(12, 604800.0), true},
        {"18 double time past the week", 18, RvxBody(22).F64(12, 604800.5), false},
        {"20 time negative", 20, RvxBody(22).F64(12, -0.5), false},
        {"20 value not finite", 20, RvxBody(22).F32(4, nan), false},
        {"21 latitude pi/2", 21, RvxBody(34).F64(0, std::numbers::pi / 2).F64(8, -std::numbers::pi),
         true},
        {"21 longitude past pi", 21, RvxBody(34).F64(8, 3.2), false},
        {"23 height past 4800000", 23, RvxBody(34).F64(16, 4800000.5), false},
        {"23 in range", 23, RvxBody(34).F64(16, 4800000.0).F64(24, 1.0), true},
        {"25 time past the week", 25, RvxBody(34).F64(24, 604800.5), false},
        {"25 value not finite", 25, RvxBody(34).F64(8, nanD), false},
        {"26 angles in range", 26, RvxBody(16).F32(0, pi).F32(4, -twoPi).F32(12, 0), true},
        {"26 last value negative", 26, RvxBody(16).F32(12, -1.0f), false},
        {"27 values at 3e8", 27, RvxBody(12).F32(0, 3e8f).F32(4, -3e8f), true},
        {"27 value past 3e8", 27, RvxBody(12).F32(8, 3.1e8f), false},
        {"28 first not finite", 28, RvxBody(8).F32(0, nan), false},
        {"28 second past 3e8", 28, RvxBody(8).F32(4, -3.1e8f), false},
        {"30 time 0", 30, RvxBody(18).F32(0, 1.0f).U16(16, 0xffff), true},
        {"30 time negative", 30, RvxBody(18).F32(12, -1.0f), false},
        {"57 embedded position valid", 57, RvxBody(24).F32(0, 1.0f).F32(4, pi), true},
        {"57 embedded position invalid", 57, RvxBody(24).F32(4, 4.0f), false},
        {"57 value not finite", 57, RvxBody(24).F32(0, nan), false},
        // Satellite and measurement records.
        {"70 twelve items", 70, RvxBody(18).F64(0, 604800000.0).U8(16, 12), true},
        {"70 no items", 70, RvxBody(18).U8(16, 0), false},
        {"70 thirteen items", 70, RvxBody(18).U8(16, 13), false},
        {"70 time past the week", 70, RvxBody(18).F64(0, 604800001.0).U8(16, 1), false},
        {"71 satellite 32", 71, RvxBody(30).U8(0, 32).U8(1, 1), true},
        {"71 satellite 0", 71, RvxBody(30).U8(0, 0), false},
        {"71 satellite 33", 71, RvxBody(30).U8(0, 33), false},
        {"72 double not finite", 72, RvxBody(22).F64(10, nanD), false},
        {"72 zeros", 72, RvxBody(22), true},
        {"73 week 2080", 73, RvxBody(42).I16(0, 1).I16(6, 2080).F32(12, 604800), true},
        {"73 week 0", 73, RvxBody(42).I16(0, 1), false},
        {"73 second time past the week", 73, RvxBody(42).I16(0, 1).I16(6, 1).F32(12, 604801),
         false},
        {"73 float at 36 not finite", 73, RvxBody(42).I16(0, 1).I16(6, 1).F32(36, nan), false},
        {"74 time in range", 74, RvxBody(26).I16(0, 7).F64(18, 604800.0), true},
        {"74 time past the week", 74, RvxBody(26).I16(0, 7).F64(18, 604800.5), false},
        {"75 zeros", 75, RvxBody(130), true},
        {"75 time negative", 75, params75(-1.0f, 0), false},
        {"75 double not finite", 75, params75(0, nanD), false},
        {"78 no first time", 78, with75(RvxBody(168).I16(0, 5).F32(2, -1.0f), params75(5, 1)),
         true},
        {"78 first time -0.5", 78, with75(RvxBody(168).I16(0, 5).F32(2, -0.5f), params75(5, 1)),
         false},
        {"78 week 2081", 78, RvxBody(168).I16(0, 5).I16(6, 2081), false},
        {"78 embedded parameters invalid", 78,
         with75(RvxBody(168).I16(0, 5), params75(604801.0f, 1)), false},
        {"80 in range", 80, RvxBody(10).U8(3, 12).U8(4, 7).U8(5, 168).F32(6, 3600), true},
        {"80 value 8 at 4", 80, RvxBody(10).U8(4, 8), false},
        {"80 value 169 at 5", 80, RvxBody(10).U8(5, 169), false},
        {"80 float past 3600", 80, RvxBody(10).F32(6, 3600.5f), false},
        {"81 satellite 1", 81, RvxBody(20).U8(0, 1), true},
        {"81 satellite 33", 81, RvxBody(20).U8(0, 33), false},
        {"82 float not finite", 82, RvxBody(20).U8(0, 1).F32(16, nan), false},
        // Statistics, height offset and value records.
        {"3 statistics", 3, stats3(1.0, 5.0, 2.0, 4.0), true},
        {"3 mean above maximum", 3, stats3(1.0, 5.0, 6.0, 1.0), false},
        {"3 mean below minimum", 3, stats3(1.0, 5.0, 0.5, 1.0), false},
        {"3 spread above range", 3, stats3(1.0, 5.0, 2.0, 4.5), false},
        {"3 not finite", 3, stats3(1.0, 5.0, nanD, 1.0), false},
        {"2 statistics", 2, RvxBody(36).F64(4, -1).F64(12, 1).F64(20, 0).F64(28, 2), true},
        {"2 spread above range", 2, RvxBody(36).F64(4, -1).F64(12, 1).F64(28, 2.5), false},
        {"65 new record", 65, RvxBody(36).I16(0, 3).U8(15, 1), true},
        {"65 byte 8 at -24", 65, RvxBody(36).I8(8, -24).U8(14, 5).U8(15, 4), true},
        {"65 byte 8 at -25", 65, RvxBody(36).I8(8, -25).U8(15, 1), false},
        {"65 byte 14 at 2", 65, RvxBody(36).U8(14, 2).U8(15, 1), false},
        {"65 byte 15 at 0", 65, RvxBody(36), false},
        {"66 dates", 66, RvxBody(10).U8(2, 12).U8(3, 31).U8(4, 9).U8(7, 1).U8(8, 1).U8(9, 1), true},
        {"66 month 13", 66, RvxBody(10).U8(2, 13).U8(3, 1).U8(4, 1), false},
        {"66 month 13 without a day", 66, RvxBody(10).U8(2, 13).U8(4, 1), true},
        {"66 day 32 in the second date", 66, RvxBody(10).U8(7, 1).U8(8, 32).U8(9, 1), false},
        {"67 in range", 67, RvxBody(94).U8(24, 3).U8(29, 1), true},
        {"67 byte 24 at 4", 67, RvxBody(94).U8(24, 4), false},
        {"67 byte 29 at 2", 67, RvxBody(94).U8(29, 2), false},
        {"67 embedded date invalid", 67, RvxBody(94).U8(7, 13).U8(8, 1).U8(9, 1), false},
        {"69 kind S", 69, RvxBody(12).Chars(0, " 12.500").U8(10, 'S'), true},
        {"69 kind V", 69, RvxBody(12).U8(10, 'V'), true},
        {"69 kind v", 69, RvxBody(12).U8(10, 'v'), false},
        {"43 finite", 43, RvxBody(24).F32(20, -1.0f), true},
        {"43 not finite", 43, RvxBody(24).F32(20, nan), false},
        {"76 not finite", 76, RvxBody(32).F32(28, above), false},
        {"77 not finite", 77, RvxBody(18).F32(2, nan), true},
        {"56 not finite", 56, RvxBody(4).F32(0, above), false},
        {"243 any", 243, RvxBody(4).U32(0, 0xdeadbeefu), true},
        {"247 any", 247, RvxBody(4).U32(0, 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<tRVXRecord> record = CreateRVXRecord(c.type);
        // A case whose body has the wrong size for its type stops here, so a slip in the table
        // isn't taken for a broken validity rule.
        ASSERT_EQ(record->GetBodySize(), static_cast<std::int32_t>(c.body.Size()));
        // Invalid bodies must load with status 0 as well, because the limits are left to IsValid.
        ASSERT_EQ(ReadFrom(*record, c.body.Get(), record->GetBodySize()), 0);
        EXPECT_EQ(record->IsValid(), c.valid);
        // CheckValid has to give the same answer as IsValid for each case, valid or not.
        EXPECT_EQ(record->CheckValid(), c.valid);
    }
}

// The record is used again on purpose: each read meets the bytes of the one before, which shows
// what a short body clears and what it leaves. A fresh record, being all zero, could not tell the
// two apart.
TEST(RVXRecordBodies, DatedValuesReadShorterAndLongerBodies)
{
    tRVXDatedValuesRecord record;
    // Fills the bytes with 0xab, so that the zeros expected from 60 on can only come from the next
    // read.
    ASSERT_EQ(ReadFrom(record, Bytes(94, 0xab), 94), 0);

    // An older body of 60 bytes: bytes 60 to 93 come back zero.
    const Bytes older = Pattern(67, 60);
    {
        tRVXMemoryFile file(older);
        ASSERT_EQ(record.ReadBody(file, 60), 0);
        // All 60 bytes are consumed, and the 34 missing ones are made up in the record, not taken
        // from the file.
        EXPECT_EQ(file.GetPosition(), 60);
    }
    Bytes expected = older;
    expected.resize(94, 0);
    EXPECT_EQ(WrittenBody(record), expected);

    // A body of 20 bytes keeps bytes 20 to 29 as they were and zeroes 30 on.
    ASSERT_EQ(ReadFrom(record, Bytes(20, 0x11), 20), 0);
    const Bytes written = WrittenBody(record);
    EXPECT_EQ(written[19], 0x11);
    // The clearing starts at byte 30 at the earliest, so a body of 20 bytes leaves a gap of ten
    // old bytes. Here they come from the pattern read before: byte 20 is 40 and byte 29 is 117,
    // neither 0x11 nor zero.
    EXPECT_EQ(written[20], older[20]);
    EXPECT_EQ(written[29], older[29]);
    // The pattern had 154 here, so this zero was written by the short read.
    EXPECT_EQ(written[30], 0);

    // A longer body: 94 bytes are taken, the rest is left for the reader to skip.
    const Bytes longer = Pattern(67, 100);
    tRVXMemoryFile file(longer);
    ASSERT_EQ(record.ReadBody(file, 100), 0);
    // Unlike tRVXAttributeDefRecord with its 112 bytes, this class doesn't consume the surplus, so
    // code that walks a file must move on by the announced length and not rely on the position.
    EXPECT_EQ(file.GetPosition(), 94);
    EXPECT_EQ(WrittenBody(record), Bytes(longer.begin(), longer.begin() + 94));

    // A body that the file cannot hold.
    EXPECT_EQ(ReadFrom(record, Bytes(10, 1), 40), rvx::kStatusFileDisorder);
}

}  // namespace
