/*
 * Holds the unit, north and precision settings in memory and moves them to and from the registry.
 * Load assigns the members directly, while the setters go through Change, which stores and
 * notifies; nothing reaches the registry until Save is called. The confidence factors are not
 * members: Load and Save work on the program-wide tConfidenceFactors tables, so loading can change
 * values used outside this object. One list of names drives both directions for the factors.
 */
#include "core/settings/UnitsSettings.h"

#include "comui/app/Registry.h"
#include "comui/fields/AngleField.h"
#include "core/settings/ConfidenceFactors.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Unset.h"

#include <cmath>

namespace {

const QString kSection = QStringLiteral("Common\\Units");

/// The nine factor values in their stored order, with the table they belong to.
struct FactorName
{
    const char* name;
    // A pointer to member, so the same entry can pick its table out of the built-in object as well
    // as the current one.
    tConfidenceFactors::tTable tConfidenceFactors::*table;
    // Index into that table, numbered like the confidence interval: 0, 1, 2 for 68%, 95%, 99%.
    std::size_t level;
};

// Example: "Horizontal 95% Factor" is horizontal[1]. The names are registry value names, so
// changing one loses the values already stored under it.
constexpr FactorName kFactors[] = {
    {"Positional 68% Factor", &tConfidenceFactors::positional, 0},
    {"Positional 95% Factor", &tConfidenceFactors::positional, 1},
    {"Positional 99% Factor", &tConfidenceFactors::positional, 2},
    {"Horizontal 68% Factor", &tConfidenceFactors::horizontal, 0},
    {"Horizontal 95% Factor", &tConfidenceFactors::horizontal, 1},
    {"Horizontal 99% Factor", &tConfidenceFactors::horizontal, 2},
    {"Ellipse 68% Factor", &tConfidenceFactors::ellipse, 0},
    {"Ellipse 95% Factor", &tConfidenceFactors::ellipse, 1},
    {"Ellipse 99% Factor", &tConfidenceFactors::ellipse, 2},
};

/// The declination text in angle format 0 (degrees, minutes, seconds).
CtAngleField MakeDeclinationField(double radians)
{
    // Load and Save both use this field, so the declination is parsed in the same format in which
    // it was written.
    CtAngleField field(radians);
    (void)field.SetAngleFormat(CtAngleField::kDegreesMinutesSeconds);
    return field;
}

}  // namespace

tUnitsSettings::tUnitsSettings() = default;

tUnitsSettings::~tUnitsSettings() = default;

void tUnitsSettings::Load(const CtRegistry& registry)
{
    plat::AssertUiThread();
    const auto readInt = [&](const char* name, int defaultValue) {
        return registry.GetInt(kSection, QString::fromLatin1(name), defaultValue);
    };
    // The defaults here repeat the member initialisers in the header, and the two have to be kept
    // equal. Calling the setters instead would send notifications during loading.
    m_coordinateUnits = readInt("Coordinates", 0);
    m_distanceUnits = readInt("Distance", 4);
    m_areaUnits = readInt("Area", 3);
    m_heightUnits = readInt("Height", 0);
    m_velocityUnits = readInt("Velocity", 2);
    m_altitudeReference = readInt("Altitude reference", 0);
    m_northReference = readInt("North reference", 0);

    // A text that does not parse leaves the declination unset.
    CtAngleField field = MakeDeclinationField(kUnset);
    const QString text =
        registry.GetString(kSection, QStringLiteral("Magnetic declination"), QStringLiteral("0.0"));
    // A missing value is read as the text "0.0", so only a text that is present but unreadable
    // ends up unset.
    m_declination = field.SetText(text) ? field.GetValue() : kUnset;

    // Only 1 is on; a stored 2 counts as off, and Save then writes 0.
    m_autoDeclination = readInt("Auto magnetic declination", 1) == 1;
    m_offsetUnits = readInt("Offset units", 0);
    m_offsetFormat = readInt("Offset format", 0);
    m_precisionUnits = readInt("Precision units", 0);
    m_confidenceInterval = readInt("Confidence interval", 0);

    // Returning here leaves the program-wide tables as they are. Save writes the factors whatever
    // this switch says, but does not write the switch itself.
    if (readInt("Use Registry Scale Factors", 0) == 0) {
        return;
    }
    // Defaults come from a newly constructed object, not from Current(), which may still hold
    // factors taken from the registry by an earlier Load.
    const tConfidenceFactors builtIn;
    tConfidenceFactors& current = tConfidenceFactors::Current();
    for (const FactorName& factor : kFactors) {
        const double defaultValue = (builtIn.*factor.table)[factor.level];
        const double stored =
            registry.GetDouble(kSection, QString::fromLatin1(factor.name), defaultValue);
        // A factor that is not a finite number would make every precision
        // shown infinite or NaN.
        (current.*factor.table)[factor.level] = std::isfinite(stored) ? stored : defaultValue;
    }
}

