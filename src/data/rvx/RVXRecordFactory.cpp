/*
 * Turns a 12-bit record type into a new record object through a table of function pointers. The
 * catalogue pairs the type number of each record class with a function that makes that class, a
 * compile-time check refuses a catalogue that would not fit the table, and MakeTable spreads the
 * entries over 256 slots indexed by type. CreateRVXRecord then needs one bounds check and one
 * lookup, and falls back to a raw record for an empty slot or a type beyond the table. A new class
 * needs its include and one catalogue line; the table follows from that.
 */
#include "data/rvx/RVXRecordFactory.h"

#include "data/rvx/RVXAngleValueRecord.h"
#include "data/rvx/RVXAttributeDefRecord.h"
#include "data/rvx/RVXAttributeNumberRecord.h"
#include "data/rvx/RVXAttributeTextRecord.h"
#include "data/rvx/RVXDatedValuesRecord.h"
#include "data/rvx/RVXDefaultsRecord.h"
#include "data/rvx/RVXDictEndRecord.h"
#include "data/rvx/RVXDictHeaderRecord.h"
#include "data/rvx/RVXDictItemRecord.h"
#include "data/rvx/RVXDoublePositionRecord.h"
#include "data/rvx/RVXEightValueRecord.h"
#include "data/rvx/RVXFeatureCodeRecord.h"
#include "data/rvx/RVXFeatureEndRecord.h"
#include "data/rvx/RVXFeatureStartRecord.h"
#include "data/rvx/RVXFeatureTypeExtraRecord.h"
#include "data/rvx/RVXFileHeaderRecord.h"
#include "data/rvx/RVXFiveValueRecord.h"
#include "data/rvx/RVXGpsTimeRecord.h"
#include "data/rvx/RVXHeightOffsetRecord.h"
#include "data/rvx/RVXMeasurementHeaderRecord.h"
#include "data/rvx/RVXMeasurementItemRecord.h"
#include "data/rvx/RVXMeasurementSecondItemRecord.h"
#include "data/rvx/RVXNoteRecord.h"
#include "data/rvx/RVXOffsetPositionValueRecord.h"
#include "data/rvx/RVXOffsetRecord.h"
#include "data/rvx/RVXPositionDoubleTimeRecord.h"
#include "data/rvx/RVXPositionRecord.h"
#include "data/rvx/RVXQualityRecord.h"
#include "data/rvx/RVXSatelliteGroupHeaderRecord.h"
#include "data/rvx/RVXSatelliteItemRecord.h"
#include "data/rvx/RVXSatelliteListRecord.h"
#include "data/rvx/RVXSatelliteModeListRecord.h"
#include "data/rvx/RVXSatelliteParameterRecord.h"
#include "data/rvx/RVXSatelliteParameterSetRecord.h"
#include "data/rvx/RVXSatelliteTimeRecord.h"
#include "data/rvx/RVXSatelliteWeekRecord.h"
#include "data/rvx/RVXSegmentEndRecord.h"
#include "data/rvx/RVXSegmentStartRecord.h"
#include "data/rvx/RVXSinglePositionRecord.h"
#include "data/rvx/RVXSingleValueRecord.h"
#include "data/rvx/RVXSixValueRecord.h"
#include "data/rvx/RVXStatisticsRecord.h"
#include "data/rvx/RVXThreeDoubleTimeRecord.h"
#include "data/rvx/RVXThreeValueDoubleTimeRecord.h"
#include "data/rvx/RVXThreeValueRecord.h"
#include "data/rvx/RVXTimedTextRecord.h"
#include "data/rvx/RVXTimedThreeValueRecord.h"
#include "data/rvx/RVXTwoDateRecord.h"
#include "data/rvx/RVXTwoValueRecord.h"
#include "data/rvx/RVXValueStatisticsRecord.h"
#include "data/rvx/RVXValueTextRecord.h"
#include "data/rvx/RVXWordValueRecord.h"
#include "data/rvx/RawRVXRecord.h"

#include <array>
#include <iterator>

