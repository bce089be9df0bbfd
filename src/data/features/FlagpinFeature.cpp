/*
 * Gives a Flagpin its single place by interpolating in time between the positions logged around
 * it. Resolve looks up the two neighbours, checks their gaps and writes point, flags and precision
 * to the attribute record, from which the position list and offset coordinate are later built. The
 * checks and the interpolation read the neighbours that FindNeighbours last stored, so the search
 * has to run first. When the neighbour before lies behind the start entry in the store,
 * MoveAfterNeighbour re-enters the Flagpin's own entries.
 */
#include "data/features/FlagpinFeature.h"

#include "data/entries/PrecisionEntry.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/features/EntryFile.h"
#include "data/features/FeatureHost.h"
#include "data/features/FlagpinLogBase.h"

#include <cmath>

namespace {

bool IsUsable(double value)
{
    return IsSet(value) && std::isfinite(value);
}

// Height is not required, so a point without z still counts as placed.
bool HasPlace(const tPoint3& point)
{
    return IsUsable(point.x) && IsUsable(point.y);
}

// Works per coordinate: one missing end leaves that coordinate unset without spoiling the others.
double Between(double a, double b, double r)
{
    return IsUsable(a) && IsUsable(b) ? a + (b - a) * r : kUnset;
}

}  // namespace

tFlagpinFeature::tFlagpinFeature(tFeatureHost* host, CtCoordinateSystem system)
    : tTypedFeature(host, std::move(system), kFlagpin)
{}

tFlagpinFeature::~tFlagpinFeature() = default;

std::int32_t tFlagpinFeature::GetPositionMode() const
{
    return GetNestedState() == tFeatureAttributes::kNestedInLive ? 0 : 2;
}

// The lists gathered while open are dropped, because the one position comes from the attribute
// record.
void tFlagpinFeature::TakeOpenLists(tOpenFeatureLists /*lists*/)
{
    SetPositionList(nullptr);
}

// Does nothing, as the single position is built from the attributes and has no position entry of
// its own.
void tFlagpinFeature::DeletePositions(const std::vector<std::int32_t>& /*numbers*/) {}

std::unique_ptr<tPositionList> tFlagpinFeature::MakePositionList()
{
    auto list = std::make_unique<tPositionList>();
    const tFeatureAttributes* attributes = GetAttributeRecord();
    // Without attributes the list is empty, not null.
    if (!attributes) {
        return list;
    }
    auto position = std::make_unique<tPosition>(this);
    position->SetPoint(attributes->GetPoint());
    position->SetTime(GetFeatureTime());
    position->SetFlags(attributes->GetPointFlags());
    position->SetSummary(attributes->GetSummary());
    position->SetSourceFileEntry(attributes->GetSourceFileEntry());
    position->SetDeleted(IsDeleted());
    list->push_back(std::move(position));
    return list;
}

// Gives null unless there is an offset, a placed position and both neighbours.
std::unique_ptr<std::vector<CtPosition>> tFlagpinFeature::MakeCoordinateList()
{
    tPosition* first = GetFirstPosition();
    if (!HasOffset() || !first || !first->HasPlace()) {
        return nullptr;
    }
    // A Flagpin made again from the store has not looked for its
    // neighbours: their direction turns the offset.
    if (!m_before || !m_after) {
        FindNeighbours();
    }
    if (!m_before || !m_after) {
        return nullptr;
    }
    tPoint3 point = first->GetPoint();
    if (!OffsetPointAlong(point, GetOffsetVector(), m_before->GetPoint(), m_after->GetPoint(),
                          GetCoordinateSystem())) {
        return nullptr;
    }
    return MakeSingleCoordinate(point);
}

// Time decides which entry is a neighbour, and store order only steers the search. With feature
// time 10, entries at 8 and 12 ahead of the start and one at 13 behind it, the forward pass sets
// after to 13, then the backward pass replaces it with 12 and takes 8 as before.
void tFlagpinFeature::FindNeighbours()
{
    m_before.reset();
    m_after.reset();
    tEntryFile& file = GetEntryFile();
    const CtTime time = GetFeatureTime();
    const std::int32_t start = GetStartEntry();
    if (!file.IsEntryIndex(start)) {
        return;
    }
    const auto usable = [&](std::int32_t i) {
        return file.GetEntryType(i) == kEntryPosition && !file.HasSecondMark(i)
               && !file.IsEntryDeleted(i);
    };
    const std::int32_t count = file.GetEntryCount();
    bool foundBefore = false;
    for (std::int32_t i = start + 1; i < count; ++i) {
        if (!usable(i)) {
            continue;
        }
        const auto entry = file.LoadPositionEntry(i);
        if (!entry) {
            continue;
        }
        // An entry at exactly the feature's time counts as before. Each further match overwrites
        // the last, so the latest one in store order ahead of the first later entry wins.
        if (entry->GetTime() <= time) {
            m_before = std::make_unique<tPositionEntry>(*entry);
            foundBefore = true;
        } else {
            m_after = std::make_unique<tPositionEntry>(*entry);
            break;
        }
    }
    std::unique_ptr<tPositionEntry> candidate;
    for (std::int32_t i = start - 1; i >= 0; --i) {
        if (!usable(i)) {
            continue;
        }
        auto entry = file.LoadPositionEntry(i);
        if (!entry) {
            continue;
        }
        if (entry->GetTime() <= time) {
            candidate = std::move(entry);
            break;
        }
        // Still later than the feature but nearer to it in the store, so it replaces what the
        // forward pass found.
        m_after = std::move(entry);
    }
    // A before found behind the start takes precedence over one ahead of it.
    if (!foundBefore && candidate) {
        m_before = std::move(candidate);
    }
}

