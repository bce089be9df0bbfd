#pragma once

#include "data/rvx/FixedRVXRecord.h"
#include "data/rvx/RVXStatisticsRecord.h"

/// Type 2: 4 bytes carried through, then four doubles under the statistics
/// rule of type 3 in the same order. No reader of the program interprets it.
class tRVXValueStatisticsRecord : public tFixedRVXRecord<tRVXValueStatisticsRecord, 2, 36>
{
public:
    [[nodiscard]] bool IsValid() const override
    {
        return tRVXStatisticsRecord::IsStatisticsRule(Get<double>(4), Get<double>(12),
                                                      Get<double>(20), Get<double>(28));
    }
};
