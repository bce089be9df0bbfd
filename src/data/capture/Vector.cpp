/*
 * Holds an offset as two components whose meaning depends on the slope form. The getters answer in
 * either form whatever is stored, and ToggleSlopeForm and ToOffsetRecord build on them. Angles
 * stay in degrees until trigonometry or the offset record needs radians.
 */
#include "data/capture/Vector.h"

#include <cmath>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kRightBearing = 1.5707963267948966;
constexpr double kLeftBearing = 4.71238898038469;

}  // namespace

void tVector::Reset(std::int32_t slopeForm, std::int32_t offsetKind)
{
    m_slopeForm = slopeForm;
    m_offsetKind = offsetKind;
    m_bearingOrSide = 0.0;
    m_first = 0.0;
    m_second = 0.0;
}

void tVector::ToggleSlopeForm()
{
    if (IsSlopeForm()) {
        // Both values are taken before any member changes, because each getter needs the old pair
        // and the old form.
        const double horizontal = GetHorizontal();
        const double vertical = GetVertical();
        m_first = horizontal;
        m_second = vertical;
        m_slopeForm = 0;
    } else {
        // Horizontal 3 and vertical 4 become inclination 53.13 degrees and slope distance 5.
        const double inclination = GetInclination();
        const double slopeDistance = GetSlopeDistance();
        m_first = inclination;
        m_second = slopeDistance;
        m_slopeForm = 1;
    }
}

double tVector::GetInclination() const
{
    if (IsSlopeForm()) {
        return m_first;
    }
    // Catches -0.0 too, for which atan2 could answer 180 degrees.
    if (m_first == 0.0 && m_second == 0.0) {
        return 0.0;
    }
    return std::atan2(m_second, m_first) * kDegreesPerRadian;
}

double tVector::GetSlopeDistance() const
{
    if (IsSlopeForm()) {
        return m_second;
    }
    if (m_first == 0.0 && m_second == 0.0) {
        return 0.0;
    }
    return std::sqrt(m_first * m_first + m_second * m_second);
}

double tVector::GetHorizontal() const
{
    return IsSlopeForm() ? std::cos(m_first * kRadiansPerDegree) * m_second : m_first;
}

double tVector::GetVertical() const
{
    return IsSlopeForm() ? std::sin(m_first * kRadiansPerDegree) * m_second : m_second;
}

bool tVector::IsNonZero() const
{
    // In the slope form an inclination without a distance is no offset: 10 degrees at 0 metres
    // gives false.
    return (!IsSlopeForm() && m_first != 0.0) || m_second != 0.0;
}

tRVXOffsetRecord tVector::ToOffsetRecord() const
{
    tRVXOffsetRecord record;
    record.SetVectorMark(1);
    record.SetHorizontalDistance(static_cast<float>(GetHorizontal()));
    double bearing = 0.0;
    if (m_offsetKind == kKindBearing) {
        bearing = GetBearing() * kRadiansPerDegree;
        record.SetKind(tRVXOffsetRecord::kKindBearing);
    } else {
        // A side becomes a fixed angle, 90 degrees for right and 270 for left; the line, area and
        // point-side kinds share this branch.
        bearing = IsRight() ? kRightBearing : kLeftBearing;
        record.SetKind(tRVXOffsetRecord::kKindLeftRight);
    }
    record.SetBearing(static_cast<float>(bearing));
    record.SetInclination(static_cast<float>(GetInclination() * kRadiansPerDegree));
    record.SetSlopeDistance(static_cast<float>(GetSlopeDistance()));
    return record;
}
