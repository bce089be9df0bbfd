// Backgrounds large in what they hold load under the progress dialog in
// slices: the interface thread handles its events between two looks at the
// progress, so what is worked between two looks is what holds it. The
// tests count that work (layers styled, asks per pass over a record's
// points); the time it takes is bench_background_load's.
#include "LargeBackgroundFiles.h"
#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/BackgroundList.h"
#include "backgrounds/BackgroundLoader.h"
#include "backgrounds/BackgroundManager.h"
#include "backgrounds/LayerItems.h"
#include "backgrounds/LayerStyles.h"
#include "backgrounds/kinds/DxfKind.h"
#include "comui/ModuleState.h"
#include "comui/ResourceModules.h"
#include "comui/app/LibraryServices.h"
#include "core/messages/ResString.h"
#include "data/support/FakeProgress.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/ExportContext.h"
#include "graphics/fastbackdrop/FastBackdropRecords.h"
#include "platform/kernel/Services.h"
#include "platform/registry/RegistryStore.h"
#include "platform/user/MessageBoxRecorder.h"
#include "readers/shape/ShapefileReader.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr int kLoadCaption = 6716;
constexpr int kCacheText = 6730;
constexpr int kCacheCancelText = 6727;
/// The cache window's looks at Cancel before it is pressed: well inside
/// the writing of the million points (about 16 looks).
constexpr int kCacheAsksBeforeCancel = 5;

const CtCoordinateSystem& Wgs84()
{
    static const CtCoordinateSystem system = CtCoordinateSystem::FromEpsg(4326);
    return system;
}

class LargeBackgrounds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("VELMOR_RESOURCE_DIR", qgetenv("VELMOR_SOURCE_DIR") + "/src/resources/data");
        ASSERT_TRUE(m_modules.Load(CtResourceModules::kProgram, QStringLiteral("WDVelRes.dll"),
                                   &CtModuleState::Application()));
        m_dir = velmor::test::MakeTempDir(QStringLiteral("large"));
    }
    void TearDown() override { qunsetenv("VELMOR_RESOURCE_DIR"); }

    /// A shown entry of the file in WGS 84 (degrees).
    static std::unique_ptr<CBackgroundEntryList> ListOf(const QString& path, int kind)
    {
        auto list = std::make_unique<CBackgroundEntryList>(CBackgroundList::ProgramListName());
        auto entry =
            std::make_unique<CBackgroundEntry>(path, true, CBackgroundList::ProgramListName());
        entry->kind = kind;
        entry->units = 1;
        static_cast<void>(entry->SetCoordinateSystem(Wgs84()));
        list->Append(std::move(entry));
        return list;
    }

    /// A manager's context in WGS 84 that writes its caches into `fbk`.
    static CBackgroundManager::tContext CachingContext(const QString& fbk)
    {
        CBackgroundManager::tContext context;
        context.currentSystem = [] {
            return Wgs84();
        };
        context.fbkFolder = [fbk] {
            return fbk;
        };
        context.zoneOffset = [] {
            return std::int64_t{0};
        };
        return context;
    }

    /// The manager loads the list, and no message is shown.
    static void ApplyWithoutBoxes(CBackgroundManager& manager,
                                  std::unique_ptr<CBackgroundEntryList> list)
    {
        plat::MessageBoxRecorder boxes;
        manager.ApplyChanges(*list);
        EXPECT_TRUE(boxes.Boxes().empty());
    }

    CtLibraryServices m_services;
    CtResourceModules m_modules;
    plat::RegistryStores m_stores;
    plat::ServiceScope<plat::RegistryStores> m_storesScope{m_stores};
    velmor::test::tFakeProgressHost m_host;
    plat::ServiceScope<CtProgressHost> m_hostScope{m_host};
    QString m_dir;
};

// Every layer of a drawing gets its style entry and item on the interface
// thread, once the drawing is read: at most kLayersPerAsk of them between
// two looks at the progress (all 5,000 at once before). Cancel pressed
// while they are styled stops the load, and the drawing goes.
TEST_F(LargeBackgrounds, ADrawingsLayersAreStyledASliceAtATime)
{
    constexpr int kLayers = 5000;
    const QString dxf = velmor::test::WriteManyLayersDxf(m_dir, kLayers);
    CLayerStyleTable table;
    std::size_t last = 0;
    std::size_t most = 0;
    m_host.m_onAsked = [&] {
        most = std::max(most, table.GetCount() - last);
        last = table.GetCount();
    };
    plat::MessageBoxRecorder boxes;
    auto list = ListOf(dxf, 4);
    QString error;
    auto& entry = static_cast<CBackgroundEntry&>(list->At(0));
    ASSERT_TRUE(entry.Prepare(Wgs84(), m_dir, 0, error));
    ASSERT_TRUE(CBackgroundLoader(table, Wgs84()).LoadAll(*list));
    EXPECT_TRUE(boxes.Boxes().empty());
    ASSERT_NE(entry.GetLayerItems(), nullptr);
    EXPECT_EQ(entry.GetLayerItems()->GetCount(), std::size_t{kLayers});
    EXPECT_EQ(table.GetCount(), std::size_t{kLayers});
    EXPECT_LE(most, dxf_kind::kLayersPerAsk);

    // Cancel at the first look once styling has begun.
    CLayerStyleTable fresh;
    m_host.m_onAsked = [&] {
        if (fresh.GetCount() > 0) {
            m_host.m_cancelAfter = 0;
        }
    };
    auto again = ListOf(dxf, 4);
    auto& second = static_cast<CBackgroundEntry&>(again->At(0));
    ASSERT_TRUE(second.Prepare(Wgs84(), m_dir, 0, error));
    EXPECT_FALSE(CBackgroundLoader(fresh, Wgs84()).LoadAll(*again));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(second.GetDisplayList(), nullptr);
    EXPECT_LT(fresh.GetCount(), std::size_t{kLayers});
}

