/*
 * Keeps one declination and adds or subtracts it to move bearings between true north and the
 * reference. It is either given directly or looked up once, when the position is set. A later
 * change of table therefore does not reach existing objects until SetPosition is called again.
 */
#include "core/geo/NorthReference.h"

#include "comui/coord/DeclinationTable.h"
#include "comui/fields/AngleField.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

/// The program's table: the World Magnetic Model's declinations.
double ModelDeclination(double latitude, double longitude)
{
    // The table works in degrees, the rest of the class in radians.
    const std::optional<double> degrees =
        CtDeclinationTable::Wmm2025().Lookup(latitude / kDegree, longitude / kDegree);
    return degrees ? *degrees * kDegree : kUnset;
}

tNorthReference::tDeclinationTable& Table()
{
    // One table shared by all references; tTableScope exchanges it through this function.
    static tNorthReference::tDeclinationTable s_table = &ModelDeclination;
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

tNorthReference::tTableScope::tTableScope(tDeclinationTable table)
    : m_scope(Table(), std::move(table))
{}

void tNorthReference::SetFixedAngle(double radians)
{
    m_position.SetUnset();
    m_declination = radians;
}

void tNorthReference::SetPosition(const tPoint3& position)
{
    m_position = position;
    // Cleared first, so that a failed lookup cannot leave the previous position's declination
    // behind.
    m_declination = kUnset;
    if (IsSet(position.x) && IsSet(position.y) && std::isfinite(position.x)
        && std::isfinite(position.y) && Table()) {
        const double declination = Table()(position.x, position.y);
        if (IsSet(declination) && std::isfinite(declination)) {
            m_declination = CtAngleField::Normalize(declination);
        }
    }
}

double tNorthReference::ToReference(double trueBearing) const
{
    if (!IsSet(trueBearing) || !IsSet(m_declination)) {
        return kUnset;
    }
    // With a declination of 10 degrees east, a true bearing of 90 becomes 80; ToTrue adds the 10
    // back.
    return CtAngleField::Normalize(trueBearing - m_declination);
}

double tNorthReference::ToTrue(double referenceBearing) const
{
    if (!IsSet(referenceBearing) || !IsSet(m_declination)) {
        return kUnset;
    }
    return CtAngleField::Normalize(referenceBearing + m_declination);
}
