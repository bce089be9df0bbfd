#include "comui/ResourceModules.h"
#include "comui/app/LibraryServices.h"
#include "support/ServicesForEveryTest.h"
#include "support/SettingsServices.h"

#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

/// The library's module states, and the program's string table from the
/// source tree, which the map-service dialogs take their texts from.
class tProgramStrings
{
public:
    tProgramStrings()
    {
        qputenv("VELMOR_RESOURCE_DIR", qgetenv("VELMOR_SOURCE_DIR") + "/src/resources/data");
        if (!m_modules.Load(CtResourceModules::kProgram, QStringLiteral("WDVelRes.dll"),
                            &CtModuleState::Application())) {
            ADD_FAILURE() << m_modules.GetLastError().toStdString();
        }
    }
    ~tProgramStrings() { qunsetenv("VELMOR_RESOURCE_DIR"); }
    tProgramStrings(const tProgramStrings&) = delete;
    tProgramStrings& operator=(const tProgramStrings&) = delete;

private:
    CtLibraryServices m_services;
    CtResourceModules m_modules;
};

[[maybe_unused]] const bool s_added = velmor::test::ServicesForEveryTest<tProgramStrings>::Add();
// The settings hub and the time manager, as the application has them.
[[maybe_unused]] const bool s_settings =
    velmor::test::ServicesForEveryTest<velmor::test::SettingsServices>::Add();

}  // namespace
