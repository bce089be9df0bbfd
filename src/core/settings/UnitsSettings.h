#pragma once

#include "core/notify/EventNotifier.h"
#include "core/values/OptionalString.h"

#include <cstdint>

class CtRegistry;

/// The units the program shows and reads values in, the north reference with
/// the magnetic declination, and the confidence level of precisions; shared
/// with the suite in the registry section "Common\Units".
///
/// Events are one bit per changed setting (the k...Changed values); a setter
/// notifies only when the value really changes, loading never notifies.
/// User-interface thread.
class tUnitsSettings : public tWordNotifier
{
public:
    static constexpr std::uint16_t kCoordinateUnitsChanged = 1;
    static constexpr std::uint16_t kDistanceUnitsChanged = 2;
    static constexpr std::uint16_t kAreaUnitsChanged = 4;
    static constexpr std::uint16_t kHeightUnitsChanged = 8;
    static constexpr std::uint16_t kVelocityUnitsChanged = 16;
    static constexpr std::uint16_t kAltitudeReferenceChanged = 32;
    static constexpr std::uint16_t kNorthReferenceChanged = 64;
    static constexpr std::uint16_t kDeclinationChanged = 128;
    static constexpr std::uint16_t kAutoDeclinationChanged = 256;
    /// Offset units and offset format share one bit.
    static constexpr std::uint16_t kOffsetChanged = 512;
    static constexpr std::uint16_t kPrecisionUnitsChanged = 1024;
    static constexpr std::uint16_t kConfidenceIntervalChanged = 2048;

    tUnitsSettings();
    ~tUnitsSettings() override;

    /// Reads the section; missing or unreadable values take the defaults.
    /// With "Use Registry Scale Factors" set, the nine stored factors replace
    /// the program-wide tables (tConfidenceFactors).
    void Load(const CtRegistry& registry);
    /// Writes every value (the factors from the program-wide tables), then
    /// flushes the store; false when something could not be written.
    [[nodiscard]] bool Save(CtRegistry& registry) const;
    /// Always unset: loading cannot fail.
    [[nodiscard]] tOptionalString GetLoadError() const { return {}; }

    /// String id of the confidence level's name: 5782, 5779, 5780; 0 for
    /// another level.
    [[nodiscard]] int GetConfidenceTextId() const;

    [[nodiscard]] int GetCoordinateUnits() const { return m_coordinateUnits; }
    void SetCoordinateUnits(int units);
    [[nodiscard]] int GetDistanceUnits() const { return m_distanceUnits; }
    void SetDistanceUnits(int units);
    [[nodiscard]] int GetAreaUnits() const { return m_areaUnits; }
    void SetAreaUnits(int units);
    [[nodiscard]] int GetHeightUnits() const { return m_heightUnits; }
    void SetHeightUnits(int units);
    [[nodiscard]] int GetVelocityUnits() const { return m_velocityUnits; }
    void SetVelocityUnits(int units);
    [[nodiscard]] int GetAltitudeReference() const { return m_altitudeReference; }
    void SetAltitudeReference(int reference);
    /// 0 true north, 1 magnetic.
    [[nodiscard]] int GetNorthReference() const { return m_northReference; }
    void SetNorthReference(int reference);
    /// Radians; 1e308 when unset.
    [[nodiscard]] double GetMagneticDeclination() const { return m_declination; }
    void SetMagneticDeclination(double radians);
    [[nodiscard]] bool GetAutoMagneticDeclination() const { return m_autoDeclination; }
    void SetAutoMagneticDeclination(bool on);
    [[nodiscard]] int GetOffsetUnits() const { return m_offsetUnits; }
    void SetOffsetUnits(int units);
    [[nodiscard]] int GetOffsetFormat() const { return m_offsetFormat; }
    void SetOffsetFormat(int format);
    [[nodiscard]] int GetPrecisionUnits() const { return m_precisionUnits; }
    void SetPrecisionUnits(int units);
    /// 0, 1, 2: 68%, 95%, 99%.
    [[nodiscard]] int GetConfidenceInterval() const { return m_confidenceInterval; }
    void SetConfidenceInterval(int level);

private:
    template <class T>
    void Change(T& field, T value, std::uint16_t bit);

    int m_coordinateUnits = 0;
    int m_distanceUnits = 4;
    int m_areaUnits = 3;
    int m_heightUnits = 0;
    int m_velocityUnits = 2;
    int m_altitudeReference = 0;
    int m_northReference = 0;
    double m_declination = 0.0;
    bool m_autoDeclination = true;
    int m_offsetUnits = 0;
    int m_offsetFormat = 0;
    int m_precisionUnits = 0;
    int m_confidenceInterval = 0;
};
