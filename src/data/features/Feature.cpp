/*
 * Keeps the positions of one recorded item as a list made from the data file's entries on first
 * use, and changes list and entries together. GetPositions asks the virtual MakePositionList for
 * the list; BuildPlainList is a ready builder that walks the entries through a tPositionReader.
 * There a number counts the undeleted positions before it, so a deleted position shares its number
 * with the next live one. Offset positions are made lazily too, and are kept apart from the list.
 * After ForgetDerivedData, references and pointers taken from the list are dead.
 */
#include "data/features/Feature.h"

#include "data/entries/PositionEntry.h"
#include "data/features/EntryFile.h"
#include "data/features/FeatureEntryIterator.h"
#include "data/features/FeatureHost.h"
#include "data/features/PositionReader.h"

#include <algorithm>
#include <functional>
#include <utility>

tFeature::tFeature(tFeatureHost* host, CtCoordinateSystem system, std::int32_t kind)
    : m_host(host)
    , m_system(std::move(system))
    , m_kind(kind)
{}

// Defined here, where tPositionReader is a complete type: the header only declares it, and the
// unique_ptr must be able to delete it.
tFeature::~tFeature() = default;

tEntryFile& tFeature::GetEntryFile() const
{
    return m_host->GetEntryFile();
}

tRVXDataFile& tFeature::GetDataFile() const
{
    return m_host->GetEntryFile().GetDataFile();
}

void tFeature::SetCoordinateSystem(const CtCoordinateSystem& system)
{
    m_system = system;
    // Only offset positions already made need the new system; MakeSingleCoordinate takes m_system
    // when it runs.
    if (m_coordinates) {
        for (CtPosition& position : *m_coordinates) {
            position.SetCoordinateSystem(system);
        }
    }
    m_figuresComputed = false;
}

// The made flag is cleared along with the offset positions; left set, it would make
// GetOffsetCoordinate answer null without building them again. The append reader goes too, so its
// kept entries are read afresh.
void tFeature::ForgetDerivedData()
{
    m_positions.reset();
    m_appendReader.reset();
    m_coordinates.reset();
    m_coordinatesMade = false;
    m_figuresComputed = false;
}

std::unique_ptr<tPositionList> tFeature::MakePositionList()
{
    auto list = std::make_unique<tPositionList>();
    list->reserve(1);
    return list;
}

std::unique_ptr<std::vector<CtPosition>> tFeature::MakeCoordinateList()
{
    return nullptr;
}

// An override of MakePositionList must not call this while m_positions is still null, or the two
// would recurse. A null result becomes an empty list, so the reference is valid for a kind without
// positions.
tPositionList& tFeature::GetPositions()
{
    if (!m_positions) {
        m_positions = MakePositionList();
        if (!m_positions) {
            m_positions = std::make_unique<tPositionList>();
        }
    }
    return *m_positions;
}

tPosition* tFeature::GetPosition(std::int32_t index)
{
    tPositionList& list = GetPositions();
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
        return nullptr;
    }
    return list[static_cast<std::size_t>(index)].get();
}

std::int32_t tFeature::GetPositionCount()
{
    return static_cast<std::int32_t>(GetPositions().size());
}

tPosition* tFeature::GetFirstPosition()
{
    if (IsDeleted()) {
        return nullptr;
    }
    return GetPosition(0);
}

// With numbers 0, 1, 2 the next is 3; if the last one is deleted the next is 2, because a deleted
// position uses up no number.
std::int32_t tFeature::GetNextPositionNumber()
{
    const tPositionList& list = GetPositions();
    if (list.empty()) {
        return 0;
    }
    const tPosition& last = *list.back();
    return last.IsDeleted() ? last.GetNumber() : last.GetNumber() + 1;
}

// Computed positions carry entry index -1, so a search for -1 finds the first of them, if there is
// one.
std::int32_t tFeature::FindPositionByKey(std::int32_t entryIndex)
{
    const tPositionList& list = GetPositions();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i]->GetEntryIndex() == entryIndex) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// The argument serves as both number and first index, which works while no number exceeds its
// index. For a deleted, a live and a live position numbered 0, 0, 1, a start of 1 passes index 1
// (number 0) and gives index 2.
std::int32_t tFeature::FindNextSegmentStart(std::int32_t start)
{
    const tPositionList& list = GetPositions();
    for (std::size_t i = static_cast<std::size_t>(std::max(start, 0)); i < list.size(); ++i) {
        tPosition& position = *list[i];
        if (position.GetNumber() != start || position.IsDeleted()) {
            continue;
        }
        // An averaged vertex without positions is passed over, so that the number leads to a later
        // position that bears it.
        if (auto* averaged = dynamic_cast<tAveragedPosition*>(position.QueryKind(1));
            averaged && averaged->GetAveragedCount() == 0) {
            continue;
        }
        return static_cast<std::int32_t>(i);
    }
    return -1;
}

const CtPosition* tFeature::GetOffsetCoordinate(std::int32_t number)
{
    if (!m_coordinatesMade) {
        // Set before the build, so that a null result is remembered and not asked for again at
        // each call.
        m_coordinatesMade = true;
        m_coordinates = MakeCoordinateList();
    }
    if (!m_coordinates || number < 0 || static_cast<std::size_t>(number) >= m_coordinates->size()) {
        return nullptr;
    }
    return &(*m_coordinates)[static_cast<std::size_t>(number)];
}

void tFeature::NotifyChanged()
{
    m_host->Notify(kFeatureChanged, this, -1);
}

