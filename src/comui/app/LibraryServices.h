#pragma once

#include "comui/ModuleStates.h"
#include "comui/fields/CurrentFormatSettings.h"
#include "platform/kernel/Services.h"

/// The services of this library that every process needs from its start:
/// the module states (resource texts) and the current format settings. Made
/// and installed while this object lives: first thing by the application,
/// and by each test binary for its tests. User-interface thread.
class CtLibraryServices
{
public:
    CtLibraryServices()
    {
        m_moduleStates.Emplace();
        m_formatSettings.Emplace();
    }

private:
    plat::OwnedService<CtModuleStates> m_moduleStates;
    plat::OwnedService<CtCurrentFormatSettings> m_formatSettings;
};
