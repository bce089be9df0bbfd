#pragma once

#include "data/features/TypedFeature.h"

#include <memory>

/// A point feature: its positions averaged into one position.
class tPointFeature : public tTypedFeature
{
public:
    tPointFeature(tFeatureHost* host, CtCoordinateSystem system);

    void TakeOpenLists(tOpenFeatureLists lists) override;
    /// The number of positions averaged; 0 when deleted.
    [[nodiscard]] std::int32_t GetLivePositionCount() override;
    /// A point deletes and undeletes all its entries at once.
    void DeletePositions(const std::vector<std::int32_t>& numbers) override;
    void DeletePosition(std::int32_t index, bool remove, bool mark) override;
    void UndeletePosition(std::int32_t index) override;
    void UndeleteAllPositions() override;

    /// The averaged position of a deleted point, built from its entries
    /// (the list of a deleted point is empty); the first position otherwise.
    [[nodiscard]] std::unique_ptr<tAveragedPosition> GetAveragedPosition();

protected:
    [[nodiscard]] std::unique_ptr<tPositionList> MakePositionList() override;
    [[nodiscard]] std::unique_ptr<std::vector<CtPosition>> MakeCoordinateList() override;

private:
    std::unique_ptr<tAveragedPosition> AverageEntries(bool averageDeleted);
};