namespace {

using Maker = std::unique_ptr<tRVXRecord> (*)();

// Gives every record class a maker of the same signature, so that its address fits Maker. The
// class must derive from tRVXRecord and have a default constructor, or its catalogue line does not
// compile.
template <typename TRecord>
std::unique_ptr<tRVXRecord> Make()
{
    return std::make_unique<TRecord>();
}

// Holds a plain function pointer, not a std::function, so that the catalogue and the table can be
// constexpr.
struct CatalogueEntry
{
    std::uint16_t type;
    Maker make;
};

// Takes the number from the class's own kType, so a catalogue line cannot pair a type with the
// maker of another class.
template <typename TRecord>
constexpr CatalogueEntry Entry()
{
    return {TRecord::kType, &Make<TRecord>};
}

// The catalogue: one line per record class. Every known type lies in 2..255.
constexpr CatalogueEntry kCatalogue[] = {
    Entry<tRVXGpsTimeRecord>(),
    Entry<tRVXDictHeaderRecord>(),
    Entry<tRVXDictItemRecord>(),
    Entry<tRVXDictEndRecord>(),
    Entry<tRVXAttributeDefRecord>(),
    Entry<tRVXFeatureTypeExtraRecord>(),
    Entry<tRVXFileHeaderRecord>(),
    // Feature, segment, attribute value and note records.
    Entry<tRVXFeatureStartRecord>(),
    Entry<tRVXFeatureEndRecord>(),
    Entry<tRVXFeatureCodeRecord>(),
    Entry<tRVXOffsetRecord>(),
    Entry<tRVXSegmentStartRecord>(),
    Entry<tRVXSegmentEndRecord>(),
    Entry<tRVXAttributeTextRecord>(),
    Entry<tRVXNoteRecord>(),
    Entry<tRVXAttributeNumberRecord>(),
    Entry<tRVXValueTextRecord>(),
    Entry<tRVXTimedTextRecord>(),
    // Position and quality records.
    Entry<tRVXSinglePositionRecord>(),
    Entry<tRVXPositionDoubleTimeRecord>(),
    Entry<tRVXThreeValueDoubleTimeRecord>(),
    Entry<tRVXDoublePosition21Record>(),
    Entry<tRVXQualityRecord>(),
    Entry<tRVXDoublePosition23Record>(),
    Entry<tRVXThreeDoubleTimeRecord>(),
    Entry<tRVXAngleValueRecord>(),
    Entry<tRVXThreeValueRecord>(),
    Entry<tRVXTwoValueRecord>(),
    Entry<tRVXPositionRecord>(),
    Entry<tRVXTimedThreeValueRecord>(),
    Entry<tRVXOffsetPositionValueRecord>(),
    // Satellite and measurement records.
    Entry<tRVXSatelliteListRecord>(),
    Entry<tRVXSatelliteModeListRecord>(),
    Entry<tRVXMeasurementHeaderRecord>(),
    Entry<tRVXMeasurementItemRecord>(),
    Entry<tRVXMeasurementSecondItemRecord>(),
    Entry<tRVXSatelliteWeekRecord>(),
    Entry<tRVXSatelliteTimeRecord>(),
    Entry<tRVXSatelliteParameterRecord>(),
    Entry<tRVXSatelliteParameterSetRecord>(),
    Entry<tRVXSatelliteGroupHeaderRecord>(),
    Entry<tRVXSatelliteGroupItemRecord>(),
    Entry<tRVXSatelliteItem82Record>(),
    // Statistics, height offset and value records.
    Entry<tRVXValueStatisticsRecord>(),
    Entry<tRVXStatisticsRecord>(),
    Entry<tRVXSixValueRecord>(),
    Entry<tRVXSingleValueRecord>(),
    Entry<tRVXDefaultsRecord>(),
    Entry<tRVXTwoDateRecord>(),
    Entry<tRVXDatedValuesRecord>(),
    Entry<tRVXHeightOffsetRecord>(),
    Entry<tRVXEightValueRecord>(),
    Entry<tRVXFiveValueRecord>(),
    Entry<tRVXWordValueRecord<243>>(),
    Entry<tRVXWordValueRecord<244>>(),
    Entry<tRVXWordValueRecord<245>>(),
    Entry<tRVXWordValueRecord<246>>(),
    Entry<tRVXWordValueRecord<247>>(),
};

// Compares each entry with those after it. The cost grows with the square of the catalogue, but it
// is paid in the static_assert below, at compile time.
constexpr bool HasEachTypeOnce()
{
    for (std::size_t i = 0; i < std::size(kCatalogue); ++i) {
        for (std::size_t j = i + 1; j < std::size(kCatalogue); ++j) {
            // Without this test the later of two entries with the same type would silently replace
            // the earlier one in MakeTable, and the earlier class would never be made.
            if (kCatalogue[i].type == kCatalogue[j].type) {
                return false;
            }
        }
        // The table has 256 slots, so 255 is the last type that can index it; 256 would already
        // write past its end.
        if (kCatalogue[i].type > 255) {
            return false;
        }
    }
    return true;
}

static_assert(HasEachTypeOnce(), "a record type is listed twice or lies above 255");

// Relies on the assertion above: with unique types up to 255, every entry gets a slot of its own
// and the order of the catalogue does not matter.
constexpr std::array<Maker, 256> MakeTable()
{
    // The empty braces set every slot to null, which is how CreateRVXRecord recognises a type
    // without a class.
    std::array<Maker, 256> table{};
    for (const CatalogueEntry& entry : kCatalogue) {
        table[entry.type] = entry.make;
    }
    return table;
}

// Being constexpr, the table is complete before any run-time initialisation, so the factory can be
// called from the constructor of a static object.
constexpr std::array<Maker, 256> kMakers = MakeTable();

}  // namespace

std::unique_ptr<tRVXRecord> CreateRVXRecord(std::uint16_t type)
{
    // The size test must come first, because type may be any 16-bit value: 300 fails it and the
    // table is not touched, while an unlisted type below 256 passes it and is stopped by the null
    // test.
    if (type < kMakers.size() && kMakers[type] != nullptr) {
        return kMakers[type]();
    }
    // The raw record receives the type, so a record of an unknown type can be written back under
    // its own number.
    return std::make_unique<tRawRVXRecord>(type);
}
