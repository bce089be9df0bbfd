#pragma once

#include "comui/coord/CoordSysOperations.h"
#include "comui/coord/CoordinateSystem.h"
#include "comui/coord/Position.h"
#include "platform/kernel/Unset.h"

#include <cstddef>
#include <vector>

/// A position over a coordinate system that takes input in one form and
/// gives the others, with status tests that say which forms are available.
/// It holds the PROJ objects of its system, so they stay alive while it
/// lives; one converter is used by one thread at a time.
class CtPositionConverter
{
public:
    /// The status tests.
    enum class Status
    {
        Accepted = 0,       ///< the last input converted
        LatLong = 2,        ///< latitude and longitude on the system's datum are available
        ValidInSystem = 4,  ///< the place lies in the system's area of use and converts
        Grid = 6,           ///< grid coordinates are available
    };

    explicit CtPositionConverter(CtCoordinateSystem system);

    /// Takes a triple in a form (see CtPosition::Set); false when it does not
    /// convert, and the position is then unset.
    [[nodiscard]] bool Set(CtPosition::Form form,
                           double a,
                           double b,
                           double c,
                           double otherHeight = kUnset);
    /// Takes a whole position; its place is kept, the system stays this one.
    void SetPosition(const CtPosition& position);

    [[nodiscard]] bool Test(Status status) const;

    /// The triple of a form; false (unset values) when it is not available.
    [[nodiscard]] bool Get(CtPosition::Form form, double& a, double& b, double& c) const;

    [[nodiscard]] const CtPosition& GetPosition() const { return m_position; }
    [[nodiscard]] const CtCoordinateSystem& GetCoordinateSystem() const
    {
        return m_position.GetCoordinateSystem();
    }

private:
    CtPosition m_position;
    mutable CoordSysOperations m_operations;
};

/// Many places converted at once: WGS 84 (latitude, longitude, height)
/// triples in radians and metres, one per index of the three vectors (an
/// unset height allowed), to `form` of the system in place: the latitude,
/// longitude and height on its datum (SystemLatLongHeight) or its northing,
/// easting and height (Grid). Each step of the conversion is one call of
/// the projection library for all of them, so long lists convert fast. A
/// triple that does not convert, a place outside a projected system's area
/// of use (half a zone wider), and every triple for another form, become
/// unset in all three. Answers how many converted.
std::size_t ConvertPlaces(const CtCoordinateSystem& system,
                          CtPosition::Form form,
                          std::vector<double>& first,
                          std::vector<double>& second,
                          std::vector<double>& third);
