#include "comui/app/LibraryServices.h"
#include "core/settings/CommonServices.h"
#include "support/ServicesForEveryTest.h"

namespace {

// The library's module states and format settings, and the shell's common
// services, as the application has them: the time line's date fields read
// the format settings.
[[maybe_unused]] const bool s_library =
    velmor::test::ServicesForEveryTest<CtLibraryServices>::Add();
[[maybe_unused]] const bool s_common = velmor::test::ServicesForEveryTest<tCommonServices>::Add();

}  // namespace
