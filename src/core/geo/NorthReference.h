#pragma once

#include "core/values/Point3.h"
#include "platform/kernel/HookScope.h"

#include <functional>

/// Turns bearings between true north and the user's north reference:
/// magnetic north with a fixed declination, or with the declination at a
/// position. Angles in radians, east positive; 1e308 is unset.
///
/// The declination at a position comes from the declination table of the
/// World Magnetic Model (CtDeclinationTable), or from another one registered
/// in its place (tTableScope); where the table has no value,
/// or the position is not finite, it is unset and bearings stay true.
/// User-interface thread.
class tNorthReference
{
public:
    /// The declination in radians at (latitude, longitude) in radians; unset
    /// where the table has none.
    using tDeclinationTable = std::function<double(double latitude, double longitude)>;

    /// Nothing set.
    tNorthReference() = default;
    explicit tNorthReference(double declination);
    explicit tNorthReference(const tPoint3& position);
    virtual ~tNorthReference() = default;

    /// Another table in place of the model's while the scope lives; the
    /// table before (the model's) comes back when it ends.
    class tTableScope
    {
    public:
        explicit tTableScope(tDeclinationTable table);

    private:
        plat::HookScope<tDeclinationTable> m_scope;
    };

    /// The position becomes unset and the declination the angle.
    void SetFixedAngle(double radians);
    /// Stores the position (x latitude, y longitude) and works out the
    /// declination there; unset when the position is unset.
    void SetPosition(const tPoint3& position);

    [[nodiscard]] const tPoint3& GetPosition() const { return m_position; }
    [[nodiscard]] double GetDeclination() const { return m_declination; }

    /// The normalised bearing minus the declination; unset when either is.
    [[nodiscard]] double ToReference(double trueBearing) const;
    /// The normalised bearing plus the declination; unset when either is.
    [[nodiscard]] double ToTrue(double referenceBearing) const;

private:
    tPoint3 m_position;
    double m_declination = kUnset;
};
