/*
 * Keeps a feature's start and attribute records in memory in step with their entries in the data
 * file, and answers questions about the feature from those two records. The position list comes
 * about in one of two ways: handed over by an open feature, or built by walking the stored
 * entries. Both feed a builder in entry order, opening and closing segments around the positions.
 * A record edit changes the object first, then the file, and then drops derived data, so that
 * whoever is told of the change reads the new values.
 */
#include "data/features/TypedFeature.h"

#include "data/entries/SourceFileEntry.h"
#include "data/features/DataDictionary.h"
#include "data/features/EntryFile.h"
#include "data/features/FeatureEntryIterator.h"
#include "data/features/FeatureHost.h"
#include "data/features/PositionListBuilder.h"
#include "data/features/PositionReader.h"

#include <algorithm>
#include <cmath>

tTypedFeature::tTypedFeature(tFeatureHost* host, CtCoordinateSystem system, std::int32_t kind)
    : tFeature(host, std::move(system), kind)
{}

tTypedFeature::~tTypedFeature() = default;

// A feature without an attribute record counts as top level, so for it the position count alone
// decides.
bool tTypedFeature::IsTopLevelWithPositions()
{
    return GetNestedState() == tFeatureAttributes::kTopLevel && GetPositionCount() > 0;
}

bool tTypedFeature::IsDeleted() const
{
    return GetEntryFile().IsEntryFlagged(m_startEntry);
}

void tTypedFeature::Delete()
{
    GetHost()->DeleteFeature(*this);
}

void tTypedFeature::Undelete()
{
    GetHost()->UndeleteFeature(*this);
}

// The absolute value makes a negative distance count too: -0.5 is an offset, 0.0005 is not.
bool tTypedFeature::HasOffset() const
{
    return m_start && std::fabs(m_start->GetOffsetRecord().GetSlopeDistance()) > 0.001F;
}

void tTypedFeature::SetStartRecord(std::unique_ptr<tFeatureStartEntry> record)
{
    m_start = std::move(record);
    // The index is read from the member, since the argument is empty after the move. A null record
    // sets the start entry to -1.
    m_startEntry = m_start ? m_start->GetIndex() : -1;
}

void tTypedFeature::SetAttributeRecord(std::unique_ptr<tFeatureAttributes> record)
{
    m_attributes = std::move(record);
    m_endEntry = m_attributes ? m_attributes->GetIndex() : -1;
}

// Both lists must be in entry order, because the segment index only moves forward. With segments
// 10 to 14 and 20 to 22 and positions 10, 12, 14, 17, 20 and 22, the first segment opens at 10 and
// closes at 14, 17 goes in outside a segment, and the second opens at 20.
void tTypedFeature::TakeOpenLists(tOpenFeatureLists lists)
{
    tPositionListBuilder builder(*this, GetFeatureTime());
    std::size_t segment = 0;
    bool inSegment = false;
    for (auto& position : lists.positions) {
        // The positions still belong to the open feature; they have to name this one before the
        // builder gets them.
        position->SetFeature(this);
        // Read before the position is moved into the builder, since the closing test below needs
        // it afterwards.
        const std::int32_t entry = position->GetEntryIndex();
        while (!inSegment && segment < lists.segments.size()
               && lists.segments[segment].firstPosition < entry
               && lists.segments[segment].lastPosition < entry) {
            ++segment;  // a segment whose positions are gone
        }
        if (!inSegment && segment < lists.segments.size()
            && lists.segments[segment].firstPosition == entry) {
            const std::int32_t marker = lists.segments[segment].startMarker;
            builder.OpenSegment(marker, GetEntryFile().IsEntryFlagged(marker));
            inSegment = true;
        }
        // Added between the two segment tests, so that a segment's first and last positions both
        // fall inside it. A segment of one position opens and closes in the same pass.
        builder.AddPosition(std::move(position));
        if (inSegment && lists.segments[segment].lastPosition == entry) {
            builder.CloseSegment(lists.segments[segment].endMarker);
            inSegment = false;
            ++segment;
        }
    }
    SetPositionList(builder.Finish());
}