void tFeature::DeletePosition(std::int32_t index, bool remove, bool mark)
{
    tPosition* position = GetPosition(index);
    if (!position) {
        return;
    }
    // A computed position has no entry to change; it is only flagged and stays in the list, even
    // with remove.
    if (position->GetEntryIndex() == -1) {
        position->SetDeleted(true);
    } else {
        position->Delete(remove, mark);
        if (remove) {
            // Erasing one element keeps the other position objects and the append reader; without
            // remove the whole list is dropped, and the position pointer with it.
            tPositionList& list = GetPositions();
            list.erase(list.begin() + index);
            m_coordinates.reset();
            m_coordinatesMade = false;
            m_figuresComputed = false;
        } else {
            ForgetDerivedData();
        }
    }
    NotifyChanged();
}

void tFeature::UndeletePosition(std::int32_t index)
{
    tPosition* position = GetPosition(index);
    if (!position || !position->IsDeleted()) {
        return;
    }
    position->Undelete();
    if (position->GetEntryIndex() == -1) {
        // A computed position has no entry: it only counts again.
        tPositionList& list = GetPositions();
        // The restored position counts again, so the later ones move up: a deleted 2 followed by
        // 2, 3 becomes 2, 3, 4.
        for (std::size_t i = static_cast<std::size_t>(index) + 1; i < list.size(); ++i) {
            list[i]->SetNumber(list[i]->GetNumber() + 1);
        }
        m_coordinates.reset();
        m_coordinatesMade = false;
        m_figuresComputed = false;
    } else {
        // The list is built again from the entries, as after a delete: a
        // restored averaged vertex takes its run's positions back into
        // itself instead of leaving them listed one by one.
        ForgetDerivedData();
    }
    NotifyChanged();
}

void tFeature::DeletePositions(const std::vector<std::int32_t>& numbers)
{
    // Highest first, so that the numbers still to come keep their meaning.
    std::vector<std::int32_t> sorted = numbers;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    // A number given twice must act once: after the first delete the following vertex takes over
    // that number and would be deleted as well.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    tPositionList& list = GetPositions();
    for (const std::int32_t number : sorted) {
        const std::int32_t index = FindNextSegmentStart(number);
        if (index < 0) {
            continue;
        }
        tPosition& position = *list[static_cast<std::size_t>(index)];
        if (position.IsDeleted()) {
            continue;
        }
        position.Delete(true, false);
        // The deleted position stays listed and keeps its number. Deleting 3 and 1 from 0 to 4
        // first turns 4 into 3; then 1 still names the same vertex as before.
        for (std::size_t i = static_cast<std::size_t>(index) + 1; i < list.size(); ++i) {
            list[i]->SetNumber(list[i]->GetNumber() - 1);
        }
    }
    m_coordinates.reset();
    m_coordinatesMade = false;
    m_figuresComputed = false;
    NotifyChanged();
}

void tFeature::UndeleteAllPositions()
{
    tPositionList& list = GetPositions();
    bool changed = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i]->IsDeleted()) {
            continue;
        }
        list[i]->Undelete();
        changed = true;
        // Going forward, each restored position lifts the ones behind it, deleted or not. Numbers
        // 0, 1, 1, 1 with the middle two deleted become 0, 1, 2, 2 and then 0, 1, 2, 3.
        for (std::size_t j = i + 1; j < list.size(); ++j) {
            list[j]->SetNumber(list[j]->GetNumber() + 1);
        }
    }
    if (changed) {
        m_coordinates.reset();
        m_coordinatesMade = false;
        m_figuresComputed = false;
        NotifyChanged();
    }
}

bool tFeature::AppendPositionRecord(tPositionEntry& record, bool deleted)
{
    tEntryFile& file = GetEntryFile();
    // Made later, a list built by walking the entries would already hold the new position, and the
    // push_back below would add it a second time.
    tPositionList& list = GetPositions();  // made before the new entry exists
    std::int32_t index = -1;
    if (file.AddEntry(record, deleted, index).IsError()) {
        return false;
    }
    // Taken before the push_back, while the last element is still the previous position.
    const std::int32_t number = GetNextPositionNumber();
    // The reader is kept: the positions of one feature mostly name the same
    // few precision and record-43 entries, which are then read only once.
    if (!m_appendReader) {
        m_appendReader = std::make_unique<tPositionReader>(*this);
    }
    auto position = m_appendReader->Make(record, deleted);
    position->SetNumber(number);
    list.push_back(std::move(position));
    if (!file.IsReading()) {
        m_host->Notify(kFeaturePositionAdded, this, static_cast<std::int32_t>(list.size()) - 1);
    }
    return true;
}

// The room is only a reservation, not a limit. An entry that can't be read is left out and uses no
// number.
std::unique_ptr<tPositionList> tFeature::BuildPlainList(std::size_t room)
{
    auto list = std::make_unique<tPositionList>();
    list->reserve(room);
    tPositionReader reader(*this);
    std::int32_t counter = 0;
    tFeatureEntryIterator walk(*this, tFeatureEntryIterator::kPositions);
    while (walk.Next() == tFeatureEntryIterator::Item::Position) {
        auto position = reader.Read(walk.GetEntryIndex());
        if (!position) {
            continue;
        }
        // The counter moves on only after a live position: live, deleted, live get 0, 1, 1.
        position->SetNumber(counter);
        if (!position->IsDeleted()) {
            ++counter;
        }
        list->push_back(std::move(position));
    }
    return list;
}

// The point's x, y and z are passed as latitude, longitude and height. With one element in the
// list, GetOffsetCoordinate answers for number 0 alone.
std::unique_ptr<std::vector<CtPosition>> tFeature::MakeSingleCoordinate(const tPoint3& point) const
{
    auto list = std::make_unique<std::vector<CtPosition>>();
    CtPosition position(m_system);
    static_cast<void>(position.SetLatLongHeight(point.x, point.y, point.z));
    list->push_back(position);
    return list;
}
