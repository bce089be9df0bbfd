/*
 * Keeps a small stack of spans for features still being captured. A start entry pushes a span of
 * no width, later position entries move the right edge of the top span, and the end of a capture
 * pops it. After a rebuild, the entries from the outer open feature's start onward are replayed to
 * find where its bar should end. m_captureCount is both the stack's depth and the index of the
 * next free slot.
 */
#include "data/capture/DataCapture.h"
#include "data/entries/PositionEntry.h"
#include "data/features/Feature.h"
#include "data/features/FeatureManager.h"
#include "data/features/OpenFeature.h"
#include "data/file/RVXDataFile.h"
#include "graphics/paint/LineStyle.h"
#include "views/timeline/TimeBars.h"
#include "views/timeline/TimeLineModel.h"

#include <cmath>
#include <cstdint>
#include <memory>

// The bars of the features being captured: one for each open feature, up to
// two deep, growing as their positions arrive.

CtTime tTimeLineModel::EntryTime(std::int32_t entry) const
{
    // An entry that can't be loaded gives an unset time, which SecondsFromOrigin turns into NaN
    // and ExtendCaptureBar then ignores.
    const std::unique_ptr<tPositionEntry> position =
        m_document.features.GetDataFile().LoadPositionEntry(entry);
    return position ? position->GetTime() : CtTime();
}

void tTimeLineModel::PushCaptureBar(std::int32_t entry)
{
    if (!m_built || m_captureLayer == nullptr || m_captureCount >= kCaptureDepth) {
        return;  // a third capture has no bar: the stack holds two
    }
    const std::unique_ptr<tFeatureStartEntry> start =
        m_document.features.GetDataFile().LoadStartEntry(entry);
    // A missing start entry and an unset time both end as NaN, and the stack stays as it was.
    const double x = start ? SecondsFromOrigin(start->GetTime()) : std::nan("");
    if (!std::isfinite(x)) {
        return;
    }
    // With the count at 0 the bar lies on the base line; with the count at 1 it is raised, so the
    // two don't cover each other.
    m_captureBars[static_cast<std::size_t>(m_captureCount)] =
        std::make_unique<tSpanBar>(-1, *m_list, m_captureLayer, x, x, m_captureCount > 0,
                                   static_cast<tLineStyleBase*>(m_barLine), m_barFill);
    ++m_captureCount;
}

void tTimeLineModel::PopCaptureBar()
{
    if (m_captureCount == 0) {
        return;
    }
    // Lowered first, so that the count indexes the top slot: 2 becomes 1, the second bar. Remove
    // is needed because the bar's destructor would leave its item in the list.
    --m_captureCount;
    std::unique_ptr<tSpanBar> bar =
        std::move(m_captureBars[static_cast<std::size_t>(m_captureCount)]);
    bar->Remove();
}

void tTimeLineModel::ExtendCaptureBar(std::int32_t entry)
{
    if (!m_built || m_captureCount == 0) {
        return;
    }
    const tRVXDataFile& file = m_document.features.GetDataFile();
    if (file.IsEntryFlagged(entry)) {
        return;
    }
    const std::int32_t type = file.GetEntryType(entry);
    if (type != tFeature::kEntryPosition && type != 17) {
        return;
    }
    const double x = SecondsFromOrigin(EntryTime(entry));
    if (!std::isfinite(x)) {
        return;
    }
    m_captureBars[static_cast<std::size_t>(m_captureCount - 1)]->SetEnd(x);
    m_host.OnDataAppended();
}

void tTimeLineModel::RestoreCaptureBars()
{
    if (m_document.capture.GetDepth() == 0) {
        return;
    }
    const tRVXDataFile& file = m_document.features.GetDataFile();
    const tOpenFeature* outer = m_document.features.GetOpenFeatureAt(1);
    const std::int32_t first = outer != nullptr ? outer->GetStartEntry() : -1;
    if (first < 0) {
        return;
    }
    int depth = 0;
    std::int32_t last = -1;
    const std::int32_t count = file.GetEntryCount();
    for (std::int32_t entry = first; entry < count; ++entry) {
        const std::uint8_t flags = file.GetEntryFlags(entry);
        // Entries with 0x02 but not 0x10 are passed over: 0x02 is skipped, 0x12 and 0x10 are read.
        if ((flags & 0x02) != 0 && (flags & 0x10) == 0) {
            continue;
        }
        switch (file.GetEntryType(entry)) {
        case tFeature::kEntryStart:
            ++depth;
            if (entry == first && m_captureCount == 0) {
                PushCaptureBar(entry);
                last = -1;
            }
            break;
        case tFeature::kEntryPosition:
        case 17:
            // depth is starts minus ends so far. With the outer bar pushed, positions at depth 1
            // count and those inside a nested feature don't: for start, A, start, B, end, C the
            // last one is C.
            if (depth == m_captureCount) {
                last = entry;
            }
            break;
        case tFeature::kEntryEnd:
            --depth;
            break;
        default:
            break;
        }
    }
    // One call is enough, since SetEnd replaces the edge instead of adding to it.
    if (m_captureCount > 0 && last != -1) {
        ExtendCaptureBar(last);
    }
}
