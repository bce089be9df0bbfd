#include "data/rvx/RVXRecordFactory.h"

#include "data/rvx/RVXAttributeDefRecord.h"
#include "data/rvx/RVXDictEndRecord.h"
#include "data/rvx/RVXDictHeaderRecord.h"
#include "data/rvx/RVXDictItemRecord.h"
#include "data/rvx/RVXFeatureTypeExtraRecord.h"
#include "data/rvx/RVXFileHeaderRecord.h"
#include "data/rvx/RVXGpsTimeRecord.h"
#include "data/rvx/RawRVXRecord.h"

#include <array>
#include <iterator>

namespace {

using Maker = std::unique_ptr<tRVXRecord> (*)();

template <typename TRecord>
std::unique_ptr<tRVXRecord> Make()
{
    return std::make_unique<TRecord>();
}

struct CatalogueEntry
{
    std::uint16_t type;
    Maker make;
};

template <typename TRecord>
constexpr CatalogueEntry Entry()
{
    return {TRecord::kType, &Make<TRecord>};
}

// The catalogue: one line per record class. Every known type lies in 2..255.
constexpr CatalogueEntry kCatalogue[] = {
    Entry<tRVXGpsTimeRecord>(),      Entry<tRVXDictHeaderRecord>(),
    Entry<tRVXDictItemRecord>(),     Entry<tRVXDictEndRecord>(),
    Entry<tRVXAttributeDefRecord>(), Entry<tRVXFeatureTypeExtraRecord>(),
    Entry<tRVXFileHeaderRecord>(),
};

constexpr bool HasEachTypeOnce()
{
    for (std::size_t i = 0; i < std::size(kCatalogue); ++i) {
        for (std::size_t j = i + 1; j < std::size(kCatalogue); ++j) {
            if (kCatalogue[i].type == kCatalogue[j].type) {
                return false;
            }
        }
        if (kCatalogue[i].type > 255) {
            return false;
        }
    }
    return true;
}

static_assert(HasEachTypeOnce(), "a record type is listed twice or lies above 255");

constexpr std::array<Maker, 256> MakeTable()
{
    std::array<Maker, 256> table{};
    for (const CatalogueEntry& entry : kCatalogue) {
        table[entry.type] = entry.make;
    }
    return table;
}

constexpr std::array<Maker, 256> kMakers = MakeTable();

}  // namespace

std::unique_ptr<tRVXRecord> CreateRVXRecord(std::uint16_t type)
{
    if (type < kMakers.size() && kMakers[type] != nullptr) {
        return kMakers[type]();
    }
    return std::make_unique<tRawRVXRecord>(type);
}
