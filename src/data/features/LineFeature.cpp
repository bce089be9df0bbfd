/*
 * Supplies the coordinates and figures of lines, and of areas, which derive from them. When the
 * feature has an offset, its positions are fed through an offset line builder and the results are
 * put back under the positions' own numbers. ComputeFigures makes one pass over the positions and
 * stores length, slope length, area and precisions together; the getters call it first and then
 * return the stored value. The computed flag guards that pass, so the figures are reused for as
 * long as it stays set.
 */
#include "data/features/LineFeature.h"

#include "comui/coord/PositionStatistics.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/settings/ProgramSettings.h"
#include "data/features/AreaFeature.h"
#include "data/features/FeatureHost.h"
#include "data/features/OffsetLine.h"
#include "data/features/PrecisionAccumulator.h"
#include "platform/kernel/Services.h"

#include <algorithm>
#include <vector>

tLineFeature::tLineFeature(tFeatureHost* host, CtCoordinateSystem system)
    : tTypedFeature(host, std::move(system), kLine)
{}

tLineFeature::tLineFeature(tFeatureHost* host, CtCoordinateSystem system, std::int32_t kind)
    : tTypedFeature(host, std::move(system), kind)
{}

std::unique_ptr<tPositionList> tLineFeature::MakePositionList()
{
    return BuildSegmentedList();
}

// The results differ in meaning: null when there is no offset or no builder, an empty list when
// the builder failed and the user was told, otherwise one element per position number.
std::unique_ptr<std::vector<CtPosition>> tLineFeature::MakeCoordinateList()
{
    if (!HasOffset()) {
        return nullptr;
    }
    const tProgramSettings& settings = GetHost()->GetProgramSettings();
    auto line = plat::Services::Get<tOffsetLineMaker>().Make(
        IsClosed(), GetOffsetVector(), GetCoordinateSystem(), settings.GetMaxLoopSize(),
        settings.GetOffsetMethod());
    if (!line) {
        return nullptr;
    }
    // Positions are numbered counting those without a place: the builder's
    // output goes back to the numbers of the positions it was fed.
    std::vector<std::int32_t> numbers;
    std::int32_t count = 0;
    for (const auto& position : GetPositions()) {
        if (position->IsDeleted()) {
            continue;
        }
        count = std::max(count, position->GetNumber() + 1);
        if (position->HasPlace()) {
            line->AddPoint(position->GetPoint());
            numbers.push_back(position->GetNumber());
        }
    }
    auto list = std::make_unique<std::vector<CtPosition>>();
    if (!line->Run()) {
        CMessage::Error(LoadResString(7741)).Show();
        return list;
    }
    // If positions 0, 1 and 2 are not deleted and 1 has no place, count is 3 and numbers holds 0
    // and 2: the builder's two points go to elements 0 and 2, and element 1 stays as constructed.
    list->assign(static_cast<std::size_t>(count), CtPosition(GetCoordinateSystem()));
    for (const std::int32_t number : numbers) {
        if (!line->HasMore()) {
            break;
        }
        const tPoint3 point = line->NextPoint();
        static_cast<void>(
            (*list)[static_cast<std::size_t>(number)].SetLatLongHeight(point.x, point.y, kUnset));
    }
    return list;
}

void tLineFeature::ComputeFigures()
{
    if (AreFiguresComputed()) {
        return;
    }
    CtPositionStatistics statistics(CtPositionStatistics::kEllipsoid, GetCoordinateSystem());
    tPrecisionAccumulator precision;
    CtPosition first;
    bool haveFirst = false;
    for (const auto& position : GetPositions()) {
        if (position->IsDeleted()) {
            continue;
        }
        const CtPosition shown = position->GetCoordinates();
        // The order of these tests matters. Add must run for each set position, so haveFirst is
        // tested last; put before Add, it would stop the adding after the first point. A point
        // that Add refuses cannot become the first.
        if (shown.IsSet() && statistics.Add(shown) && !haveFirst) {
            first = shown;
            haveFirst = true;
        }
        if (position->HasPlace()) {
            precision.Add(position->GetHorizontalPrecision(), position->GetVerticalPrecision());
        }
    }
    // Adding the first point again makes the closing side part of the path. Two positions 10 m
    // apart in a closed feature therefore give a length of about 20 m, out and back; a single
    // point has nothing to close.
    if (IsClosed() && haveFirst && statistics.GetCount() > 1) {
        static_cast<void>(statistics.Add(first));
    }
    statistics.Compute();
    m_length = statistics.GetLength();
    m_slopeLength = statistics.GetSlopeLength();
    m_area = IsClosed() ? statistics.GetArea() : 0.0;
    m_horizontal = precision.GetHorizontal();
    m_vertical = precision.GetVertical();
    m_worstHorizontal = precision.GetWorstHorizontal();
    m_worstVertical = precision.GetWorstVertical();
    // Set last, once all the figures are stored.
    SetFiguresComputed(true);
}

double tLineFeature::GetLength()
{
    ComputeFigures();
    return m_length;
}

double tLineFeature::GetSlopeLength()
{
    ComputeFigures();
    return m_slopeLength;
}

double tLineFeature::GetHorizontalPrecision()
{
    ComputeFigures();
    return m_horizontal;
}

double tLineFeature::GetVerticalPrecision()
{
    ComputeFigures();
    return m_vertical;
}

double tLineFeature::GetWorstHorizontalPrecision()
{
    ComputeFigures();
    return m_worstHorizontal;
}

double tLineFeature::GetWorstVerticalPrecision()
{
    ComputeFigures();
    return m_worstVertical;
}

tAreaFeature::tAreaFeature(tFeatureHost* host, CtCoordinateSystem system)
    : tLineFeature(host, std::move(system), kArea)
{}

// The area is 0 unless IsClosed() was true when the figures were computed.
double tAreaFeature::GetArea()
{
    ComputeFigures();
    return m_area;
}
