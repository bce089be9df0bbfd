/*
 * Turns a run of positions into one averaged position in two passes. The first feeds the usable
 * positions to the averager and remembers which ones it accepted; the second merges the optional
 * parts of just those. The count, weight sum and flags come from the averager, so they describe
 * the same accepted positions as the merged parts. The input positions are only read and stay with
 * the caller.
 */
#include "data/features/PositionAveraging.h"

#include "comui/coord/PositionAverager.h"
#include "core/formats/PrecisionValue.h"
#include "core/settings/ConfidenceFactors.h"
#include "data/features/Feature.h"
#include "data/features/Position.h"

#include <algorithm>
#include <cmath>

namespace {

// A four-value block marks a value not given with 1e38.
constexpr float kUnsetFloat = 1e38F;

void MergeValues(std::array<float, 4>& into, const std::array<float, 4>& from)
{
    for (std::size_t i = 0; i < into.size(); ++i) {
        const float value = from[i];
        if (value >= kUnsetFloat || !std::isfinite(value)) {
            continue;
        }
        // The unset marker is larger than real values, so it has to be replaced explicitly; a
        // plain maximum would keep it. Starting from 1e38, the values 2.5 and then 1.5 leave 2.5.
        if (into[i] >= kUnsetFloat || value > into[i]) {
            into[i] = value;
        }
    }
}

}  // namespace

std::unique_ptr<tAveragedPosition> MakeAveragedPosition(
    tFeature& feature,
    const std::vector<const tPosition*>& positions,
    const CtTime& time,
    bool averageDeleted)
{
    auto result = std::make_unique<tAveragedPosition>(&feature);
    CtPositionAverager averager(feature.GetCoordinateSystem());
    tPrecisionSummary summary;
    std::vector<const tPosition*> averaged;
    // For a deleted feature nothing is added unless asked for, and the result then has a count of
    // 0 and no optional parts.
    if (!feature.IsDeleted() || averageDeleted) {
        for (const tPosition* position : positions) {
            if (position->IsDeleted() || !position->HasPlace()) {
                continue;
            }
            const double precision = position->GetHorizontalPrecision();
            // The averager may refuse a position. Such a position must stay out of the list too,
            // or its values would be merged although its place was not averaged.
            if (!averager.Add(position->GetPositionObject(),
                              static_cast<std::uint32_t>(position->GetFlags()), precision)) {
                continue;
            }
            averaged.push_back(position);
            // The first summary is taken over whole, so the default one never takes part in a
            // merge.
            if (averager.GetCount() == 1) {
                summary = position->GetSummary();
            } else {
                summary.Merge(position->GetSummary());
            }
        }
    }

    const CtPosition average = averager.GetAverage();
    double latitude = kUnset;
    double longitude = kUnset;
    double height = kUnset;
    if (average.GetLatLongHeight(latitude, longitude, height)) {
        result->SetPoint({latitude, longitude, height});
    }
    result->SetTime(time);
    result->SetFlags(static_cast<std::int32_t>(averager.GetFlags()));
    result->SetAveragedCount(averager.GetCount());
    result->SetWeightSum(averager.GetWeightSum());
    result->SetSummary(summary);

    // A single position has no scatter to derive precision from, so it hands on its own parts.
    if (averaged.size() == 1) {
        result->CopyExtras(*averaged.front());
    } else if (averaged.size() > 1) {
        double horizontal = kUnset;
        double positional = kUnset;
        averager.GetPrecisions(horizontal, positional);
        // Both figures are needed to build the block; with either one unset the result has no
        // quality.
        if (IsSet(horizontal) && IsSet(positional)) {
            result->SetQuality(
                tPrecisionValue::FromHorizontalVertical(ScaleHorizontalPrecision(horizontal, 0),
                                                        ScalePositionalPrecision(positional, 0), 0)
                    .GetPrecision());
        }
        std::array<float, 4> values{kUnsetFloat, kUnsetFloat, kUnsetFloat, kUnsetFloat};
        bool anyValues = false;
        bool everyList = true;
        for (const tPosition* position : averaged) {
            if (const auto* block = position->GetValues()) {
                MergeValues(values, *block);
                anyValues = true;
            }
            // One position without a list rules out the union, since the result would then look
            // complete while lacking that position's numbers.
            everyList = everyList && position->GetValueList() != nullptr;
        }
        if (anyValues) {
            result->SetValues(values);
        }
        if (everyList) {
            tPositionValueList list = *averaged.front()->GetValueList();
            // The first list is the start, and the others add what it lacks: 3, 7 joined with 7, 9
            // gives 3, 7, 9.
            for (std::size_t i = 1; i < averaged.size(); ++i) {
                const tPositionValueList& other = *averaged[i]->GetValueList();
                const auto count = std::min<std::int32_t>(
                    other.count, static_cast<std::int32_t>(tPositionValueList::kCapacity));
                for (std::int32_t k = 0; k < count; ++k) {
                    static_cast<void>(list.AddMissing(other.values[static_cast<std::size_t>(k)]));
                }
            }
            result->SetValueList(list);
        }
    }
    return result;
}