bool tUnitsSettings::Save(CtRegistry& registry) const
{
    plat::AssertUiThread();
    bool ok = true;
    const auto writeInt = [&](const char* name, int value) {
        // The write stands left of && so that one failure does not stop the later values from
        // being written, while ok still remembers it.
        ok = registry.SetInt(kSection, QString::fromLatin1(name), value) && ok;
    };
    writeInt("Coordinates", m_coordinateUnits);
    writeInt("Distance", m_distanceUnits);
    writeInt("Area", m_areaUnits);
    writeInt("Height", m_heightUnits);
    writeInt("Velocity", m_velocityUnits);
    writeInt("Altitude reference", m_altitudeReference);
    writeInt("North reference", m_northReference);
    writeInt("Offset units", m_offsetUnits);
    writeInt("Offset format", m_offsetFormat);
    writeInt("Precision units", m_precisionUnits);
    writeInt("Confidence interval", m_confidenceInterval);
    writeInt("Auto magnetic declination", m_autoDeclination ? 1 : 0);
    ok = registry.SetString(kSection, QStringLiteral("Magnetic declination"),
                            MakeDeclinationField(m_declination).GetText())
         && ok;
    const tConfidenceFactors& current = tConfidenceFactors::Current();
    for (const FactorName& factor : kFactors) {
        ok = registry.SetDouble(kSection, QString::fromLatin1(factor.name),
                                (current.*factor.table)[factor.level])
             && ok;
    }
    // Flush comes first for the same reason: what could be set is flushed even after a failure.
    return registry.Flush() && ok;
}

int tUnitsSettings::GetConfidenceTextId() const
{
    // The ids do not follow the order of the levels, so they cannot be computed from the level.
    // Neither Load nor the setter limits the range, so a level such as 3 can arrive here and gives
    // 0.
    switch (m_confidenceInterval) {
    case 0:
        return 5782;
    case 1:
        return 5779;
    case 2:
        return 5780;
    default:
        return 0;
    }
}

template <class T>
void tUnitsSettings::Change(T& field, T value, std::uint16_t bit)
{
    if (field == value) {
        return;
    }
    // Stored before notifying, so a subscriber that calls the getter sees the new value.
    field = value;
    Notify(bit);
}

void tUnitsSettings::SetCoordinateUnits(int units)
{
    Change(m_coordinateUnits, units, kCoordinateUnitsChanged);
}

void tUnitsSettings::SetDistanceUnits(int units)
{
    Change(m_distanceUnits, units, kDistanceUnitsChanged);
}

void tUnitsSettings::SetAreaUnits(int units)
{
    Change(m_areaUnits, units, kAreaUnitsChanged);
}

void tUnitsSettings::SetHeightUnits(int units)
{
    Change(m_heightUnits, units, kHeightUnitsChanged);
}

void tUnitsSettings::SetVelocityUnits(int units)
{
    Change(m_velocityUnits, units, kVelocityUnitsChanged);
}

void tUnitsSettings::SetAltitudeReference(int reference)
{
    Change(m_altitudeReference, reference, kAltitudeReferenceChanged);
}

void tUnitsSettings::SetNorthReference(int reference)
{
    Change(m_northReference, reference, kNorthReferenceChanged);
}

// Compared exactly, so even a tiny difference notifies, while setting the unset value over an
// unset one sends nothing.
void tUnitsSettings::SetMagneticDeclination(double radians)
{
    Change(m_declination, radians, kDeclinationChanged);
}

// Changes only the switch; the stored declination stays as it is.
void tUnitsSettings::SetAutoMagneticDeclination(bool on)
{
    Change(m_autoDeclination, on, kAutoDeclinationChanged);
}

void tUnitsSettings::SetOffsetUnits(int units)
{
    Change(m_offsetUnits, units, kOffsetChanged);
}

// Sends the same bit as SetOffsetUnits, so a subscriber cannot tell which of the two changed and
// has to read both. Changing both sends two events.
void tUnitsSettings::SetOffsetFormat(int format)
{
    Change(m_offsetFormat, format, kOffsetChanged);
}

void tUnitsSettings::SetPrecisionUnits(int units)
{
    Change(m_precisionUnits, units, kPrecisionUnitsChanged);
}

void tUnitsSettings::SetConfidenceInterval(int level)
{
    Change(m_confidenceInterval, level, kConfidenceIntervalChanged);
}
