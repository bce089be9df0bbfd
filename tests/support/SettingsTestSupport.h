#pragma once

#include "comui/ModuleState.h"
#include "comui/ResourceModules.h"
#include "comui/app/Registry.h"
#include "core/settings/ConfidenceFactors.h"
#include "platform/registry/RegistryStore.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

/// A fresh settings store with the program's real string table loaded and
/// the program-wide factor tables at their built-in values. Message boxes
/// are answered (loading the hub on an empty store reports that there is no
/// current project).
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("VELMOR_RESOURCE_DIR", qgetenv("VELMOR_SOURCE_DIR") + "/src/resources/data");
        ASSERT_TRUE(m_modules.Load(CtResourceModules::kProgram, QStringLiteral("WDVelRes.dll"),
                                   &CtModuleState::Application()))
            << m_modules.GetLastError().toStdString();
        tConfidenceFactors::Reset();
    }

    void TearDown() override
    {
        qunsetenv("VELMOR_RESOURCE_DIR");
        tConfidenceFactors::Reset();
    }

    plat::MessageBoxRecorder m_hubBoxes;
    CtResourceModules m_modules;
    plat::RegistryStore m_store{velmor::test::MakeTempDir() + QStringLiteral("/registry.txt")};
    CtRegistry m_registry{QStringLiteral("Wendelmoor"), QString(), m_store};
};

/// Records the change bits a settings group notifies.
struct tEvents
{
    void On(std::uint16_t bit) { bits.push_back(bit); }
    std::vector<std::uint16_t> bits;
};