// Zero also stands for no neighbour, so test the pointer first, as CheckNeighbours does.
CtTimeSpan tFlagpinFeature::GetTimeBefore() const
{
    return m_before ? GetFeatureTime() - m_before->GetTime() : CtTimeSpan();
}

CtTimeSpan tFlagpinFeature::GetTimeAfter() const
{
    return m_after ? m_after->GetTime() - GetFeatureTime() : CtTimeSpan();
}

// Reports only the first failure, the side before ahead of the side after. A gap equal to the
// maximum passes, and a missing neighbour is logged with a default gap.
bool tFlagpinFeature::CheckNeighbours(const CtTimeSpan& maximumGap, tFlagpinLogBase* log)
{
    int failure = 0;
    CtTimeSpan gap;
    if (!m_before) {
        failure = kMessageNoBefore;
    } else if (GetTimeBefore() > maximumGap) {
        failure = kMessageGapBefore;
        gap = GetTimeBefore();
    } else if (!m_after) {
        failure = kMessageNoAfter;
    } else if (GetTimeAfter() > maximumGap) {
        failure = kMessageGapAfter;
        gap = GetTimeAfter();
    }
    if (failure == 0) {
        return true;
    }
    if (log) {
        const tDictionaryFeatureType* type = GetDictionaryFeature();
        const QString name =
            type ? QString::fromLatin1(type->GetName().data(),
                                       static_cast<qsizetype>(type->GetName().size()))
                 : QString();
        log->WriteLine(failure, name, GetFeatureTime(), gap);
    }
    return false;
}

// Weights by elapsed time: with before at 10 s, after at 14 s and time 11 s, r is 1 / 4, so x from
// 100 to 108 gives 102.
tPoint3 InterpolateFlagpinPoint(const tPoint3& before,
                                const CtTime& beforeTime,
                                const tPoint3& after,
                                const CtTime& afterTime,
                                const CtTime& time)
{
    if (!HasPlace(before) || !HasPlace(after)) {
        return {};
    }
    const double t0 = (time - beforeTime).GetSeconds();
    const double t1 = (afterTime - time).GetSeconds();
    const double total = t0 + t1;
    // Written as a negation so that NaN is caught too; equal times would otherwise divide by zero.
    if (!(total > 0.0) || !std::isfinite(total)) {
        return before;
    }
    const double r = t0 / total;
    return {Between(before.x, after.x, r), Between(before.y, after.y, r),
            Between(before.z, after.z, r)};
}

tPoint3 tFlagpinFeature::InterpolatePoint() const
{
    if (!m_before || !m_after) {
        return {};
    }
    return InterpolateFlagpinPoint(m_before->GetPoint(), m_before->GetTime(), m_after->GetPoint(),
                                   m_after->GetTime(), GetFeatureTime());
}

void tFlagpinFeature::Resolve(const CtTimeSpan& maximumGap, tFlagpinLogBase* log)
{
    tFeatureAttributes* attributes = GetAttributeRecord();
    if (!attributes) {
        return;
    }
    FindNeighbours();
    const bool passed = CheckNeighbours(maximumGap, log);
    // A failed check stores a default point, replacing any earlier result.
    attributes->SetPoint(passed ? InterpolatePoint() : tPoint3());
    std::int32_t flags = 0;
    if (m_before) {
        // With both neighbours only the flags they share survive: 0x03 and 0x01 give 0x01.
        flags = m_after ? (m_before->GetFlags() & m_after->GetFlags()) : m_before->GetFlags();
    }
    attributes->SetPointFlags(flags);
    tEntryFile& file = GetEntryFile();
    tPrecisionSummary summary;
    if (m_before) {
        if (const auto precision = file.LoadOffsetEntry(m_before->GetPrecisionEntry())) {
            summary = precision->GetSummary();
        }
    }
    if (m_after) {
        if (const auto precision = file.LoadOffsetEntry(m_after->GetPrecisionEntry())) {
            summary.Merge(precision->GetSummary());
        }
    }
    attributes->SetSummary(summary);
    if (file.IsEntryIndex(attributes->GetIndex())) {
        static_cast<void>(file.UpdateEntry(*attributes));
    }
    ForgetDerivedData();
    // During a read the manager's ResolveFlagpins announces the Flagpin instead.
    if (!file.IsReading()) {
        NotifyChanged();
    }
}

void tFlagpinFeature::MoveAfterNeighbour()
{
    FindNeighbours();
    GetHost()->StartNewNotInFeature(nullptr);
    const tFeatureStartEntry* start = GetStartRecord();
    tFeatureAttributes* attributes = GetAttributeRecord();
    // Moves only if the neighbour before was stored after the start entry.
    if (!m_before || !start || !attributes || m_before->GetIndex() <= GetStartEntry()) {
        return;
    }
    tEntryFile& file = GetEntryFile();
    // Works on a copy, so a failed replacement leaves the feature's start record as it was.
    auto movedStart = std::make_unique<tFeatureStartEntry>(*start);
    if (file.ReplaceEntry(*movedStart).IsError()) {
        return;
    }
    // The start goes first because the attributes must link to its new index.
    attributes->SetLinkedValue(movedStart->GetIndex());
    if (file.ReplaceEntry(*attributes).IsError()) {
        return;
    }
    const std::int32_t end = attributes->GetIndex();
    SetStartRecord(std::move(movedStart));
    SetEndEntry(end);
    GetHost()->SetFeatureEntry(*this, end);
}
