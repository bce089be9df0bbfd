#pragma once

#include "data/features/TypedFeature.h"

#include <cstdint>
#include <memory>
#include <optional>

class tFeature;
class tFeatureAttributes;
class tFeatureHost;
class tFeatureStartEntry;
class tEntryFile;

/// Makes a finished feature of the class the start record's type byte
/// names (1 point, 2 line, 3 area, 4 Flagpin) from its start and attribute
/// records and, for a feature closed from an open one, its lists. Any other
/// type byte, or a missing record, discards the parts: null.
[[nodiscard]] std::unique_ptr<tTypedFeature> CreateFeature(
    tFeatureHost& host,
    std::unique_ptr<tFeatureStartEntry> start,
    std::unique_ptr<tFeatureAttributes> attributes,
    std::optional<tOpenFeatureLists> lists = std::nullopt);

/// Loads the feature an entry identifies: a position entry gives a
/// not-in-feature run ending there, an attribute record the feature whose
/// start it names, a note its note. Null for any other entry, an index
/// outside the store, or a start index that names no start record.
[[nodiscard]] std::unique_ptr<tFeature> LoadFeature(tFeatureHost& host, std::int32_t entryIndex);

/// The number of features open at an entry, from the first end entry
/// found walking forwards (marked entries passed over): 2 for a nested
/// feature and 1 otherwise, less one for every start entry met before it;
/// never below 0; 0 when no end follows.
[[nodiscard]] std::int32_t ComputeOpenDepth(tEntryFile& file, std::int32_t entryIndex);
