/*
 * Keeps the current coordinate system, reads and writes it through the registry helper, and
 * converts between positions and display points with it. At start-up Create loads the stored
 * system or takes the store's default, and then makes the transform. Load and Create hand a new
 * system to SetCoordinateSystem, which decides whether it is taken and whether subscribers hear of
 * it. The conversions use the system that is current at the time of the call. They swap the first
 * two values, because the converter puts northing or latitude first and a display point puts
 * easting or longitude first.
 */
#include "core/settings/CoordSysSettings.h"

#include "comui/app/Registry.h"
#include "comui/coord/CoordSysStore.h"
#include "comui/coord/PositionConverter.h"
#include "core/messages/ResString.h"
#include "resources/ResourceIds.h"

#include <QStringList>

namespace {

const QString kCommonKey = QStringLiteral("Common");
const QString kValueName = QStringLiteral("Current Coordinate System");

/// Switches the registry helper's key path to "Common" and back.
class tCommonKeyPath
{
public:
    // The old path is saved in the initialiser list, before the body changes it. The registry must
    // outlive this object, whose destructor uses it again.
    explicit tCommonKeyPath(CtRegistry& registry)
        : m_registry(registry)
        , m_saved(registry.GetKeyPath())
    {
        m_registry.SetKeyPath(kCommonKey);
    }
    ~tCommonKeyPath() { m_registry.SetKeyPath(m_saved); }

    // A copy would put the saved path back a second time, perhaps after other code had set a new
    // one.
    tCommonKeyPath(const tCommonKeyPath&) = delete;
    tCommonKeyPath& operator=(const tCommonKeyPath&) = delete;

private:
    CtRegistry& m_registry;
    QString m_saved;
};

tPoint3 Unset()
{
    return {};
}

}  // namespace

tCoordSysSettings::tCoordSysSettings(CtRegistry& registry)
    : m_registry(registry)
{}

tCoordSysSettings::~tCoordSysSettings() = default;

// When nothing can be read, or the stored system is undefined, the current system stays as it was.
void tCoordSysSettings::Load()
{
    auto system = std::make_unique<CtCoordinateSystem>();
    {
        // The inner block ends before SetCoordinateSystem runs, so subscribers called from there
        // find the caller's key path in place again.
        const tCommonKeyPath keyPath(m_registry);
        if (!m_registry.ReadCoordinateSystem(QString(), kValueName, *system)) {
            return;
        }
    }
    if (system->IsDefined()) {
        SetCoordinateSystem(std::move(system));
    }
}

bool tCoordSysSettings::Save()
{
    // Having nothing defined to write counts as success, and what is stored stays untouched.
    if (!m_current || !m_current->IsDefined()) {
        return true;
    }
    const tCommonKeyPath keyPath(m_registry);
    return m_registry.WriteCoordinateSystem(QString(), kValueName, *m_current);
}

bool tCoordSysSettings::Create(const CtCoordSysStore& store)
{
    Load();
    if (!m_current) {
        auto system = std::make_unique<CtCoordinateSystem>(store.GetDefaultSystem());
        if (!system->IsDefined()) {
            return false;
        }
        // m_current is null here, so the system is taken without an event.
        SetCoordinateSystem(std::move(system));
        (void)Save();  // a failure stays pending and is reported by the save at exit
    }
    // Needs m_current, which both branches above have ensured. Source and target start equal, and
    // SetCoordinateSystem later moves them together.
    m_transform = std::make_unique<tCoordTransform>(*m_current, *m_current);
    return true;
}

const CtCoordinateSystem& tCoordSysSettings::GetProjection()
{
    if (!m_projection) {
        m_projection =
            std::make_unique<CtCoordinateSystem>(m_current ? *m_current : CtCoordinateSystem());
    }
    return *m_projection;
}

void tCoordSysSettings::SetCoordinateSystem(std::unique_ptr<CtCoordinateSystem> system)
{
    if (!system || !system->IsDefined()) {
        return;
    }
    if (!m_current) {
        m_current = std::move(system);
        return;
    }
    if (system->Equals(*m_current)) {
        return;
    }
    // Compared before m_current is moved from; afterwards the old kind could no longer be read
    // through it.
    const bool kindChanged = system->IsGeographic() != m_current->IsGeographic();
    // A reference handed out earlier by GetProjection ends here; the next call copies the new
    // system.
    m_projection.reset();
    std::unique_ptr<CtCoordinateSystem> old = std::move(m_current);
    m_current = std::move(system);
    // Both sides first: a subscriber that converts in its callback must see
    // the new system on both.
    if (m_transform) {
        m_transform->SetTarget(*m_current);
        m_transform->SetSource(*m_current);
    }
    // The old system is kept until both sides of the transform have been switched, and is gone
    // before subscribers run.
    old.reset();
    Notify(kindChanged ? 1 : 0);
}

