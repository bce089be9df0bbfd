#pragma once

// The program's string table for tests that show or write its texts.

#include "comui/ModuleState.h"
#include "comui/ResourceModules.h"

#include <QtGlobal>

#include <gtest/gtest.h>

namespace velmor::test {

/// Loads the program's resource library from the source tree while it lives.
class tProgramStrings
{
public:
    tProgramStrings()
    {
        qputenv("VELMOR_RESOURCE_DIR", qgetenv("VELMOR_SOURCE_DIR") + "/src/resources/data");
        EXPECT_TRUE(m_modules.Load(CtResourceModules::kProgram, QStringLiteral("WDVelRes.dll"),
                                   &CtModuleState::Application()));
    }
    ~tProgramStrings() { qunsetenv("VELMOR_RESOURCE_DIR"); }

    tProgramStrings(const tProgramStrings&) = delete;
    tProgramStrings& operator=(const tProgramStrings&) = delete;

private:
    CtResourceModules m_modules;
};

}  // namespace velmor::test
