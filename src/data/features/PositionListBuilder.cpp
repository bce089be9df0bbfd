/*
 * Collects positions in entry order, sending those outside a segment straight to the list and
 * holding those inside one back until it closes and can be averaged. One counter numbers both
 * kinds, so calls must come in file order, with Finish last because it gives the list away.
 */
#include "data/features/PositionListBuilder.h"

#include "data/features/Feature.h"
#include "data/features/PositionAveraging.h"

tPositionListBuilder::tPositionListBuilder(tFeature& feature, CtTime featureTime, std::size_t room)
    : m_feature(feature)
    , m_time(featureTime)
    , m_list(std::make_unique<tPositionList>())
{
    m_list->reserve(room);
}

void tPositionListBuilder::AddPlain(std::unique_ptr<tPosition> position)
{
    // A deleted position takes the current number without using it up: live, deleted, live are
    // numbered 0, 1, 1.
    position->SetNumber(m_counter);
    if (!position->IsDeleted()) {
        ++m_counter;
    }
    m_list->push_back(std::move(position));
}

void tPositionListBuilder::AddPosition(std::unique_ptr<tPosition> position)
{
    if (!position) {
        return;
    }
    if (m_inSegment) {
        m_run.push_back(std::move(position));
    } else {
        AddPlain(std::move(position));
    }
}

void tPositionListBuilder::OpenSegment(std::int32_t markerEntry, bool markerDeleted)
{
    // Segments do not nest; a second opening ends the first, with -1 as its end marker.
    if (m_inSegment) {
        CloseSegment(-1);
    }
    m_inSegment = true;
    m_marker = markerEntry;
    m_markerDeleted = markerDeleted;
    m_run.clear();
}

void tPositionListBuilder::CloseSegment(std::int32_t markerEntry)
{
    if (!m_inSegment) {
        return;
    }
    m_inSegment = false;
    std::vector<const tPosition*> run;
    run.reserve(m_run.size());
    for (const auto& position : m_run) {
        run.push_back(position.get());
    }
    // The average must be made before the run is moved into the list below, as it reads through
    // borrowed pointers.
    auto vertex = MakeAveragedPosition(m_feature, run, m_time);
    vertex->SetEntries(m_marker, markerEntry);
    if (m_markerDeleted) {
        for (auto& position : m_run) {
            AddPlain(std::move(position));
        }
        vertex->SetDeleted(true);
        vertex->SetNumber(m_counter);
    } else {
        vertex->SetNumber(m_counter);
        // An empty vertex is still listed, but the next live position gets the same number.
        if (vertex->GetAveragedCount() > 0) {
            ++m_counter;
        }
    }
    m_list->push_back(std::move(vertex));
    m_run.clear();
}

std::unique_ptr<tPositionList> tPositionListBuilder::Finish()
{
    if (m_inSegment) {
        CloseSegment(-1);
    }
    return std::move(m_list);
}
