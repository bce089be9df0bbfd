/*
 * Builds positions from their entries and joins in data held by other entries they refer to. Read
 * loads the entry and passes it to Make, which looks up the referenced precision and values
 * through two caches keyed by entry index. The caches live as long as the reader and are not
 * refreshed, so later changes to those entries are not seen by it.
 */
#include "data/features/PositionReader.h"

#include "data/entries/PositionEntry.h"
#include "data/entries/PrecisionEntry.h"
#include "data/entries/RecordEntry.h"
#include "data/features/EntryFile.h"
#include "data/features/Feature.h"
#include "data/features/Position.h"
#include "data/rvx/RVXSixValueRecord.h"

#include <algorithm>

namespace {

constexpr std::int32_t kRecord43Entry = 14;

}  // namespace

tPositionReader::tPositionReader(tFeature& feature)
    : m_feature(feature)
    , m_file(feature.GetEntryFile())
{}

tPositionReader::~tPositionReader() = default;

// A failed load is cached too, as an item without a list, so it is not tried again for the next
// position. The null list is what tells the caller that nothing was found. The returned pointer
// stays valid as more items are added, because the map does not move its elements.
const tPositionReader::Precision* tPositionReader::FindPrecision(std::int32_t index)
{
    if (index < 0) {
        return nullptr;
    }
    auto found = m_precisions.find(index);
    if (found == m_precisions.end()) {
        Precision made;
        if (const auto entry = m_file.LoadOffsetEntry(index)) {
            made.summary = entry->GetSummary();
            made.list = std::make_unique<tPositionValueList>();
            // The entry's own count is limited to the number of slots before it is used to read
            // them.
            const std::size_t count =
                std::min<std::size_t>(entry->GetCount(), tPrecisionEntry::kSlotCount);
            for (std::size_t i = 0; i < count; ++i) {
                made.list->values[i] = entry->GetSlots()[i];
            }
            made.list->count = static_cast<std::int32_t>(count);
        }
        found = m_precisions.emplace(index, std::move(made)).first;
    }
    return found->second.list ? &found->second : nullptr;
}

// An index that gives no values is remembered as an empty optional, whether it was negative, of
// another type, unreadable or of another record class.
const std::optional<std::array<float, 4>>& tPositionReader::FindValues(std::int32_t index)
{
    auto found = m_values.find(index);
    if (found == m_values.end()) {
        std::optional<std::array<float, 4>> values;
        std::unique_ptr<tStoreEntry> entry;
        // The type test comes first, so an entry of another type is never loaded.
        if (index >= 0 && m_file.GetEntryType(index) == kRecord43Entry
            && !m_file.LoadEntry(index, entry).IsError()) {
            const auto* record = dynamic_cast<const tRecordEntry*>(entry.get());
            const auto* six =
                record ? dynamic_cast<const tRVXSixValueRecord*>(&record->GetRecord()) : nullptr;
            if (six) {
                values = std::array<float, 4>{six->GetValue(0), six->GetValue(1), six->GetValue(2),
                                              six->GetValue(3)};
            }
        }
        found = m_values.emplace(index, values).first;
    }
    return found->second;
}

std::unique_ptr<tPosition> tPositionReader::Make(const tPositionEntry& entry, bool deleted)
{
    auto position = std::make_unique<tPosition>(&m_feature, entry, deleted);
    if (const Precision* precision = FindPrecision(entry.GetPrecisionEntry())) {
        position->SetSummary(precision->summary);
        // The list is copied into the position, which leaves the cached one unchanged for other
        // positions that name the same entry.
        position->SetValueList(*precision->list);
    }
    if (entry.GetRecord43Entry() >= 0) {
        if (const auto& values = FindValues(entry.GetRecord43Entry())) {
            position->SetValues(*values);
        }
    }
    return position;
}

std::unique_ptr<tPosition> tPositionReader::Read(std::int32_t index)
{
    const auto entry = m_file.LoadPositionEntry(index);
    // The builder ignores a null position, so the result can be passed on to it unchecked.
    if (!entry) {
        return nullptr;
    }
    return Make(*entry, m_file.IsEntryFlagged(index));
}
