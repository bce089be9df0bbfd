/*
 * Presents all the positions recorded for a point as one averaged position. The average comes
 * either from the feature's entries in the file or, when an open feature is finished, from the
 * positions it hands over. A deleted point has an empty list. Since the single listed position
 * stands for all entries, deleting or restoring one acts on them all.
 */
#include "data/features/PointFeature.h"

#include "data/features/FeatureEntryIterator.h"
#include "data/features/PositionAveraging.h"
#include "data/features/PositionReader.h"

tPointFeature::tPointFeature(tFeatureHost* host, CtCoordinateSystem system)
    : tTypedFeature(host, std::move(system), kPoint)
{}

std::unique_ptr<tAveragedPosition> tPointFeature::AverageEntries(bool averageDeleted)
{
    tPositionReader reader(*this);
    std::vector<std::unique_ptr<tPosition>> positions;
    tFeatureEntryIterator walk(*this, tFeatureEntryIterator::kPositions);
    while (walk.Next() == tFeatureEntryIterator::Item::Position) {
        // Entries that cannot be read are left out of the average.
        if (auto position = reader.Read(walk.GetEntryIndex())) {
            positions.push_back(std::move(position));
        }
    }
    // These pointers are borrowed: positions owns the objects and has to outlive the averaging.
    std::vector<const tPosition*> run;
    run.reserve(positions.size());
    for (const auto& position : positions) {
        run.push_back(position.get());
    }
    auto averaged = MakeAveragedPosition(*this, run, GetFeatureTime(), averageDeleted);
    // The average spans the first to the last entry read; with none read it is still returned, but
    // without an entry range.
    if (!positions.empty()) {
        averaged->SetEntries(positions.front()->GetEntryIndex(), positions.back()->GetEntryIndex());
    }
    averaged->SetDeleted(IsDeleted());
    return averaged;
}

std::unique_ptr<tPositionList> tPointFeature::MakePositionList()
{
    auto list = std::make_unique<tPositionList>();
    if (!IsDeleted()) {
        list->push_back(AverageEntries(GetAverageDeleted()));
    }
    return list;
}

std::unique_ptr<tAveragedPosition> tPointFeature::GetAveragedPosition()
{
    // Averages afresh on each call, with deleted positions included whatever the feature's own
    // setting, and gives a result for a deleted point too.
    return AverageEntries(true);
}

void tPointFeature::TakeOpenLists(tOpenFeatureLists lists)
{
    std::vector<const tPosition*> run;
    run.reserve(lists.positions.size());
    for (const auto& position : lists.positions) {
        // The positions have to refer to this feature before they are averaged, as they were
        // collected under another one.
        position->SetFeature(this);
        run.push_back(position.get());
    }
    auto averaged = MakeAveragedPosition(*this, run, GetFeatureTime(), GetAverageDeleted());
    if (!lists.positions.empty()) {
        averaged->SetEntries(lists.positions.front()->GetEntryIndex(),
                             lists.positions.back()->GetEntryIndex());
    }
    auto list = std::make_unique<tPositionList>();
    if (!IsDeleted()) {
        list->push_back(std::move(averaged));
    }
    SetPositionList(std::move(list));
}

std::int32_t tPointFeature::GetLivePositionCount()
{
    if (IsDeleted()) {
        return 0;
    }
    // The list holds one position at most, so the count is taken from inside the average; no
    // position, or one of another kind, counts as zero.
    tPosition* first = GetFirstPosition();
    auto* averaged = first ? dynamic_cast<tAveragedPosition*>(first->QueryKind(1)) : nullptr;
    return averaged ? averaged->GetAveragedCount() : 0;
}

void tPointFeature::DeletePositions(const std::vector<std::int32_t>& /*numbers*/)
{
    // The numbers are ignored because no single recorded position can be picked out of the
    // average. Derived data is dropped before the notice goes out, so that nobody who is told of
    // the change finds the old values.
    DeleteAllPositions(false);
    ForgetDerivedData();
    NotifyChanged();
}

void tPointFeature::DeletePosition(std::int32_t /*index*/, bool /*remove*/, bool /*mark*/)
{
    DeleteAllPositions(false);
    ForgetDerivedData();
    NotifyChanged();
}

void tPointFeature::UndeletePosition(std::int32_t /*index*/)
{
    // Restores all entries for the same reason, whichever index is given.
    UndeleteAllEntries();
    ForgetDerivedData();
    NotifyChanged();
}

void tPointFeature::UndeleteAllPositions()
{
    UndeleteAllEntries();
    ForgetDerivedData();
    NotifyChanged();
}

std::unique_ptr<std::vector<CtPosition>> tPointFeature::MakeCoordinateList()
{
    tPosition* first = GetFirstPosition();
    // A deleted point has no first position and so ends here, as does one without an offset or a
    // place.
    if (!HasOffset() || !first || !first->HasPlace()) {
        return nullptr;
    }
    // A copy is moved, so the averaged position itself stays where it was recorded.
    tPoint3 point = first->GetPoint();
    if (!OffsetPoint(point, GetOffsetVector(), GetCoordinateSystem())) {
        return nullptr;
    }
    return MakeSingleCoordinate(point);
}
