/*
 * Walks a window of entry indices, forwards or backwards, and hands back the feature's own
 * positions and, on request, its segment markers. Both constructors reduce their input to a first
 * and last index and a starting depth. Next then moves through that window, using Enter and Leave
 * to follow how many features enclose the current entry. Whether an entry is yielded depends on
 * that depth compared with the depth at the start of the walk. GetEntryIndex refers to the item
 * Next gave last, so it has to be read before the next call.
 */
#include "data/features/FeatureEntryIterator.h"

#include "data/entries/FeatureStartEntry.h"
#include "data/features/EntryFile.h"
#include "data/features/Feature.h"
#include "data/features/FeatureAttributes.h"
#include "data/features/FeatureHost.h"
#include "data/features/NotInFeature.h"
#include "data/features/TypedFeature.h"

#include <algorithm>

tFeatureEntryIterator::tFeatureEntryIterator(tFeature& feature, std::int32_t mode, bool backward)
    : m_file(&feature.GetEntryFile())
    , m_mode(mode)
    , m_backward(backward)
{
    const std::int32_t count = m_file->GetEntryCount();
    if (auto* typed = dynamic_cast<tTypedFeature*>(&feature)) {
        // The start and end entries themselves stay outside the window: start 4 and end 9 give 5
        // to 8. With a negative end the window runs to the last entry.
        m_first = std::max(typed->GetStartEntry() + 1, 0);
        const std::int32_t end = typed->GetEndEntry();
        m_last = end >= 0 ? std::min(end - 1, count - 1) : count - 1;
        m_depth = 1;
    } else if (auto* run = dynamic_cast<tNotInFeature*>(&feature)) {
        m_first = std::max(run->GetFirstEntry(), 0);
        m_last = std::min(run->GetLastEntry(), count - 1);
        // A run with either bound unset gives an empty window, so the first Next returns End and
        // the depth is not looked up.
        if (run->GetFirstEntry() < 0 || run->GetLastEntry() < 0) {
            m_last = -1;
        }
        if (m_first <= m_last) {
            m_depth = feature.GetHost()->GetOpenDepth(backward ? m_last : m_first);
        }
    } else {
        m_last = -1;
    }
    m_baseDepth = m_depth;
    // A walk that begins inside a feature accepts positions at depth 1 from the outset; one that
    // begins at depth 0 decides this anew in Enter.
    m_levelOneCounts = m_baseDepth >= 1;
    m_next = backward ? m_last : m_first;
}

tFeatureEntryIterator::tFeatureEntryIterator(tEntryFile& file,
                                             std::int32_t first,
                                             std::int32_t last,
                                             std::int32_t depth,
                                             std::int32_t mode,
                                             bool backward)
    : m_file(&file)
    , m_first(std::max(first, 0))
    , m_last(std::min(last, file.GetEntryCount() - 1))
    , m_depth(std::max(depth, 0))
    , m_baseDepth(std::max(depth, 0))
    , m_mode(mode)
    , m_backward(backward)
    , m_levelOneCounts(m_baseDepth >= 1)
{
    m_next = backward ? m_last : m_first;
}

std::int32_t tFeatureEntryIterator::StartOfEnd(std::int32_t endIndex) const
{
    const auto set = m_file->LoadAttributeEntry(endIndex);
    return set ? set->GetLinkedValue() : -1;
}

bool tFeatureEntryIterator::CountsForRun(std::int32_t startIndex) const
{
    if (!m_file->IsEntryIndex(startIndex) || !m_file->IsEntryFlagged(startIndex)) {
        return false;
    }
    const auto start = m_file->LoadStartEntry(startIndex);
    if (!start) {
        return false;
    }
    const std::uint8_t kind = start->GetStartRecord().GetKind();
    return kind == 2 || kind == 3;
}

void tFeatureEntryIterator::Enter(std::int32_t startIndex)
{
    ++m_depth;
    // Only the step from 0 to 1 decides whether positions count. Deeper levels are judged by depth
    // alone in Next.
    if (m_depth == 1) {
        // A feature at the level of a top-level run.
        m_levelOneCounts = CountsForRun(startIndex);
    }
}

void tFeatureEntryIterator::Leave()
{
    m_depth = std::max(m_depth - 1, 0);
}

tFeatureEntryIterator::Item tFeatureEntryIterator::Next()
{
    while (m_next >= m_first && m_next <= m_last) {
        const std::int32_t i = m_next;
        m_next += m_backward ? -1 : 1;
        if (m_file->HasSecondMark(i)) {
            continue;
        }
        const std::int32_t type = m_file->GetEntryType(i);
        if (type == tFeature::kEntryStart) {
            if (m_backward) {
                Leave();
            } else {
                Enter(i);
            }
            continue;
        }
        if (type == tFeature::kEntryEnd) {
            if (m_backward) {
                // Walking backwards, an end entry opens a feature and a start entry closes it. The
                // start index matters only when the depth goes from 0 to 1, so the attribute
                // record is not loaded at other depths and -1 is passed instead.
                Enter(m_depth == 0 ? StartOfEnd(i) : -1);
            } else {
                Leave();
            }
            continue;
        }
        // With a base depth of 1, depth 2 is skipped. With a base depth of 0, depth 2 is skipped
        // too, and depth 1 passes only if CountsForRun accepted the feature.
        const bool skipping =
            m_depth > std::max(m_baseDepth, 1) || (m_depth == 1 && !m_levelOneCounts);
        if (skipping) {
            continue;
        }
        m_current = i;
        if (type == tFeature::kEntryPosition) {
            return Item::Position;
        }
        if (m_mode == kSegments && type == tFeature::kEntrySegmentStart) {
            // The marker met first in a backward walk is the stored end, so the two are swapped
            // and the caller sees a start before its end in either direction.
            return m_backward ? Item::SegmentEnd : Item::SegmentStart;
        }
        if (m_mode == kSegments && type == tFeature::kEntrySegmentEnd) {
            return m_backward ? Item::SegmentStart : Item::SegmentEnd;
        }
    }
    m_current = -1;
    return Item::End;
}
