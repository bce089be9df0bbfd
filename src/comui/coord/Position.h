#pragma once

#include "comui/coord/CoordinateSystem.h"
#include "platform/kernel/Unset.h"

class CoordSysOperations;

/// One place with its heights, in a coordinate system. It keeps the place as
/// WGS 84 latitude and longitude with the height above the WGS 84 ellipsoid
/// (the primary triple) and, separately, the height above mean sea level
/// (the second height), and gives it in the other forms of its system on
/// request.
///
/// Angles are radians, lengths metres. Triples come in the library's order:
/// latitude or northing first. 1e308 (kUnset) marks a value that is not set.
/// Either height may be given; the other is worked out through the
/// installed geoid model when there is one (IsGeoidAvailable), and stays
/// unset otherwise.
///
/// A setter whose input does not convert (unset or non-finite coordinates,
/// a latitude beyond ±π/2, a place outside the projection's domain) answers
/// false and leaves the position unset.
class CtPosition
{
public:
    /// The coordinate forms; the numbers are the forms of the position entry
    /// panel.
    enum class Form
    {
        LatLongHeight = 0,        ///< WGS 84 latitude, longitude, ellipsoidal height
        Cartesian = 1,            ///< Earth-centred X, Y, Z on WGS 84
        SystemLatLongHeight = 2,  ///< latitude, longitude, height on the system's datum;
                                  ///< longitudes count from its prime meridian (Paris
                                  ///< for the NTF (Paris) systems)
        Grid = 6,                 ///< northing, easting, height of a projected system
    };

    /// An unset position without a system.
    CtPosition() = default;
    /// An unset position of a system.
    explicit CtPosition(CtCoordinateSystem system);

    [[nodiscard]] const CtCoordinateSystem& GetCoordinateSystem() const { return m_system; }
    /// The place stays; only the forms of the system change.
    void SetCoordinateSystem(const CtCoordinateSystem& system) { m_system = system; }

    /// Unset in every form; the system stays.
    void Clear();

    /// The position has a place.
    [[nodiscard]] bool IsSet() const { return ::IsSet(m_latitude); }
    /// Latitude and longitude on the system's datum are available.
    [[nodiscard]] bool HasLatLong() const;
    /// Grid coordinates are available: a projected system and a place that
    /// converts.
    [[nodiscard]] bool HasGrid() const;
    /// The place lies in the system's area of use and converts into it, and
    /// its grid coordinates lead back to it (at a pole, at any longitude).
    [[nodiscard]] bool IsValidInSystem() const;

    /// Primary triple (WGS 84) with the second height.
    [[nodiscard]] bool SetLatLongHeight(double latitude,
                                        double longitude,
                                        double height,
                                        double secondHeight = kUnset);
    /// Earth-centred coordinates; the second height follows from the geoid.
    [[nodiscard]] bool SetCartesian(double x, double y, double z);
    /// Latitude, longitude and ellipsoidal height on the system's datum,
    /// with the second height.
    [[nodiscard]] bool SetSystemLatLongHeight(double latitude,
                                              double longitude,
                                              double height,
                                              double secondHeight = kUnset);
    /// Grid coordinates of the system with the second height and, as the
    /// extra height, the system's own height (the third value of GetGrid).
    [[nodiscard]] bool SetGrid(double northing,
                               double easting,
                               double secondHeight,
                               double height = kUnset);
    /// The setter of a form: (a, b, c) is the form's triple and `otherHeight`
    /// the second height (forms 0 and 2) or the system height (form 6); it
    /// is not used with form 1.
    [[nodiscard]] bool Set(Form form, double a, double b, double c, double otherHeight = kUnset);

    /// The getters answer false and give unset values when the form is not
    /// available. The third value of the grid triple is the ellipsoidal
    /// height on the system's datum, corrected by a local site's plane.
    [[nodiscard]] bool GetLatLongHeight(double& latitude, double& longitude, double& height) const;
    [[nodiscard]] bool GetCartesian(double& x, double& y, double& z) const;
    [[nodiscard]] bool GetSystemLatLongHeight(double& latitude,
                                              double& longitude,
                                              double& height) const;
    [[nodiscard]] bool GetGrid(double& northing, double& easting, double& height) const;
    [[nodiscard]] bool Get(Form form, double& a, double& b, double& c) const;

    /// Height above the WGS 84 ellipsoid, or unset.
    [[nodiscard]] double GetHeight() const { return m_height; }
    /// Height above mean sea level: the one given, else worked out from the
    /// ellipsoidal height with the geoid model; unset when neither works.
    [[nodiscard]] double GetSecondHeight() const;

    /// A geoid model is installed, so heights above mean sea level can be
    /// worked out (EGM96 from the PROJ data).
    [[nodiscard]] static bool IsGeoidAvailable();

private:
    // The converters convert with PROJ objects they hold (CoordSysOperations);
    // the public forms above take them from the thread's cache for the call.
    friend class CtPositionConverter;
    friend class CtCoordinateConverter;
    [[nodiscard]] bool Set(CoordSysOperations& operations,
                           Form form,
                           double a,
                           double b,
                           double c,
                           double otherHeight);
    [[nodiscard]] bool Get(CoordSysOperations& operations,
                           Form form,
                           double& a,
                           double& b,
                           double& c) const;
    [[nodiscard]] bool Has(CoordSysOperations& operations, Form form) const;
    [[nodiscard]] bool IsValidInSystem(CoordSysOperations& operations) const;

    bool Store(double latitude, double longitude, double height, double secondHeight);

    CtCoordinateSystem m_system;
    double m_latitude = kUnset;  // WGS 84
    double m_longitude = kUnset;
    double m_height = kUnset;        // above the WGS 84 ellipsoid
    double m_secondHeight = kUnset;  // above mean sea level, as given
};
