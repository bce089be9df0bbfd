#pragma once

#include "data/features/TypedFeature.h"

#include <cstdint>
#include <vector>

/// A feature still being read or captured: its start entry carries the
/// second mark and the open flag 0x10 until it is closed. Its positions grow
/// as they arrive; it remembers each segment's first and last position and
/// its markers, which the finished feature takes over.
class tOpenFeature : public tTypedFeature
{
public:
    tOpenFeature(tFeatureHost* host, CtCoordinateSystem system);

    /// Only the deleted bit of the start entry counts (the second mark lies
    /// on it while it is open).
    [[nodiscard]] bool IsDeleted() const override;
    /// Marks the start entry (and the end entry when there is one) deleted.
    void Delete() override;
    /// Clears those marks.
    void Undelete() override;

    /// A segment's first position, with the start marker's entry.
    void RecordSegmentStart(std::int32_t firstPosition, std::int32_t startMarker);
    /// The last segment's last position, with the end marker's entry.
    void RecordSegmentEnd(std::int32_t lastPosition, std::int32_t endMarker);
    /// Appends the record in place of every position so far: once the file
    /// keeps it, those are marked deleted with the second mark and the list
    /// holds the new one alone. A record the file refuses leaves the feature
    /// as it was (false).
    [[nodiscard]] bool ReplacePositions(tPositionEntry& record);
    /// The positions and segments for the finished feature; the open
    /// feature keeps none.
    [[nodiscard]] tOpenFeatureLists TakeLists();

    [[nodiscard]] const std::vector<tOpenFeatureLists::Segment>& GetSegments() const
    {
        return m_segments;
    }

protected:
    /// The positions so far, each by itself.
    [[nodiscard]] std::unique_ptr<tPositionList> MakePositionList() override;

private:
    std::vector<tOpenFeatureLists::Segment> m_segments;
};
