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
    // Loaded as the fixture is made, so that members made after it (a
    // settings hub that loads) find the texts too.
    ProgramStringsTest()
    {
        qputenv("VELMOR_RESOURCE_DIR", qgetenv("VELMOR_SOURCE_DIR") + "/src/resources/data");
        m_loaded = m_modules.Load(CtResourceModules::kProgram, QStringLiteral("WDVelRes.dll"),
                                  &CtModuleState::Application());
    }
    ~ProgramStringsTest() override { qunsetenv("VELMOR_RESOURCE_DIR"); }

    void SetUp() override { ASSERT_TRUE(m_loaded); }

    CtResourceModules m_modules;
    bool m_loaded = false;
};
