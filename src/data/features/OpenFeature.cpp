/*
 * Keeps the positions and segment bounds of a feature that is still growing, and hands both over
 * when it is finished. Segments are recorded as a start followed by an end, and the end applies to
 * the newest segment. Deletion is held in the file's entries, not in this object, so IsDeleted
 * asks the file each time.
 */
#include "data/features/OpenFeature.h"

#include "data/features/EntryFile.h"

namespace {

// Room reserved up front, not a limit: longer lists simply grow.
constexpr std::size_t kInitialRoom = 256;

}  // namespace

tOpenFeature::tOpenFeature(tFeatureHost* host, CtCoordinateSystem system)
    : tTypedFeature(host, std::move(system), kOpen)
{}

bool tOpenFeature::IsDeleted() const
{
    return GetEntryFile().IsEntryDeleted(GetStartEntry());
}

void tOpenFeature::Delete()
{
    GetEntryFile().DeleteEntry(GetStartEntry());
    // A negative index means that there is no end entry to mark yet.
    if (GetEndEntry() >= 0) {
        GetEntryFile().DeleteEntry(GetEndEntry());
    }
}

void tOpenFeature::Undelete()
{
    GetEntryFile().UndeleteEntry(GetStartEntry());
    if (GetEndEntry() >= 0) {
        GetEntryFile().UndeleteEntry(GetEndEntry());
    }
}

void tOpenFeature::RecordSegmentStart(std::int32_t firstPosition, std::int32_t startMarker)
{
    tOpenFeatureLists::Segment segment;
    segment.firstPosition = firstPosition;
    segment.startMarker = startMarker;
    m_segments.push_back(segment);
}

void tOpenFeature::RecordSegmentEnd(std::int32_t lastPosition, std::int32_t endMarker)
{
    // An end without a start, or a second end for the same segment, is ignored: after ends at 9
    // and then 12 the segment keeps 9.
    if (m_segments.empty() || m_segments.back().lastPosition >= 0) {
        return;
    }
    m_segments.back().lastPosition = lastPosition;
    m_segments.back().endMarker = endMarker;
}

bool tOpenFeature::ReplacePositions(tPositionEntry& record)
{
    // The old lists are set aside, not dropped, so that a refused record can be undone by moving
    // them back.
    tPositionList before = std::move(GetPositions());
    std::vector<tOpenFeatureLists::Segment> segments = std::move(m_segments);
    m_segments.clear();
    auto list = std::make_unique<tPositionList>();
    list->reserve(kInitialRoom);
    SetPositionList(std::move(list));
    if (!AppendPositionRecord(record, false)) {
        GetPositions() = std::move(before);
        m_segments = std::move(segments);
        return false;
    }
    tEntryFile& file = GetEntryFile();
    // Only reached once the new record is kept; marking the old entries sooner would lose them if
    // the append failed.
    for (const auto& position : before) {
        const std::int32_t index = position->GetEntryIndex();
        file.DeleteEntry(index);
        file.SetEntryReplaced(index);
    }
    return true;
}

tOpenFeatureLists tOpenFeature::TakeLists()
{
    tOpenFeatureLists lists;
    lists.positions = std::move(GetPositions());
    lists.segments = std::move(m_segments);
    m_segments.clear();
    auto empty = std::make_unique<tPositionList>();
    SetPositionList(std::move(empty));
    return lists;
}

std::unique_ptr<tPositionList> tOpenFeature::MakePositionList()
{
    // A deleted point does not take this branch and still lists its positions.
    if (IsDeleted() && !IsPointFeature()) {
        // The positions of a deleted line or area went to the run outside
        // features; the feature lists none, as it does when read back.
        auto list = std::make_unique<tPositionList>();
        list->reserve(kInitialRoom);
        return list;
    }
    return BuildPlainList(kInitialRoom);
}