tPoint3 tCoordSysSettings::PositionToDisplay(const CtPosition* position) const
{
    if (!position || !position->IsSet() || !m_current) {
        return Unset();
    }
    CtPositionConverter converter(*m_current);
    converter.SetPosition(*position);
    double a = kUnset;
    double b = kUnset;
    double c = kUnset;
    if (m_current->IsGeographic()) {
        if (!converter.Get(CtPosition::Form::SystemLatLongHeight, a, b, c)) {
            return Unset();
        }
        // Latitude 0.9 and longitude 0.1 arrive as a and b and give x 0.1, y 0.9. The grid limit
        // below does not apply to angles.
        return {b, a, c};
    }
    if (!converter.Get(CtPosition::Form::Grid, a, b, c) || !IsGridWithinLimit(a, b)) {
        return Unset();
    }
    return {b, a, c};
}

void tCoordSysSettings::PlacesToDisplay(const std::vector<tPoint3>& places,
                                        std::vector<tPoint3>& display) const
{
    // The two vectors must be different objects: this overwrites display before places is read.
    display.assign(places.size(), Unset());
    if (!m_current || places.empty()) {
        return;
    }
    std::vector<double> first(places.size());
    std::vector<double> second(places.size());
    std::vector<double> third(places.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        // A place without latitude and longitude stays unset.
        const bool set = IsSet(places[i].x) && IsSet(places[i].y);
        first[i] = set ? places[i].x : kUnset;
        second[i] = set ? places[i].y : kUnset;
        // Only the height may be missing: (0.9, 0.1, unset) is still converted, while (0.9, unset,
        // 50) becomes unset as a whole.
        third[i] = set ? places[i].z : kUnset;
    }
    const bool geographic = m_current->IsGeographic();
    (void)ConvertPlaces(*m_current,
                        geographic ? CtPosition::Form::SystemLatLongHeight : CtPosition::Form::Grid,
                        first, second, third);
    // The overall result of the conversion is ignored because each place is judged by its own
    // values, so one that fails does not spoil the others.
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (!IsSet(first[i]) || !IsSet(second[i])
            || (!geographic && !IsGridWithinLimit(first[i], second[i]))) {
            continue;
        }
        display[i] = {second[i], first[i], third[i]};
    }
}

tPoint3 tCoordSysSettings::PointToDisplay(const tPoint3& triple) const
{
    if (!IsSet(triple.x) || !IsSet(triple.y) || !IsSet(triple.z) || !m_current) {
        return Unset();
    }
    CtPositionConverter converter(*m_current);
    if (!converter.Set(CtPosition::Form::LatLongHeight, triple.x, triple.y, triple.z)) {
        return Unset();
    }
    return PositionToDisplay(&converter.GetPosition());
}

CtPosition tCoordSysSettings::DisplayToPosition(const tPoint3& point, int altitudeReference) const
{
    if (!m_current) {
        return {};
    }
    CtPositionConverter converter(*m_current);
    // z is a height above mean sea level: the grid triple's third value, and
    // the second height beside latitude and longitude (whose own third
    // value is ellipsoidal).
    const double height = altitudeReference == CtCoordinateSystem::kMeanSeaLevel ? point.z : kUnset;
    const bool geographic = m_current->IsGeographic();
    const CtPosition::Form form =
        geographic ? CtPosition::Form::SystemLatLongHeight : CtPosition::Form::Grid;
    // Undoes the swap of PositionToDisplay. With mean sea level, the point (400000, 5800000, 20)
    // passes 5800000, 400000, 20, unset in a grid system; a geographic one gets its height as the
    // fourth value instead.
    if (!converter.Set(form, point.y, point.x, geographic ? kUnset : height,
                       geographic ? height : kUnset)) {
        return CtPosition(*m_current);
    }
    return converter.GetPosition();
}

QString tCoordSysSettings::GetDescription() const
{
    return m_current ? DescribeCoordinateSystem(*m_current) : QString();
}

QString DescribeCoordinateSystem(const CtCoordinateSystem& system)
{
    if (!system.IsDefined()) {
        return {};
    }
    QStringList parts;
    // A system with its own name is described by name, system and zone alone; the datum and the
    // fifth text are added only for unnamed ones.
    if (!system.GetName().isEmpty()) {
        parts << system.GetName() << system.GetSystemName() << system.GetZoneName();
        return parts.join(QStringLiteral(", "));
    }
    if (system.IsGeographic()) {
        const QString name = system.GetSystemName();
        parts << (name.isEmpty() ? LoadResString(str::kTextGeographic) : name)
              << system.GetDatumName();
    } else {
        parts << system.GetSystemName() << system.GetZoneName() << system.GetDatumName();
    }
    if (system.IsFifthTextShown()) {
        parts << system.GetFifthText();
    }
    return parts.join(QStringLiteral(", "));
}
