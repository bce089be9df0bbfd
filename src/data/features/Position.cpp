/*
 * Holds one position's place, time, flags and optional parts in memory, and passes deletes and
 * undeletes on to the entries of the data file. A plain position stands for one entry, while an
 * averaged one stands for a run bounded by a first and a last entry and overrides deletion to
 * reach both ends and what lies between. Callers change both through the same virtual calls.
 * Coordinates are made on request from the stored place and the feature's system, so the feature
 * pointer must be valid whenever they, the text or the entry marks are used.
 */
#include "data/features/Position.h"

#include "data/entries/PositionEntry.h"
#include "data/entries/SourceFileEntry.h"
#include "data/features/EntryFile.h"
#include "data/features/Feature.h"
#include "data/features/FeatureHost.h"

#include <algorithm>
#include <cmath>

namespace {

// Two unset markers can occur here, the general one and that of the precision block, so both are
// tested besides infinity and NaN.
bool IsUsable(double value)
{
    return IsSet(value) && value != tPrecision::kUnsetValue && std::isfinite(value);
}

}  // namespace

bool tPositionValueList::Contains(std::int16_t value) const
{
    // The count is a public field, so it is clamped before it bounds the search: a negative count
    // searches nothing and one above 32 stops at the array's end.
    const auto end = values.begin() + std::clamp<std::int32_t>(count, 0, kCapacity);
    return std::find(values.begin(), end, value) != end;
}

// A value already present counts as success even when the list is full. With 32 values held, a
// repeated one returns true and a new one returns false.
bool tPositionValueList::AddMissing(std::int16_t value)
{
    if (Contains(value)) {
        return true;
    }
    if (count < 0 || static_cast<std::size_t>(count) >= kCapacity) {
        return false;
    }
    values[static_cast<std::size_t>(count++)] = value;
    return true;
}

tPosition::tPosition(tFeature* feature)
    : m_feature(feature)
{}

// Neither the summary, the value list nor the number comes from this entry; they keep their
// defaults until the reader and the list builder set them.
tPosition::tPosition(tFeature* feature, const tPositionEntry& entry, bool deleted)
    : m_feature(feature)
    , m_time(entry.GetTime())
    , m_entryIndex(entry.GetIndex())
    , m_flags(entry.GetFlags())
    , m_sourceFileEntry(entry.GetSourceFileEntry())
    , m_deleted(deleted)
{
    SetPoint(entry.GetPoint());
    if (entry.HasQuality()) {
        SetQuality(entry.GetQuality());
    }
}

tPosition::~tPosition() = default;

tPosition* tPosition::QueryKind(std::int32_t kind)
{
    return kind == kKind ? this : nullptr;
}

// An index that the file does not accept is skipped silently, so Delete and Undelete still change
// the flag in memory for a position without an entry. The second mark is used only when deleting.
void tPosition::MarkEntry(std::int32_t index, bool deleted, bool mark) const
{
    tEntryFile& file = m_feature->GetEntryFile();
    if (!file.IsEntryIndex(index)) {
        return;
    }
    if (deleted) {
        file.DeleteEntry(index);
        if (mark) {
            file.SetEntryReplaced(index);
        }
    } else {
        file.UndeleteEntry(index);
    }
}

void tPosition::Delete(bool /*includeRun*/, bool mark)
{
    MarkEntry(m_entryIndex, true, mark);
    m_deleted = true;
}

void tPosition::Undelete()
{
    MarkEntry(m_entryIndex, false, false);
    m_deleted = false;
}

void tPosition::SetPoint(const tPoint3& point)
{
    m_latitude = point.x;
    m_longitude = point.y;
    m_height = point.z;
}

bool tPosition::HasPlace() const
{
    return IsSet(m_latitude) && IsSet(m_longitude) && std::isfinite(m_latitude)
           && std::isfinite(m_longitude);
}

CtPosition tPosition::GetPositionObject() const
{
    CtPosition position(m_feature->GetCoordinateSystem());
    if (HasPlace()) {
        // A height that is not finite becomes unset instead of spoiling the whole position, so
        // latitude and longitude still get through.
        const double height = std::isfinite(m_height) ? m_height : kUnset;
        static_cast<void>(position.SetLatLongHeight(m_latitude, m_longitude, height));
    }
    return position;
}

CtPosition tPosition::GetCoordinates() const
{
    // A deleted position shares its number with the next live one, so looking up an offset by that
    // number could return the other position's place. It therefore shows its own place.
    if (!m_deleted && m_feature->HasOffset()) {
        if (const CtPosition* offset = m_feature->GetOffsetCoordinate(m_number)) {
            return *offset;
        }
    }
    return GetPositionObject();
}

tPrecisionSummary tPosition::GetSummary() const
{
    return {m_summaryCount, m_summaryFlag, m_summaryMode};
}

void tPosition::SetSummary(const tPrecisionSummary& summary)
{
    m_summaryCount = summary.GetCount();
    m_summaryFlag = summary.GetFlag();
    m_summaryMode = summary.GetMode();
}

// Only the setters come through here, so reading an absent part never allocates the block.
tPositionExtras& tPosition::Extras()
{
    if (!m_extras) {
        m_extras = std::make_unique<tPositionExtras>();
    }
    return *m_extras;
}

