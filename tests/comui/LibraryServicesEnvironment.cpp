#include "comui/app/LibraryServices.h"
#include "support/ServicesForEveryTest.h"

namespace {

// The library's module states and format settings, as the application has them.
[[maybe_unused]] const bool s_added = velmor::test::ServicesForEveryTest<CtLibraryServices>::Add();

}  // namespace
