#pragma once

#include "comui/ModuleState.h"
#include "comui/ResourceModules.h"
#include "comui/app/Registry.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/TimeManager.h"
#include "platform/kernel/Services.h"
#include "platform/registry/RegistryStore.h"
#include "platform/user/MessageBoxRecorder.h"

#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

namespace velmor::test {

/// The settings hub and the time manager that the application installs for
/// its whole run, for a test binary's whole run: code deep in the libraries
/// takes both for granted. The hub is loaded from an empty registry file of
/// its own, so it has the default groups and no coordinate system yet (as
/// before start-up opens the coordinate-system store), and neither a map
/// state nor time-line settings unless a maker was registered first; the
/// manager has no registry and no zone (the computer's clock). A test or a
/// bench that needs other settings installs its own hub over this one for
/// its run, as the application does for its run. The test binaries make one
/// for their whole run (ServicesForEveryTest), the drawing benches for theirs.
class SettingsServices
{
public:
    SettingsServices()
    {
        // An empty registry names no current project: loading says so in a
        // box, answered here. The hub's defaults and that box take texts of
        // the program's string table, as the program has it loaded before
        // its settings: where no table is loaded yet, it is loaded for the
        // load alone (where the build's share folder has none, the texts
        // are missing, as before).
        const plat::MessageBoxRecorder boxes;
        CtResourceModules strings;
        if (CtModuleState::Application().GetResourceStrings() == nullptr) {
            (void)strings.Load(CtResourceModules::kProgram, QStringLiteral("WDVelRes.dll"),
                               &CtModuleState::Application());
        }
        if (const tOptionalString error = m_hub.LoadAll(); error.IsSet()) {
            qFatal("The settings hub did not load: %s", qUtf8Printable(error.GetText()));
        }
    }

    SettingsServices(const SettingsServices&) = delete;
    SettingsServices& operator=(const SettingsServices&) = delete;

private:
    QTemporaryDir m_folder;
    plat::RegistryStore m_store{m_folder.filePath(QStringLiteral("registry.txt"))};
    CtRegistry m_registry{QStringLiteral("Wendelmoor"), QString(), m_store};
    tCommonSettings m_hub{m_registry};
    CTimeManager m_time{nullptr};
    plat::ServiceScope<tCommonSettings> m_hubScope{m_hub};
    plat::ServiceScope<CTimeManager> m_timeScope{m_time};
};

}  // namespace velmor::test
