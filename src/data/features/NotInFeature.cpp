/*
 * Maintains a run of positions by the indices of its first and last entries in the data file.
 * Appending a position moves the last entry forward, and with it the run-end flag if the run had
 * been ended. The first entry may be unknown (-1); GetFirstEntry then finds it by walking the file
 * back from the last entry. Other features may lie within a run, so that walk steps over them, but
 * goes through deleted lines and areas whose positions belong to the run.
 */
#include "data/features/NotInFeature.h"

#include "data/entries/FeatureStartEntry.h"
#include "data/entries/PositionEntry.h"
#include "data/features/EntryFile.h"
#include "data/features/FeatureAttributes.h"
#include "data/features/FeatureHost.h"

tNotInFeature::tNotInFeature(tFeatureHost* host, CtCoordinateSystem system)
    : tFeature(host, std::move(system), kNotInFeature)
{}

void tNotInFeature::ForgetDerivedData()
{
    tFeature::ForgetDerivedData();
    m_firstEntry = -1;
}

bool tNotInFeature::AppendPositionRecord(tPositionEntry& record, bool deleted)
{
    if (HasPositionList()) {
        if (!tFeature::AppendPositionRecord(record, deleted)) {
            return false;
        }
    } else {
        std::int32_t index = -1;
        if (GetEntryFile().AddEntry(record, deleted, index).IsError()) {
            return false;
        }
        if (!GetEntryFile().IsReading()) {
            GetHost()->Notify(kFeaturePositionAdded, this, -1);
        }
    }
    // Both must be unset for this to be the run's first position. When just the first entry has
    // been forgotten, earlier positions exist, and it must stay -1 so that GetFirstEntry looks for
    // it.
    if (m_firstEntry < 0 && m_lastEntry < 0) {
        m_firstEntry = record.GetIndex();
    }
    SetLastEntry(record.GetIndex());
    return true;
}

// A deleted position takes the next number without using it up: from 5 on, a live, a deleted and a
// live position get 5, 6 and 6. The first and last entries are not changed here.
void tNotInFeature::AdoptPositions(tPositionList positions)
{
    tPositionList& list = GetPositions();
    std::int32_t number = GetNextPositionNumber();
    for (auto& position : positions) {
        position->SetFeature(this);
        position->SetNumber(number);
        if (!position->IsDeleted()) {
            ++number;
        }
        list.push_back(std::move(position));
    }
}

// The flag moves only if the old last entry carries it, so a run not yet ended stays without one.
// m_lastEntry must keep its old value until the flags are done.
void tNotInFeature::SetLastEntry(std::int32_t index)
{
    tEntryFile& file = GetEntryFile();
    if (m_lastEntry != index && file.IsEntryIndex(m_lastEntry)
        && (file.GetEntryFlags(m_lastEntry) & tEntryFile::kRunEnd) != 0) {
        file.ClearEntryFlags(m_lastEntry, tEntryFile::kRunEnd);
        file.SetEntryFlags(index, tEntryFile::kRunEnd);
    }
    SetLastEntryOnly(index);
}

void tNotInFeature::SetLastEntryOnly(std::int32_t index)
{
    m_lastEntry = index;
    SetEntryIndex(index);
}

// A result of -1 is not remembered: the next call walks again.
std::int32_t tNotInFeature::GetFirstEntry()
{
    if (m_firstEntry < 0) {
        m_firstEntry = FindFirstEntry();
    }
    return m_firstEntry;
}

bool tNotInFeature::IsDeletedLineOrArea(tEntryFile& file, std::int32_t start)
{
    if (!file.IsEntryFlagged(start) || (file.GetEntryFlags(start) & tEntryFile::kOpenStart) != 0) {
        return false;
    }
    const auto record = file.LoadStartEntry(start);
    const std::uint8_t kind = record ? record->GetStartRecord().GetKind() : 0;
    return kind == 2 || kind == 3;
}

// Suppose positions 8 and 9 follow a live feature with start 4 and end 7. From 9 the walk reaches
// 8, jumps from 7 to 4 and goes on at 3: a position there joins the run, unless it carries the
// run-end flag of an earlier run.
std::int32_t tNotInFeature::FindFirstEntry() const
{
    tEntryFile& file = GetEntryFile();
    if (!file.IsEntryIndex(m_lastEntry)) {
        return -1;
    }
    std::int32_t first = -1;
    std::int32_t enteredStart = -1;  // start of a deleted feature whose positions count
    for (std::int32_t i = m_lastEntry; i >= 0; --i) {
        if (file.HasSecondMark(i)) {
            continue;
        }
        const std::int32_t type = file.GetEntryType(i);
        if (type == kEntryPosition) {
            if (i != m_lastEntry && (file.GetEntryFlags(i) & tEntryFile::kRunEnd) != 0) {
                break;
            }
            first = i;
        } else if (type == kEntryEnd) {
            const auto set = file.LoadAttributeEntry(i);
            const std::int32_t start = set ? set->GetLinkedValue() : -1;
            // A start at or after i would send the walk forwards, so the link is checked before it
            // is followed.
            if (start < 0 || start >= i || file.GetEntryType(start) != kEntryStart) {
                continue;  // damaged: walk on entry by entry
            }
            const bool counts = set->GetNestedState() == 0 && IsDeletedLineOrArea(file, start);
            if (counts) {
                enteredStart = start;
            } else {
                i = start;  // the loop steps to the entry before the start
            }
        } else if (type == kEntryStart) {
            if (i == enteredStart) {
                enteredStart = -1;
                continue;
            }
            if (IsDeletedLineOrArea(file, i)) {
                // The run ends among the positions of a deleted line or area
                // (the file's last, or the last before a feature): they are
                // the run's, and so are those before it.
                continue;
            }
            break;  // the start of a feature the run lies in
        }
    }
    return first;
}

std::unique_ptr<tPositionList> tNotInFeature::MakePositionList()
{
    return BuildPlainList(0);
}

// Each field keeps the last match, which relies on the list being in entry order. Positions at
// entries 3, 4, 9 and 12 with a feature from 5 to 10 give 1, 2 and 3.
tNotInFeature::tSplit tNotInFeature::FindSplit(std::int32_t startEntry, std::int32_t endEntry)
{
    tSplit split;
    const tPositionList& list = GetPositions();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::int32_t entry = list[i]->GetEntryIndex();
        const auto index = static_cast<std::int32_t>(i);
        if (entry < startEntry) {
            split.beforeStart = index;
        }
        if (entry < endEntry) {
            split.beforeEnd = index;
        }
        split.last = index;
    }
    return split;
}
