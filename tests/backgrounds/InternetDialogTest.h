#pragma once

#include "MapClientTestSupport.h"
#include "backgrounds/ui/BackgroundFilesDialog.h"
#include "comui/ModuleState.h"
#include "comui/ResourceModules.h"
#include "comui/app/LibraryServices.h"
#include "comui/app/Registry.h"
#include "comui/coord/CoordSysStore.h"
#include "core/formats/DisplayFormats.h"
#include "core/settings/CommonSettings.h"
#include "platform/kernel/Services.h"
#include "platform/registry/RegistryStore.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnv.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace velmor::test {

/// What the internet backgrounds dialog needs around it in a test: the
/// program's strings, a registry of the test's own with the settings hub
/// and display formats over it, the coordinate-system store, an accept-all
/// policy, a loopback server and loopback limits; message boxes recorded.
class InternetDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("VELMOR_RESOURCE_DIR", qgetenv("VELMOR_SOURCE_DIR") + "/src/resources/data");
        ASSERT_TRUE(m_modules.Load(CtResourceModules::kProgram, QStringLiteral("WDVelRes.dll"),
                                   &CtModuleState::Application()));
    }
    void TearDown() override { qunsetenv("VELMOR_RESOURCE_DIR"); }

    plat::RegistryStore m_store{MakeTempDir(QStringLiteral("inetreg"))
                                + QStringLiteral("/reg.txt")};
    CtLibraryServices m_services;
    CtResourceModules m_modules;
    plat::MessageBoxRecorder m_boxes;
    CtRegistry m_registry{QStringLiteral("Wendelmoor"), QString(), m_store};
    tCommonSettings m_hub{m_registry};
    plat::ServiceScope<tCommonSettings> m_hubScope{m_hub};
    tDisplayFormats m_formats{m_hub, QLocale(QStringLiteral("en_GB"))};
    plat::ServiceScope<tDisplayFormats> m_formatsScope{m_formats};
    plat::RegistryStores m_stores;
    plat::ServiceScope<plat::RegistryStores> m_storesScope{m_stores};
    CtCoordSysStore m_coordSysStore;
    tAcceptAllPolicy m_policy;
    tHttpLimits m_limits = LoopbackLimits();
    LoopbackHttpServer m_server;
};

}  // namespace velmor::test
