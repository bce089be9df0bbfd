#include "core/settings/CommonSettings.h"

#include "comui/app/Registry.h"
#include "core/files/FileLocations.h"
#include "core/messages/Message.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/ProgramSettings.h"
#include "core/settings/ProjectList.h"
#include "core/settings/UnitsSettings.h"
#include "platform/kernel/Thread.h"

#include <QFileInfo>

#include <cassert>

namespace {

tCommonSettings::tGroupMaker& MapStateMaker()
{
    static tCommonSettings::tGroupMaker s_maker;
    return s_maker;
}

tCommonSettings::tGroupMaker& TimeLineMaker()
{
    static tCommonSettings::tGroupMaker s_maker;
    return s_maker;
}

}  // namespace

tCommonSettings::tCommonSettings(CtRegistry& registry)
    : m_registry(registry)
{}

tCommonSettings::~tCommonSettings()
{
    // Saved once at exit by the application, not again here.
    m_programSettings.reset();
    m_unitsSettings.reset();
    m_displayStyle.reset();
    m_coordSysSettings.reset();
    m_mapState.reset();
    m_timeLineSettings.reset();
    m_fileLocations.reset();
    m_projectList.reset();
}

tCommonSettings::tMakerScope::tMakerScope(tUpperGroupKind kind, tGroupMaker maker)
    : m_scope(kind == tUpperGroupKind::kMapState ? MapStateMaker() : TimeLineMaker(),
              std::move(maker))
{}

tOptionalString tCommonSettings::LoadAll()
{
    plat::AssertUiThread();
    m_programSettings = std::make_unique<tProgramSettings>();
    m_programSettings->Load(m_registry);

    m_unitsSettings = std::make_unique<tUnitsSettings>();
    m_unitsSettings->Load(m_registry);
    if (tOptionalString error = m_unitsSettings->GetLoadError(); error.IsSet()) {
        return error;
    }

    m_displayStyle = std::make_unique<tDisplayStyle>();
    m_displayStyle->Load(m_registry);
    if (tOptionalString error = m_displayStyle->GetLoadError(); error.IsSet()) {
        return error;
    }

    // The current coordinate system is made only: start-up loads it once the
    // coordinate-system store is open. The map display state and the
    // time-line settings are only made.
    m_coordSysSettings = std::make_unique<tCoordSysSettings>(m_registry);
    if (MapStateMaker()) {
        m_mapState = MapStateMaker()();
    }
    if (TimeLineMaker()) {
        m_timeLineSettings = TimeLineMaker()();
    }

    // The project list comes before the file locations. One that cannot be
    // used is reported and an empty one takes its place: start-up goes on,
    // and the projects dialog lets the user choose one.
    m_projectList = std::make_unique<tProjectList>(m_registry);
    m_projectList->Load();
    if (const tOptionalString error = m_projectList->GetLoadError(); error.IsSet()) {
        m_projectList.reset();
        // No main window exists yet: the box is task-modal.
        (void)CMessage::Information(error.GetText()).Show();
        m_projectList = std::make_unique<tProjectList>(m_registry);
    }

    m_fileLocations = std::make_unique<tFileLocations>();
    m_fileLocations->Load(m_registry);
    m_projectList->SetFileLocations(m_fileLocations.get());
    return {};
}

tOptionalString tCommonSettings::SaveAll()
{
    plat::AssertUiThread();
    if (!m_programSettings) {
        return {};
    }
    CtRegistry::WriteScope write(m_registry);
    bool ok = m_programSettings->Save(m_registry);
    if (m_coordSysSettings) {
        ok = m_coordSysSettings->Save() && ok;
    }
    ok = write.End() && ok;
    if (ok) {
        return {};
    }
    return tOptionalString(
        QStringLiteral("Velmor could not save its settings in the folder \"%1\": %2")
            .arg(QFileInfo(m_registry.GetStorePath()).absolutePath(), m_registry.GetLastError()));
}

tProgramSettings& tCommonSettings::GetProgramSettings() const
{
    assert(m_programSettings);
    return *m_programSettings;
}

tUnitsSettings& tCommonSettings::GetUnitsSettings() const
{
    assert(m_unitsSettings);
    return *m_unitsSettings;
}

tDisplayStyle& tCommonSettings::GetDisplayStyle() const
{
    assert(m_displayStyle);
    return *m_displayStyle;
}

tFileLocations& tCommonSettings::GetFileLocations() const
{
    assert(m_fileLocations);
    return *m_fileLocations;
}

tProjectList& tCommonSettings::GetProjectList() const
{
    assert(m_projectList);
    return *m_projectList;
}

tCoordSysSettings& tCommonSettings::GetCoordSysSettings() const
{
    assert(m_coordSysSettings);
    return *m_coordSysSettings;
}
