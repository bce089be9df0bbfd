#include "comui/app/LibraryServices.h"
#include "core/settings/CommonServices.h"
#include "platform/kernel/Services.h"
#include "platform/registry/RegistryStore.h"
#include "support/ServicesForEveryTest.h"
#include "support/SettingsServices.h"

namespace {

// The registry's stores of the two roots for the whole binary, as the
// program's main has them for its run.
struct tRegistryStoresService
{
    plat::RegistryStores stores;
    plat::ServiceScope<plat::RegistryStores> scope{stores};
};

// The library's module states and format settings, as the application has them.
[[maybe_unused]] const bool s_added = velmor::test::ServicesForEveryTest<CtLibraryServices>::Add();
// The shell's confidence factors, as the application has them.
[[maybe_unused]] const bool s_common = velmor::test::ServicesForEveryTest<tCommonServices>::Add();
[[maybe_unused]] const bool s_stores =
    velmor::test::ServicesForEveryTest<tRegistryStoresService>::Add();
// The settings hub and the time manager, as the application has them.
[[maybe_unused]] const bool s_settings =
    velmor::test::ServicesForEveryTest<velmor::test::SettingsServices>::Add();

}  // namespace
