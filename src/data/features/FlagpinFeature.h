#pragma once

#include "comui/time/TimeSpan.h"
#include "data/entries/PositionEntry.h"
#include "data/features/TypedFeature.h"
#include "resources/ResourceIds.h"

#include <memory>

class tFlagpinLogBase;

/// The point of a moment between two positions, in proportion to the times
/// (x, y, z each; a height unset at either end stays unset). The point
/// before when the two times leave no gap around the moment; unset when
/// either position has no place.
[[nodiscard]] tPoint3 InterpolateFlagpinPoint(const tPoint3& before,
                                              const CtTime& beforeTime,
                                              const tPoint3& after,
                                              const CtTime& afterTime,
                                              const CtTime& time);

/// A Flagpin: a feature that marks one moment. Its one position is
/// interpolated in time between the positions logged before and after it
/// and kept in its attribute record.
///
/// A position logged at exactly the Flagpin's time counts as the position
/// before; a gap equal to the maximum passes the check.
class tFlagpinFeature : public tTypedFeature
{
public:
    /// Messages of the checks.
    static constexpr int kMessageNoAfter = str::kFlagpinNoPositionAfter;
    static constexpr int kMessageGapBefore = str::kFlagpinGapBefore;
    static constexpr int kMessageGapAfter = str::kFlagpinGapAfter;
    static constexpr int kMessageNoBefore = 7568;

    tFlagpinFeature(tFeatureHost* host, CtCoordinateSystem system);
    ~tFlagpinFeature() override;

    /// 0 for a Flagpin nested in a live feature, else 2.
    [[nodiscard]] std::int32_t GetPositionMode() const override;
    /// Flagpins keep none of an open feature's positions.
    void TakeOpenLists(tOpenFeatureLists lists) override;
    /// Flagpins have no vertices to delete.
    void DeletePositions(const std::vector<std::int32_t>& numbers) override;

    /// Finds the positions logged before and after the Flagpin's time,
    /// among the position entries neither deleted nor marked: walking
    /// forwards from the start entry, every position timed before becomes
    /// the one before, and the first timed after becomes the one after and
    /// ends the walk; walking backwards from the start entry, the first
    /// position timed before is the candidate before (used only when the
    /// forward walk found none) and every position timed after met on the
    /// way becomes the one after.
    void FindNeighbours();
    /// Checks, in this order: a position before (7568), the gap before
    /// within the maximum (7562), a position after (7561), the gap after
    /// (7563). The first failure is written to the log when there is one.
    [[nodiscard]] bool CheckNeighbours(const CtTimeSpan& maximumGap, tFlagpinLogBase* log);
    /// The point between the neighbours in proportion to the times; the
    /// before neighbour's point when both lie at the Flagpin's time; unset
    /// without both neighbours or when either has no place.
    [[nodiscard]] tPoint3 InterpolatePoint() const;
    /// Finds and checks the neighbours and stores the point (unset when the
    /// check failed), the shared position flags and the merged precision
    /// summary in the attribute record, rewrites it and sends event 4
    /// unless the data file is being read.
    void Resolve(const CtTimeSpan& maximumGap, tFlagpinLogBase* log);
    /// After the Flagpins of a file are resolved: when the position before
    /// lies after the start entry, writes the feature and attribute records
    /// again at the end of the store, so the Flagpin follows its neighbour,
    /// and has the manager re-key it.
    void MoveAfterNeighbour();

    [[nodiscard]] const tPositionEntry* GetPositionBefore() const { return m_before.get(); }
    [[nodiscard]] const tPositionEntry* GetPositionAfter() const { return m_after.get(); }
    /// Span from the position before to the Flagpin, and from the Flagpin to
    /// the position after; unset without that neighbour.
    [[nodiscard]] CtTimeSpan GetTimeBefore() const;
    [[nodiscard]] CtTimeSpan GetTimeAfter() const;

protected:
    [[nodiscard]] std::unique_ptr<tPositionList> MakePositionList() override;
    [[nodiscard]] std::unique_ptr<std::vector<CtPosition>> MakeCoordinateList() override;

private:
    std::unique_ptr<tPositionEntry> m_before;
    std::unique_ptr<tPositionEntry> m_after;
};
