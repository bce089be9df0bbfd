#include "shell/common/CommonSettings.h"

#include "shell/common/FileLocations.h"
#include "shell/common/ProgramSettings.h"

#include <cassert>

tCommonSettings::tCommonSettings(CtRegistry& registry)
    : m_registry(registry)
{}

tCommonSettings::~tCommonSettings()
{
    SaveAll();
    m_programSettings.reset();
    m_fileLocations.reset();
}

tOptionalString tCommonSettings::LoadAll()
{
    m_programSettings = std::make_unique<tProgramSettings>();
    m_programSettings->Load(m_registry);

    m_fileLocations = std::make_unique<tFileLocations>();
    m_fileLocations->Load(m_registry);
    return {};
}

void tCommonSettings::SaveAll()
{
    if (m_programSettings) {
        m_programSettings->Save(m_registry);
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
