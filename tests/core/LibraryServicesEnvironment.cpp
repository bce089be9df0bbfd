#include "comui/app/LibraryServices.h"
#include "core/settings/CommonServices.h"
#include "support/ServicesForEveryTest.h"
#include "support/SettingsServices.h"

namespace {

// The library's module states and format settings, as the application has them.
[[maybe_unused]] const bool s_added = velmor::test::ServicesForEveryTest<CtLibraryServices>::Add();
// The shell's confidence factors, as the application has them.
[[maybe_unused]] const bool s_common = velmor::test::ServicesForEveryTest<tCommonServices>::Add();
// The settings hub and the time manager, as the application has them.
[[maybe_unused]] const bool s_settings =
    velmor::test::ServicesForEveryTest<velmor::test::SettingsServices>::Add();

}  // namespace
