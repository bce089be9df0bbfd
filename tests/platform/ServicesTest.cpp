/*
 * Tests a registry that looks services up by type, filled either by a ServiceScope for the length
 * of a block or by an OwnedService between Emplace and Reset. The registry is reached through
 * static calls, so the first test ends with tClock uninstalled, as it found it.
 */
#include "platform/kernel/Services.h"

#include <gtest/gtest.h>

namespace {

using plat::Services;
using plat::ServiceScope;

struct tClock
{
    int now = 0;
};

struct tNeverInstalled;

TEST(Services, ScopesInstallAndPutBackTheServiceTheyReplaced)
{
    EXPECT_EQ(Services::Find<tClock>(), nullptr);
    tClock outer{1};
    {
        const ServiceScope<tClock> outerScope(outer);
        EXPECT_EQ(&Services::Get<tClock>(), &outer);
        tClock inner{2};
        {
            const ServiceScope<tClock> innerScope(inner);
            EXPECT_EQ(Services::Get<tClock>().now, 2);
        }
        EXPECT_EQ(Services::Find<tClock>(), &outer);
    }
    EXPECT_EQ(Services::Find<tClock>(), nullptr);

    plat::OwnedService<tClock> owned;
    EXPECT_FALSE(owned);
    owned.Emplace(tClock{3});
    EXPECT_EQ(Services::Get<tClock>().now, 3);
    owned.Reset();
    EXPECT_EQ(Services::Find<tClock>(), nullptr);
}

TEST(ServicesDeathTest, AMissingServiceEndsTheProgramWithItsName)
{
    // The threadsafe style runs the death test in a newly started process instead of a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // An incomplete type is enough to ask for.
    EXPECT_DEATH((void)Services::Get<tNeverInstalled>(), "service is missing.*tNeverInstalled");
}

}  // namespace