// A shapefile of one record of a million points, added and cached: its
// load asks the progress at least once per kPointsPerAsk points of each
// pass over them (reading, parsing, placing in the world, copying into the
// line), and its cache writing every kRecordsPerAsk records of the line
// (once for the whole line before). The background loads whole.
TEST_F(LargeBackgrounds, AMillionPointRecordIsLoadedAndCachedInSlices)
{
    constexpr std::int32_t kPoints = 1'000'000;
    const QString shp = velmor::test::WriteOneRecordShapefile(m_dir, kPoints);
    const QString loadCaption = LoadResString(kLoadCaption);
    int loadAsks = 0;
    int cacheAsks = 0;
    m_host.m_onAsked = [&] {
        const bool loading = !m_host.m_captions.empty() && m_host.m_captions.back() == loadCaption;
        ++(loading ? loadAsks : cacheAsks);
    };
    const QString fbk = m_dir + QStringLiteral("/fbk");
    CBackgroundManager manager(CachingContext(fbk));
    ApplyWithoutBoxes(manager, ListOf(shp, 6));
    ASSERT_EQ(manager.GetLoaded().GetCount(), 1U);
    auto& entry = static_cast<CBackgroundEntry&>(manager.GetLoaded().At(0));
    ASSERT_NE(entry.GetDisplayList(), nullptr);
    EXPECT_EQ(entry.GetDisplayList()->GetItemCount(), 1U);
    EXPECT_TRUE(QFileInfo(entry.GetFastBackdropName(fbk)).isFile());
    constexpr int kSlices = kPoints / tShapefileReader::kPointsPerAsk;
    EXPECT_GE(loadAsks, 4 * kSlices);
    EXPECT_GE(cacheAsks,
              kPoints / static_cast<int>(tExportContext::kRecordsPerAsk * kFbkMaxRecordPoints));
}

// The caches' window, after the load's: it says what it does and what
// its Cancel does, and its bar moves while the one line of a million
// points is written. Cancel there stops the writing: no cache and no
// temporary file is left, and the background read shows all the same.
TEST_F(LargeBackgrounds, TheCacheWindowSaysWhatItDoesAndItsCancelSkipsTheCache)
{
    constexpr std::int32_t kPoints = 1'000'000;
    const QString shp = velmor::test::WriteOneRecordShapefile(m_dir, kPoints);
    const QString caption =
        LoadResString(kCacheText) + QLatin1Char('\n') + LoadResString(kCacheCancelText);
    int cacheAsks = 0;
    m_host.m_onAsked = [&] {
        if (!m_host.m_captions.empty() && m_host.m_captions.back() == caption
            && ++cacheAsks == kCacheAsksBeforeCancel) {
            m_host.m_cancelAfter = 0;
        }
    };
    const QString fbk = m_dir + QStringLiteral("/fbk");
    CBackgroundManager manager(CachingContext(fbk));
    ApplyWithoutBoxes(manager, ListOf(shp, 6));
    ASSERT_EQ(cacheAsks, kCacheAsksBeforeCancel) << "the cache window was not asked as often";
    // Shown before the first object, then moving with the line's records.
    std::vector<int> shown;
    for (const auto& [text, percent] : m_host.m_percents) {
        if (text == caption) {
            shown.push_back(percent);
        }
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 0);
    EXPECT_GE(std::set<int>(shown.begin(), shown.end()).size(), 3u);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_TRUE(QDir(fbk).entryList(QDir::Files | QDir::Hidden).isEmpty());
    ASSERT_EQ(manager.GetLoaded().GetCount(), 1U);
    const auto& entry = static_cast<const CBackgroundEntry&>(manager.GetLoaded().At(0));
    ASSERT_NE(entry.GetDisplayList(), nullptr);
    EXPECT_EQ(entry.GetDisplayList()->GetItemCount(), 1U);
    EXPECT_FALSE(entry.cachePending);
}

}  // namespace
