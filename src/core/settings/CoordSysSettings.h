#pragma once

#include "comui/coord/CoordinateSystem.h"
#include "comui/coord/Position.h"
#include "core/geo/CoordTransform.h"
#include "core/notify/EventNotifier.h"
#include "core/values/Point3.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CtCoordSysStore;
class CtRegistry;

/// The current coordinate system, shared with the suite under "Common",
/// "Current Coordinate System", and the conversions between stored positions
/// and display coordinates (tPoint3: x the easting or longitude, y the
/// northing or latitude, angles in radians, 1e308 unset).
///
/// Its event is one byte, set when a change of system also changed whether
/// the system shows latitude and longitude. Subscribers are told after the
/// system and both sides of the transform hold the new system.
/// User-interface thread.
class tCoordSysSettings : public tEventNotifier<std::uint8_t>
{
public:
    explicit tCoordSysSettings(CtRegistry& registry);
    ~tCoordSysSettings() override;

    /// Start-up: loads the stored system, or makes and stores the store's
    /// default one; then makes the transform. False when no system could be
    /// made.
    [[nodiscard]] bool Create(const CtCoordSysStore& store);

    void Load();
    /// False when the system could not be written.
    [[nodiscard]] bool Save();

    /// The current system; null until Create or Load made one.
    [[nodiscard]] const CtCoordinateSystem* GetCurrentSystem() const { return m_current.get(); }
    [[nodiscard]] bool IsGeographic() const { return m_current && m_current->IsGeographic(); }

    /// The system position averagers and statistics work in.
    [[nodiscard]] CtCoordinateSystem GetHolder() const
    {
        return m_current ? *m_current : CtCoordinateSystem();
    }

    /// The current system's projection; made on the first call after a change.
    [[nodiscard]] const CtCoordinateSystem& GetProjection();

    /// The transform from the current system to itself; null before Create.
    [[nodiscard]] tCoordTransform* GetTransform() const { return m_transform.get(); }

    /// Takes the system. A defined system that differs from the current one
    /// replaces it and is notified; any other is dropped without an event.
    void SetCoordinateSystem(std::unique_ptr<CtCoordinateSystem> system);

    /// The display coordinates of a position; unset when it has none or a
    /// grid value is beyond the limit.
    [[nodiscard]] tPoint3 PositionToDisplay(const CtPosition* position) const;
    /// The display coordinates of many WGS 84 (latitude, longitude, height)
    /// places (tPosition::GetPoint), converted together: `display` gets one
    /// point per place, unset where PositionToDisplay would give unset and,
    /// in a projected system, for a place outside its area of use (half a
    /// zone wider), which its projection would show far from where it is.
    void PlacesToDisplay(const std::vector<tPoint3>& places, std::vector<tPoint3>& display) const;
    /// The display coordinates of a WGS 84 (latitude, longitude, height)
    /// triple; any unset component gives an unset result.
    [[nodiscard]] tPoint3 PointToDisplay(const tPoint3& triple) const;
    /// The position of display coordinates. The height z, a height above mean
    /// sea level, is taken only with the altitude reference 0 (mean sea
    /// level) of the units settings.
    [[nodiscard]] CtPosition DisplayToPosition(const tPoint3& point, int altitudeReference) const;

    /// "Own name, system, zone", or the system, zone and datum texts; empty
    /// when no system is defined.
    [[nodiscard]] QString GetDescription() const;

private:
    CtRegistry& m_registry;
    std::unique_ptr<tCoordTransform> m_transform;
    std::unique_ptr<CtCoordinateSystem> m_current;
    std::unique_ptr<CtCoordinateSystem> m_projection;
};

/// The description of a system as the status bar shows it (see
/// tCoordSysSettings::GetDescription).
[[nodiscard]] QString DescribeCoordinateSystem(const CtCoordinateSystem& system);
