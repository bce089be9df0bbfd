/*
 * Builds feature objects from stored records and works out how many features are open at an entry.
 * LoadFeature looks at the type of the given entry; for an end entry it follows the linked value
 * back to the start entry and hands both records to CreateFeature. CreateFeature can also be given
 * records and lists already in memory, as happens when an open feature is closed. Failures come
 * back as null, and the records passed in are then destroyed.
 */
#include "data/features/FeatureFactory.h"

#include "data/entries/FeatureStartEntry.h"
#include "data/entries/NoteEntry.h"
#include "data/features/AreaFeature.h"
#include "data/features/EntryFile.h"
#include "data/features/FeatureAttributes.h"
#include "data/features/FeatureHost.h"
#include "data/features/FlagpinFeature.h"
#include "data/features/LineFeature.h"
#include "data/features/NotInFeature.h"
#include "data/features/NoteFeature.h"
#include "data/features/PointFeature.h"

#include <algorithm>

std::unique_ptr<tTypedFeature> CreateFeature(tFeatureHost& host,
                                             std::unique_ptr<tFeatureStartEntry> start,
                                             std::unique_ptr<tFeatureAttributes> attributes,
                                             std::optional<tOpenFeatureLists> lists)
{
    if (!start || !attributes) {
        return nullptr;
    }
    std::unique_ptr<tTypedFeature> feature;
    switch (start->GetStartRecord().GetKind()) {
    case 1:
        feature = std::make_unique<tPointFeature>(&host, host.GetCoordinateSystem());
        break;
    case 2:
        feature = std::make_unique<tLineFeature>(&host, host.GetCoordinateSystem());
        break;
    case 3:
        feature = std::make_unique<tAreaFeature>(&host, host.GetCoordinateSystem());
        break;
    case 4:
        feature = std::make_unique<tFlagpinFeature>(&host, host.GetCoordinateSystem());
        break;
    default:
        return nullptr;
    }
    feature->SetStartRecord(std::move(start));
    feature->SetAttributeRecord(std::move(attributes));
    // The end entry becomes the identifying index, which is the key the feature manager caches the
    // feature under.
    feature->SetEntryIndex(feature->GetEndEntry());
    if (lists) {
        feature->TakeOpenLists(std::move(*lists));
    }
    return feature;
}

std::unique_ptr<tFeature> LoadFeature(tFeatureHost& host, std::int32_t entryIndex)
{
    tEntryFile& file = host.GetEntryFile();
    if (!file.IsEntryIndex(entryIndex)) {
        return nullptr;
    }
    switch (file.GetEntryType(entryIndex)) {
    case tFeature::kEntryPosition: {
        auto run = std::make_unique<tNotInFeature>(&host, host.GetCoordinateSystem());
        // Only the last entry is set here; nothing at this point looks for where the run begins.
        run->SetLastEntryOnly(entryIndex);
        return run;
    }
    case tFeature::kEntryEnd: {
        auto attributes = file.LoadAttributeEntry(entryIndex);
        if (!attributes) {
            return nullptr;
        }
        const std::int32_t startIndex = attributes->GetLinkedValue();
        // A start has to lie before its end. An end at 9 that names 12, or itself, is refused.
        if (!file.IsEntryIndex(startIndex) || startIndex >= entryIndex) {
            return nullptr;
        }
        auto start = file.LoadStartEntry(startIndex);
        return CreateFeature(host, std::move(start), std::move(attributes));
    }
    case tFeature::kEntryNote: {
        std::unique_ptr<tStoreEntry> entry;
        if (file.LoadEntry(entryIndex, entry).IsError()) {
            return nullptr;
        }
        auto* note = dynamic_cast<tNoteEntry*>(entry.get());
        if (!note) {
            return nullptr;
        }
        // The cast pointer and the base pointer refer to one object, so the first owner lets go
        // before the second takes it; otherwise the note would be deleted twice.
        static_cast<void>(entry.release());
        return std::make_unique<tNoteFeature>(&host, host.GetCoordinateSystem(),
                                              std::unique_ptr<tNoteEntry>(note));
    }
    default:
        return nullptr;
    }
}

std::int32_t ComputeOpenDepth(tEntryFile& file, std::int32_t entryIndex)
{
    if (!file.IsEntryIndex(entryIndex)) {
        return 0;
    }
    // Every start before the first end opens a feature that this end (or
    // one after it) closes, so each lowers the depth found at that end.
    std::int32_t count = 0;
    const std::int32_t entries = file.GetEntryCount();
    for (std::int32_t i = entryIndex; i < entries; ++i) {
        if (file.HasSecondMark(i)) {
            continue;
        }
        const std::int32_t type = file.GetEntryType(i);
        if (type == tFeature::kEntryStart) {
            ++count;
        } else if (type == tFeature::kEntryEnd) {
            const auto set = file.LoadAttributeEntry(i);
            // An end whose attribute record can't be loaded counts as not nested. If one start is
            // met and the first end is nested, the result is 2 - 1 = 1: only the enclosing feature
            // is open at the entry.
            const std::int32_t depth = set && set->IsNested() ? 2 : 1;
            // The clamp covers a feature that lies wholly after the entry: one start, then an end
            // that is not nested, gives 1 - 1 = 0.
            return std::max(depth - count, 0);
        }
    }
    return 0;
}