std::unique_ptr<tPositionList> tTypedFeature::BuildSegmentedList()
{
    // Answered before the cache is suspended, so this early return leaves nothing to resume.
    if (IsDeleted()) {
        return std::make_unique<tPositionList>();
    }
    tEntryFile& file = GetEntryFile();
    // One pass in entry order: the cache would only copy every entry.
    file.SuspendEntryCache();
    tPositionReader reader(*this);
    // Room for an entry of every kind between start and end: a little more
    // than the positions, never a second growth of a long list.
    const std::int32_t last = m_endEntry >= 0 ? m_endEntry : file.GetEntryCount();
    // Start 100 and end 130 give room for 29 entries. The floor of 0 matters because a negative
    // difference would become a huge unsigned size.
    const auto room = static_cast<std::size_t>(std::max(last - m_startEntry - 1, 0));
    tPositionListBuilder builder(*this, GetFeatureTime(), room);
    tFeatureEntryIterator walk(*this, tFeatureEntryIterator::kSegments);
    for (auto item = walk.Next(); item != tFeatureEntryIterator::Item::End; item = walk.Next()) {
        const std::int32_t index = walk.GetEntryIndex();
        switch (item) {
        case tFeatureEntryIterator::Item::Position:
            builder.AddPosition(reader.Read(index));
            break;
        case tFeatureEntryIterator::Item::SegmentStart:
            builder.OpenSegment(index, file.IsEntryFlagged(index));
            break;
        case tFeatureEntryIterator::Item::SegmentEnd:
            builder.CloseSegment(index);
            break;
        case tFeatureEntryIterator::Item::End:
            break;
        }
    }
    // Pairs with the suspension above; a new way out of the loop has to pass here as well.
    file.ResumeEntryCache();
    return builder.Finish();
}

void tTypedFeature::DeleteAllPositions(bool mark)
{
    tEntryFile& file = GetEntryFile();
    tFeatureEntryIterator walk(*this, tFeatureEntryIterator::kPositions);
    // The walk asks for positions only, so the first other item ends the loop.
    while (walk.Next() == tFeatureEntryIterator::Item::Position) {
        const std::int32_t index = walk.GetEntryIndex();
        file.DeleteEntry(index);
        if (mark) {
            file.SetEntryReplaced(index);
        }
    }
}

void tTypedFeature::UndeleteAllEntries()
{
    tEntryFile& file = GetEntryFile();
    tFeatureEntryIterator walk(*this, tFeatureEntryIterator::kPositions);
    while (walk.Next() == tFeatureEntryIterator::Item::Position) {
        const std::int32_t index = walk.GetEntryIndex();
        // Entries that are not deleted are left alone, so only those with the mark are written.
        if (file.IsEntryDeleted(index)) {
            file.UndeleteEntry(index);
        }
    }
}

QString tTypedFeature::GetFeatureText() const
{
    tEntryFile& file = GetEntryFile();
    // Without an attribute record the index is -1. That case, another entry type, a failed load
    // and a failed cast all end at the empty-value text.
    const std::int32_t source = m_attributes ? m_attributes->GetSourceFileEntry() : -1;
    if (file.GetEntryType(source) == tSourceFileEntry::kType) {
        std::unique_ptr<tStoreEntry> entry;
        if (!file.LoadEntry(source, entry).IsError()) {
            if (const auto* text = dynamic_cast<const tSourceFileEntry*>(entry.get())) {
                return text->GetDisplayText();
            }
        }
    }
    return GetHost()->GetEmptyValueText();
}

// The deleted state of the feature is tested first, as its positions need not carry a mark of
// their own.
std::int32_t tTypedFeature::GetLivePositionCount()
{
    if (IsDeleted()) {
        return 0;
    }
    std::int32_t count = 0;
    for (const auto& position : GetPositions()) {
        if (!position->IsDeleted()) {
            ++count;
        }
    }
    return count;
}

