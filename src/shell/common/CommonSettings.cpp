/*
 * Controls the lifetime of the settings groups: LoadAll makes them, SaveAll writes the program
 * settings and the coordinate system back, and the destructor saves once more before it deletes
 * them. A getter may be called only after LoadAll has made its group, which the asserts check in
 * debug builds.
 */
#include "shell/common/CommonSettings.h"

#include "shell/common/CoordSysSettings.h"
#include "shell/common/FileLocations.h"
#include "shell/common/ProgramSettings.h"

#include <cassert>

tCommonSettings::tCommonSettings(CtRegistry& registry)
    : m_registry(registry)
{}

tCommonSettings::~tCommonSettings()
{
    // This must come before the resets, because SaveAll skips a group whose pointer is null.
    SaveAll();
    m_programSettings.reset();
    m_coordSysSettings.reset();
    m_fileLocations.reset();
}

tOptionalString tCommonSettings::LoadAll()
{
    m_programSettings = std::make_unique<tProgramSettings>();
    m_programSettings->Load(m_registry);

    // Made only: start-up loads it once the coordinate-system store is open.
    m_coordSysSettings = std::make_unique<tCoordSysSettings>(m_registry);

    m_fileLocations = std::make_unique<tFileLocations>();
    m_fileLocations->Load(m_registry);
    return {};
}

// The file locations are not written here; they have a Save of their own.
void tCommonSettings::SaveAll()
{
    if (m_programSettings) {
        m_programSettings->Save(m_registry);
    }
    if (m_coordSysSettings) {
        m_coordSysSettings->Save();
    }
}

tProgramSettings& tCommonSettings::GetProgramSettings() const
{
    assert(m_programSettings);
    return *m_programSettings;
}

tFileLocations& tCommonSettings::GetFileLocations() const
{
    assert(m_fileLocations);
    return *m_fileLocations;
}

tCoordSysSettings& tCommonSettings::GetCoordSysSettings() const
{
    assert(m_coordSysSettings);
    return *m_coordSysSettings;
}
