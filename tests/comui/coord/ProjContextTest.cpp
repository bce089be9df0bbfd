#include "comui/coord/CoordinateConverter.h"
#include "comui/coord/CoordinateSystem.h"
#include "comui/coord/Position.h"
#include "comui/coord/PositionConverter.h"
#include "comui/coord/ProjContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// A new system on every call, cycling through the 120 UTM zones on WGS 84,
// more than the per-thread cache keeps (each needs one object), so that
// every call makes an object and the cache starts again empty every 64 calls.
void ChurnCache(int i)
{
    ASSERT_TRUE(CtCoordinateSystem::Utm(1 + i % 60, i % 120 < 60).IsDefined());
}

struct Expected
{
    const char* name;
    CtPosition::Form outputForm;
    double a;
    double b;
};

// Reference figures from cs2cs (tests/fixtures/coord/cs2cs.txt), for the
// place 51.5° N 0.12° W and 52.5° N 13.4° E.
void CheckConversions(const std::vector<CtCoordinateConverter>& converters, int round)
{
    static const Expected kExpected[] = {
        {"WGS 84 to British National Grid", CtPosition::Form::Grid, 179571.065377, 530591.166403},
        {"WGS 84 to OSGB 36", CtPosition::Form::SystemLatLongHeight, 51.4994886094 * kDegree,
         -0.1183929400 * kDegree},
        {"WGS 84 to UTM 33 N", CtPosition::Form::Grid, 5817855.240817, 391390.731340},
    };
    static const double kInput[][2] = {{51.5, -0.12}, {51.5, -0.12}, {52.5, 13.4}};
    for (std::size_t k = 0; k < converters.size(); ++k) {
        SCOPED_TRACE(kExpected[k].name);
        SCOPED_TRACE(round);
        double a = 0.0;
        double b = 0.0;
        double c = 0.0;
        ASSERT_TRUE(converters[k].Convert(CtPosition::Form::LatLongHeight, kInput[k][0] * kDegree,
                                          kInput[k][1] * kDegree, 0.0, kExpected[k].outputForm, a,
                                          b, c));
        const double tolerance = kExpected[k].outputForm == CtPosition::Form::Grid ? 2e-6 : 1e-11;
        EXPECT_NEAR(a, kExpected[k].a, tolerance);
        EXPECT_NEAR(b, kExpected[k].b, tolerance);
    }
}

std::vector<CtCoordinateConverter> MakeConverters()
{
    const CtCoordinateSystem wgs84 = CtCoordinateSystem::FromEpsg(4326);
    return {
        CtCoordinateConverter(wgs84, CtCoordinateSystem::FromEpsg(27700)),
        CtCoordinateConverter(wgs84, CtCoordinateSystem::FromEpsg(4277)),
        CtCoordinateConverter(wgs84, CtCoordinateSystem::Utm(33, true)),
    };
}

// The converters hold their PROJ objects: the cache may drop its own
// references as often as it likes, the converters go on converting with
// objects that are still alive (AddressSanitizer reports any use after
// free), and once they are gone their objects go too.
TEST(ProjContext, ConvertersKeepTheirObjectsWhileTheCacheChurns)
{
    {
        std::optional<std::vector<CtCoordinateConverter>> converters(MakeConverters());
        CtPositionConverter british(CtCoordinateSystem::FromEpsg(27700));
        for (int i = 0; i < 200; ++i) {
            if (i % 4 == 3) {
                ASSERT_TRUE(
                    british.Set(CtPosition::Form::Grid, 179571.065377, 530591.166403, kUnset));
                double lat = 0.0;
                double lon = 0.0;
                double h = 0.0;
                ASSERT_TRUE(british.Get(CtPosition::Form::LatLongHeight, lat, lon, h));
                EXPECT_NEAR(lat / kDegree, 51.5, 1e-7);
                EXPECT_NEAR(lon / kDegree, -0.12, 1e-7);
                EXPECT_TRUE(british.Test(CtPositionConverter::Status::ValidInSystem));
            } else {
                CheckConversions(*converters, i);
            }
            ChurnCache(i);
        }
        // Copies share the objects; the original may go first.
        const std::vector<CtCoordinateConverter> copies = *converters;
        converters.reset();
        ChurnCache(0);
        CheckConversions(copies, 200);
    }
    // Nothing holds them any more: after more churn only what the cache
    // keeps is alive.
    for (int i = 0; i < 120; ++i) {
        ChurnCache(i);
    }
    EXPECT_LE(CtProjContext::ForThisThread().GetLiveCount(), 64u);
}

// A converter made on one thread and used on another takes the other
// thread's objects; one dropped on another thread than its objects' is
// cleaned up whether their thread still runs or has ended.
TEST(ProjContext, ConvertersMoveBetweenThreads)
{
    const std::vector<CtCoordinateConverter> mine = MakeConverters();
    CheckConversions(mine, 0);

    // Used and dropped on a worker.
    std::thread([&mine] {
        std::vector<CtCoordinateConverter> copies = mine;
        CheckConversions(copies, 1);
    }).join();

    // Made on a worker that has ended, then used and dropped here.
    std::optional<std::vector<CtCoordinateConverter>> fromEndedWorker;
    std::thread([&fromEndedWorker] {
        fromEndedWorker.emplace(MakeConverters());
        CheckConversions(*fromEndedWorker, 2);
    }).join();
    CheckConversions(*fromEndedWorker, 3);
    fromEndedWorker.reset();

    // Made on a worker that still runs and dropped here: the worker destroys
    // the objects the next time it asks its cache for one.
    std::optional<std::vector<CtCoordinateConverter>> fromRunningWorker;
    std::size_t liveBefore = 0;
    std::size_t liveAfter = 0;
    std::atomic<int> step{0};
    std::thread worker([&] {
        fromRunningWorker.emplace(MakeConverters());
        CheckConversions(*fromRunningWorker, 4);
        for (int i = 0; i < 120; ++i) {
            ChurnCache(i);  // the cache has started again and holds none of them
        }
        liveBefore = CtProjContext::ForThisThread().GetLiveCount();
        step = 1;
        while (step != 2) {
            std::this_thread::yield();
        }
        ChurnCache(119);  // in the cache already: adds nothing
        liveAfter = CtProjContext::ForThisThread().GetLiveCount();
    });
    while (step != 1) {
        std::this_thread::yield();
    }
    fromRunningWorker.reset();
    step = 2;
    worker.join();
    EXPECT_LT(liveAfter, liveBefore);
}

}  // namespace
