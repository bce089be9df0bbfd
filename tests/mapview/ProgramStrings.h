#pragma once

#include "comui/ModuleState.h"
#include "comui/ResourceModules.h"

#include <QtGlobal>

#include <gtest/gtest.h>

/// A test with the program's string table loaded: style names and messages
/// come from it.
class ProgramStringsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("VELMOR_RESOURCE_DIR", qgetenv("VELMOR_SOURCE_DIR") + "/src/resources/data");
        ASSERT_TRUE(m_modules.Load(CtResourceModules::kProgram, QStringLiteral("WDVelRes.dll"),
                                   &CtModuleState::Application()));
    }
    void TearDown() override { qunsetenv("VELMOR_RESOURCE_DIR"); }

    CtResourceModules m_modules;
};
