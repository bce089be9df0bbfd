/*
 * Checks what CreateRVXRecord returns for each type number from 0 to 4095 and the state a new
 * record is in. Catalogue supplies the types that have a class of their own, with the exact bytes
 * their new records write. The first test compares records and their clones with those bytes, the
 * second expects a raw record for each number outside the list, and the third splits the listed
 * types by validity. A type added to the factory therefore has to go into Catalogue and into both
 * counts of 58.
 */
#include "data/rvx/RVXRecord.h"
#include "data/rvx/RVXRecordFactory.h"
#include "data/rvx/RVXStatus.h"
#include "data/rvx/RawRVXRecord.h"
#include "data/support/RvxBytes.h"
#include "data/support/RvxRecordIo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

using velmor::test::Bytes;
using velmor::test::RvxBody;
using velmor::test::WrittenBody;

struct Known
{
    std::uint16_t type;
    Bytes body;  // the body of a new record
};

// The catalogue of record types with the bodies of new records: zeros but
// for the listed initial values, empty lists and empty texts.
std::vector<Known> Catalogue()
{
    std::vector<Known> known;
    const std::pair<std::uint16_t, std::size_t> zeroed[] = {
        {2, 36},  {3, 38},  {16, 10}, {17, 16},  {18, 22},  {20, 22},  {21, 34},
        {22, 46}, {23, 34}, {25, 34}, {26, 16},  {27, 12},  {28, 8},   {29, 18},
        {30, 18}, {43, 24}, {49, 2},  {50, 10},  {52, 94},  {53, 2},   {55, 46},
        {56, 4},  {57, 24}, {66, 10}, {67, 94},  {69, 12},  {70, 18},  {71, 30},
        {72, 22}, {73, 42}, {74, 26}, {75, 130}, {76, 32},  {77, 18},  {78, 168},
        {80, 10}, {81, 20}, {82, 20}, {86, 4},   {87, 2},   {243, 4},  {244, 4},
        {245, 4}, {246, 4}, {247, 4}, {248, 92}, {251, 18}, {252, 36}, {255, 168},
    };
    for (const auto& [type, size] : zeroed) {
        known.push_back({type, Bytes(size, 0)});
    }
    // The setters take a byte offset and a value: type 51 is 78 zero bytes but for a 16-bit 5 at
    // offset 0, type 54 has its one set byte at offset 2.
    known.push_back({48, RvxBody(12).U16(0, 4).Get()});
    known.push_back({51, RvxBody(78).I16(0, 5).Get()});
    known.push_back({54, RvxBody(110).U8(2, 0xCB).Get()});
    known.push_back(
        {65, RvxBody(36).I16(0, 3).U8(4, 1).U8(5, 1).U8(24, 18).U8(25, 2).U8(26, 2).Get()});
    known.push_back({42, Bytes{}});
    known.push_back({45, Bytes{0, 0}});
    known.push_back({249, Bytes(11, 0)});
    known.push_back({250, Bytes{0}});
    known.push_back({253, Bytes(9, 0)});
    return known;
}

TEST(RVXRecordFactory, MakesEveryCataloguedTypeWithItsInitialBody)
{
    const std::vector<Known> known = Catalogue();
    // The loop cannot notice an entry that has gone missing, so the count is pinned first.
    ASSERT_EQ(known.size(), 58u);
    for (const Known& k : known) {
        SCOPED_TRACE("type " + std::to_string(k.type));
        const std::unique_ptr<tRVXRecord> record = CreateRVXRecord(k.type);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetType(), k.type);
        // The size a record reports has to equal the number of bytes it writes.
        EXPECT_EQ(record->GetBodySize(), static_cast<std::int32_t>(k.body.size()));
        EXPECT_EQ(WrittenBody(*record), k.body);

        // A clone keeps the class and the body.
        const std::unique_ptr<tRVXRecord> clone = record->Clone();
        ASSERT_NE(clone, nullptr);
        const tRVXRecord& cloned = *clone;
        const tRVXRecord& original = *record;
        // On a reference, typeid gives the dynamic class, so a clone cut down to a base class
        // would fail here.
        EXPECT_EQ(typeid(cloned), typeid(original));
        EXPECT_EQ(WrittenBody(*clone), k.body);
    }
}

TEST(RVXRecordFactory, MakesRawRecordsForEveryOtherType)
{
    std::set<std::uint16_t> catalogued;
    for (const Known& k : Catalogue()) {
        catalogued.insert(k.type);
    }
    int raw = 0;
    for (std::uint16_t type = 0; type < 4096; ++type) {
        if (catalogued.count(type) != 0) {
            continue;
        }
        SCOPED_TRACE("type " + std::to_string(type));
        const std::unique_ptr<tRVXRecord> record = CreateRVXRecord(type);
        ASSERT_NE(record, nullptr);
        // Raw records share one GetType answer; the number asked for is held apart, in
        // GetKeptType.
        ASSERT_EQ(record->GetType(), rvx::kRawType);
        const auto* rawRecord = dynamic_cast<const tRawRVXRecord*>(record.get());
        ASSERT_NE(rawRecord, nullptr);
        EXPECT_EQ(rawRecord->GetKeptType(), type);
        EXPECT_EQ(record->GetBodySize(), 0);
        EXPECT_TRUE(record->IsValid());
        ++raw;
    }
    // This makes 4038 raw records. The set drops duplicates, so a type listed twice in Catalogue
    // would leave one raw record too many.
    EXPECT_EQ(raw, 4096 - 58);
}

TEST(RVXRecordFactory, ValidityOfNewRecords)
{
    // New records of these types are valid as made; most others need their
    // fields filled first (a GPS week of 0, a code of zeros).
    const std::set<std::uint16_t> validAsMade = {
        2,  3,  17, 18,  20,  21,  22,  23,  25,  26,  27,  28,  29,  30, 42,
        43, 45, 49, 51,  53,  54,  55,  56,  57,  66,  67,  72,  75,  76, 77,
        80, 86, 87, 243, 244, 245, 246, 247, 248, 250, 252, 253, 255,
    };
    for (const Known& k : Catalogue()) {
        SCOPED_TRACE("type " + std::to_string(k.type));
        const std::unique_ptr<tRVXRecord> record = CreateRVXRecord(k.type);
        // Works both ways: type 255 has to pass as made, and type 16, which is not in the set, has
        // to be invalid.
        EXPECT_EQ(record->IsValid(), validAsMade.count(k.type) != 0);
        EXPECT_EQ(record->CheckValid(), record->IsValid());
    }
}

}  // namespace
