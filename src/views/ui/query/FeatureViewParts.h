#pragma once

#include "data/entries/FeatureStartEntry.h"
#include "data/features/TypedFeature.h"

#include <cstdint>

/// What the parts of the Edit Feature view share about the objects it shows.
namespace feature_view {

/// Points, Flagpins, lines and areas: objects with positions and attributes.
[[nodiscard]] inline bool IsPositional(const tFeature* feature)
{
    const std::int32_t kind = feature != nullptr ? feature->GetKind() : 0;
    return kind >= tFeature::kPoint && kind <= tFeature::kArea;
}

/// The status byte of the feature record; 0 without one.
[[nodiscard]] inline std::uint8_t StatusFlags(const tTypedFeature& typed)
{
    const tFeatureStartEntry* start = typed.GetStartRecord();
    return start != nullptr ? start->GetStartRecord().GetStatusFlags() : std::uint8_t{0};
}

}  // namespace feature_view
