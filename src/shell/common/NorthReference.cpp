/*
 * Converts bearings between true north and a reference turned from it by a declination in radians.
 * The declination is either a fixed angle or looked up for a position in one process-wide table.
 * While it is unset, both conversions return unset.
 */
#include "shell/common/NorthReference.h"

#include "comui/fields/AngleField.h"

#include <cmath>

namespace {

tNorthReference::tDeclinationTable& Table()
{
    static tNorthReference::tDeclinationTable s_table;
    return s_table;
}

}  // namespace

tNorthReference::tNorthReference(double declination)
    : m_declination(declination)
{}

tNorthReference::tNorthReference(const tPoint3& position)
{
    SetPosition(position);
}

void tNorthReference::RegisterDeclinationTable(tDeclinationTable table)
{
    Table() = std::move(table);
}

void tNorthReference::SetFixedAngle(double radians)
{
    m_position.SetUnset();
    m_declination = radians;
}

void tNorthReference::SetPosition(const tPoint3& position)
{
    m_position = position;
    // Cleared first, so that a missing coordinate, table or finite result does not leave the
    // previous angle in force. The table is asked only here: one registered later counts from the
    // next SetPosition.
    m_declination = kUnset;
    if (IsSet(position.x) && IsSet(position.y) && Table()) {
        const double declination = Table()(position.x, position.y);
        if (IsSet(declination) && std::isfinite(declination)) {
            m_declination = CtAngleField::Normalize(declination);
        }
    }
}

// With a declination of 0.1, a true bearing of 0.5 gives 0.4, and ToTrue turns 0.4 back into 0.5.
double tNorthReference::ToReference(double trueBearing) const
{
    if (!IsSet(trueBearing) || !IsSet(m_declination)) {
        return kUnset;
    }
    return CtAngleField::Normalize(trueBearing - m_declination);
}

double tNorthReference::ToTrue(double referenceBearing) const
{
    if (!IsSet(referenceBearing) || !IsSet(m_declination)) {
        return kUnset;
    }
    return CtAngleField::Normalize(referenceBearing + m_declination);
}