bool tTypedFeature::IsPointFeature() const
{
    return m_start && m_start->GetStartRecord().GetKind() == 1;
}

bool tTypedFeature::IsFlagpinFeature() const
{
    return m_start && m_start->GetStartRecord().GetKind() == 4;
}

const tDictionaryFeatureType* tTypedFeature::GetDictionaryFeature() const
{
    if (!m_start) {
        return nullptr;
    }
    return GetEntryFile().GetDataDictionary().GetFeatureTypeAt(m_start->GetFeatureTypeIndex());
}

CtTime tTypedFeature::GetFeatureTime() const
{
    return m_start ? m_start->GetTime() : CtTime();
}

tOffsetVector tTypedFeature::GetOffsetVector() const
{
    tOffsetVector vector;
    if (m_start) {
        OffsetRecordToSlopeVector(vector, m_start->GetOffsetRecord());
    }
    return vector;
}

std::int32_t tTypedFeature::GetNestedState() const
{
    return m_attributes ? m_attributes->GetNestedState() : tFeatureAttributes::kTopLevel;
}

// The record's own index is tested, not the start entry kept here: a record without a place in the
// file is changed in memory only.
void tTypedFeature::RewriteStart()
{
    if (m_start && GetEntryFile().IsEntryIndex(m_start->GetIndex())) {
        static_cast<void>(GetEntryFile().UpdateEntry(*m_start));
    }
}

void tTypedFeature::RewriteAttributes()
{
    if (m_attributes && GetEntryFile().IsEntryIndex(m_attributes->GetIndex())) {
        static_cast<void>(GetEntryFile().UpdateEntry(*m_attributes));
    }
}

void tTypedFeature::AfterRecordEdit()
{
    // Derived data go before the event, so that a listener asking for them gets values worked out
    // from the edited record.
    ForgetDerivedData();
    if (GetKind() != kOpen) {
        NotifyChanged();
    }
}

void tTypedFeature::SetFeatureRecordValues(const tRVXOffsetRecord& offset)
{
    if (!m_start) {
        return;
    }
    // Memory, file, derived data and event follow in this order. Without a start record nothing
    // happens and no event is sent.
    m_start->SetOffsetRecord(offset);
    RewriteStart();
    AfterRecordEdit();
}

void tTypedFeature::SetFeatureTypeRecord(const tRVXFeatureStartRecord& record)
{
    if (!m_start) {
        return;
    }
    m_start->SetStartRecord(record);
    RewriteStart();
    AfterRecordEdit();
}

void tTypedFeature::SetNestedState(bool live)
{
    if (!m_attributes) {
        return;
    }
    m_attributes->SetNestedState(live);
    if (m_endEntry >= 0) {
        RewriteAttributes();
    }
    ForgetDerivedData();
    // Sent directly and not through AfterRecordEdit, so an open feature reports this change too.
    GetHost()->Notify(kFeatureNested, this, -1);
}

void tTypedFeature::StoreAttributeValues(const std::vector<tAttributeValue>& values)
{
    if (!m_attributes) {
        return;
    }
    // All values are set before the single rewrite and the single event, however many there are.
    // An empty list still causes both.
    for (const tAttributeValue& value : values) {
        m_attributes->SetValue(value.GetAttribute(), value);
    }
    if (m_endEntry >= 0) {
        RewriteAttributes();
    }
    AfterRecordEdit();
}

// Derived data stay as they are here, unlike in the two record setters above; a caller that needs
// them renewed has to see to that.
void tTypedFeature::SetFeatureType(const tRVXFeatureCodeRecord& code, std::int32_t featureType)
{
    if (!m_start) {
        return;
    }
    m_start->SetCodeRecord(code, featureType);
    RewriteStart();
}
