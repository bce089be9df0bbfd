#pragma once

#include <cstdint>

class tFeature;
class tEntryFile;

/// Walks the entries of a feature and yields its own positions, and in
/// segment mode the segment markers. A typed feature's walk runs between its
/// start and end entry at depth 1; a not-in-feature run's walk runs from its
/// first to its last entry at the open depth there.
///
/// Entries with the second mark are passed over. A nested feature's
/// positions are skipped, except those of a deleted line or area met at the
/// walk's own level when the walk starts at depth 0 (a top-level run), whose
/// positions belong to the run. Deleted positions are yielded. The depth
/// never goes below 0, and the walk stays inside the store.
class tFeatureEntryIterator
{
public:
    enum Mode : std::int32_t
    {
        kPositions = 0,
        kSegments = 3,  ///< segment markers are yielded too
    };

    enum class Item
    {
        End,
        Position,
        SegmentStart,
        SegmentEnd,
    };

    tFeatureEntryIterator(tFeature& feature, std::int32_t mode, bool backward = false);
    /// A walk over the entries first..last inclusive starting at a depth.
    tFeatureEntryIterator(tEntryFile& file,
                          std::int32_t first,
                          std::int32_t last,
                          std::int32_t depth,
                          std::int32_t mode,
                          bool backward);

    /// The next item; End when the walk is over.
    Item Next();
    /// The entry index of the item Next gave.
    [[nodiscard]] std::int32_t GetEntryIndex() const { return m_current; }

private:
    /// Whether the feature started at a start entry has its positions
    /// counted by a top-level walk: a deleted line or area.
    [[nodiscard]] bool CountsForRun(std::int32_t startIndex) const;
    /// The start index an end entry names, -1 when unreadable.
    [[nodiscard]] std::int32_t StartOfEnd(std::int32_t endIndex) const;
    void Enter(std::int32_t startIndex);
    void Leave();

    tEntryFile* m_file;
    std::int32_t m_first = 0;
    std::int32_t m_last = -1;
    std::int32_t m_next = 0;
    std::int32_t m_current = -1;
    std::int32_t m_depth = 0;
    std::int32_t m_baseDepth = 0;
    std::int32_t m_mode = kPositions;
    bool m_backward = false;
    bool m_levelOneCounts = false;
};