// The pointer refers into the extras block, so it must not be kept across CopyExtras, which
// replaces or frees that block.
const tPrecision* tPosition::GetQuality() const
{
    if (!m_extras) {
        return nullptr;
    }
    const auto& part = m_extras->quality;
    return part.has_value() ? &part.value() : nullptr;
}

const std::array<float, 4>* tPosition::GetValues() const
{
    if (!m_extras) {
        return nullptr;
    }
    const auto& part = m_extras->values;
    return part.has_value() ? &part.value() : nullptr;
}

const tPositionValueList* tPosition::GetValueList() const
{
    if (!m_extras) {
        return nullptr;
    }
    const auto& part = m_extras->valueList;
    return part.has_value() ? &part.value() : nullptr;
}

void tPosition::SetQuality(const tPrecision& quality)
{
    Extras().quality = quality;
}

void tPosition::SetValues(const std::array<float, 4>& values)
{
    Extras().values = values;
}

void tPosition::SetValueList(const tPositionValueList& list)
{
    Extras().valueList = list;
}

// Replaces the whole block rather than merging: parts that the other position lacks are gone
// afterwards, and an empty source frees the block.
void tPosition::CopyExtras(const tPosition& other)
{
    if (other.m_extras && !other.m_extras->IsEmpty()) {
        m_extras = std::make_unique<tPositionExtras>(*other.m_extras);
    } else {
        m_extras.reset();
    }
}

double tPosition::GetHorizontalPrecision() const
{
    const tPrecision* quality = GetQuality();
    if (!quality) {
        return kUnset;
    }
    const double north = quality->Get(2);
    const double east = quality->Get(3);
    if (!IsUsable(north) || !IsUsable(east)) {
        return kUnset;
    }
    // The two components combine as a root of squares, so 3 and 4 give 5. One unusable component
    // makes the whole result unset, and the last test catches a sum that overflows.
    const double value = std::hypot(north, east);
    return std::isfinite(value) ? value : kUnset;
}

double tPosition::GetVerticalPrecision() const
{
    const tPrecision* quality = GetQuality();
    if (!quality || !IsUsable(quality->Get(5))) {
        return kUnset;
    }
    return quality->Get(5);
}

QString tPosition::GetText() const
{
    tEntryFile& file = m_feature->GetEntryFile();
    // The type is checked before loading, so an index that names another kind of entry is not
    // loaded. A failed load or cast also ends at the host's text below.
    if (file.GetEntryType(m_sourceFileEntry) == tSourceFileEntry::kType) {
        std::unique_ptr<tStoreEntry> entry;
        if (!file.LoadEntry(m_sourceFileEntry, entry).IsError()) {
            if (const auto* source = dynamic_cast<const tSourceFileEntry*>(entry.get())) {
                return source->GetDisplayText();
            }
        }
    }
    return m_feature->GetHost()->GetEmptyValueText();
}

tAveragedPosition::tAveragedPosition(tFeature* feature)
    : tPosition(feature)
{}

tPosition* tAveragedPosition::QueryKind(std::int32_t kind)
{
    // Answers to its own kind and to the base kind, so code asking for an ordinary position also
    // accepts an averaged one.
    return kind == kKind || kind == tPosition::kKind ? this : nullptr;
}

void tAveragedPosition::SetEntries(std::int32_t first, std::int32_t last)
{
    m_firstEntry = first;
    m_lastEntry = last;
    SetEntryIndex(first);
}

void tAveragedPosition::ChangeInner(bool deleted, bool mark) const
{
    tEntryFile& file = GetFeature()->GetEntryFile();
    if (!file.IsEntryIndex(m_firstEntry) || !file.IsEntryIndex(m_lastEntry)) {
        return;
    }
    // Both ends are left out because the callers mark them separately. With ends 10 and 14,
    // entries 11 to 13 are looked at, and those that are not position entries stay untouched.
    for (std::int32_t i = m_firstEntry + 1; i < m_lastEntry; ++i) {
        if (file.GetEntryType(i) == tFeature::kEntryPosition) {
            MarkEntry(i, deleted, mark);
        }
    }
}

void tAveragedPosition::Delete(bool includeRun, bool mark)
{
    MarkEntry(m_firstEntry, true, mark);
    // A run whose two ends are the same entry is marked once.
    if (m_lastEntry != m_firstEntry) {
        MarkEntry(m_lastEntry, true, mark);
    }
    if (includeRun) {
        ChangeInner(true, mark);
    }
    SetDeleted(true);
}

void tAveragedPosition::Undelete()
{
    MarkEntry(m_firstEntry, false, false);
    if (m_lastEntry != m_firstEntry) {
        MarkEntry(m_lastEntry, false, false);
    }
    // Unlike Delete, this takes no choice about the run: inner positions that were deleted one by
    // one come back as well.
    ChangeInner(false, false);
    SetDeleted(false);
}

bool tAveragedPosition::HasDeletedInnerPosition() const
{
    const tEntryFile& file = GetFeature()->GetEntryFile();
    if (!file.IsEntryIndex(m_firstEntry) || !file.IsEntryIndex(m_lastEntry)) {
        return false;
    }
    for (std::int32_t i = m_firstEntry + 1; i < m_lastEntry; ++i) {
        if (file.GetEntryType(i) == tFeature::kEntryPosition && file.IsEntryDeleted(i)) {
            return true;
        }
    }
    return false;
}
