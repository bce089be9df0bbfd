#pragma once

#include "comui/time/Time.h"

#include <memory>
#include <vector>

class tAveragedPosition;
class tFeature;
class tPosition;

/// Averages a run of positions into one averaged position of the feature.
///
/// Unless the feature is deleted (or averaging a deleted feature was asked
/// for), every position of the run that is not deleted and has a finite
/// place is added, weighted by its horizontal precision. The result has the
/// average place, the given time, the flags all averaged positions share,
/// the count and weight sum, and the merged precision summary. With exactly
/// one position it copies that position's quality block, values and
/// satellite list. With more it gets a quality block from the scatter when
/// both scatter figures are set, the largest of each of the four values
/// over the positions that have them, and the union of the satellite lists
/// (at most 32 numbers; further ones are dropped) only when every averaged
/// position has a list.
[[nodiscard]] std::unique_ptr<tAveragedPosition> MakeAveragedPosition(
    tFeature& feature,
    const std::vector<const tPosition*>& positions,
    const CtTime& time,
    bool averageDeleted = false);
