#pragma once

#include "comui/time/Time.h"
#include "data/features/Position.h"

#include <cstdint>
#include <memory>
#include <vector>

class tFeature;

/// Builds the position list of a line or area from its positions and
/// segment markers, in entry order.
///
/// Plain positions are numbered by a counter that advances only for
/// positions that are not deleted. The positions between a segment's
/// markers become one averaged vertex numbered with the counter, whose first
/// and last entries are the markers. While the opening marker is not
/// deleted, the run's deleted positions are left out of the list; when it
/// is deleted, every position of the run is listed one by one and the
/// averaged vertex follows, marked deleted. The counter advances for the
/// vertex only when it is not deleted and holds at least one position.
class tPositionListBuilder
{
public:
    /// room is the number of list places to reserve.
    tPositionListBuilder(tFeature& feature, CtTime featureTime, std::size_t room = 0);

    void AddPosition(std::unique_ptr<tPosition> position);
    void OpenSegment(std::int32_t markerEntry, bool markerDeleted);
    void CloseSegment(std::int32_t markerEntry);

    /// The list; a segment left open is closed without an end marker.
    [[nodiscard]] std::unique_ptr<tPositionList> Finish();

private:
    void AddPlain(std::unique_ptr<tPosition> position);

    tFeature& m_feature;
    CtTime m_time;
    std::unique_ptr<tPositionList> m_list;
    std::int32_t m_counter = 0;
    bool m_inSegment = false;
    bool m_markerDeleted = false;
    std::int32_t m_marker = -1;
    std::vector<std::unique_ptr<tPosition>> m_run;
};
