#pragma once

#include "comui/coord/CoordSysStore.h"
#include "comui/coord/Position.h"
#include "core/formats/DisplayFormats.h"
#include "core/messages/ResString.h"
#include "core/settings/CoordSysSettings.h"
#include "mapview/ConfigurationFolder.h"
#include "mapview/MapState.h"
#include "platform/kernel/Services.h"
#include "support/TestEnv.h"
#include "views/localsites/LocalSiteManager.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <set>
#include <vector>

namespace localsitetest {

inline constexpr double kDegree = std::numbers::pi / 180;

/// A point as the pair dialog stores it: WGS 84 latitude, longitude and
/// ellipsoidal height.
inline tPoint3 Stored(double latitudeDegrees, double longitudeDegrees, double height)
{
    return {latitudeDegrees * kDegree, longitudeDegrees * kDegree, height};
}

/// Grid values of `system` (northing, easting, height) as stored.
inline tPoint3 StoredFromGrid(const CtCoordinateSystem& system, const tPoint3& grid)
{
    CtPosition position(system);
    tPoint3 stored(kUnset, kUnset, kUnset);
    if (position.SetGrid(grid.x, grid.y, kUnset, grid.z)) {
        (void)position.GetLatLongHeight(stored.x, stored.y, stored.z);
    }
    return stored;
}

/// The stored point in the grid of `system`.
inline tPoint3 Grid(const CtCoordinateSystem& system, const tPoint3& stored)
{
    CtPosition position(system);
    tPoint3 grid(kUnset, kUnset, kUnset);
    if (position.SetLatLongHeight(stored.x, stored.y, stored.z)) {
        (void)position.GetGrid(grid.x, grid.y, grid.z);
    }
    return grid;
}

/// The settings hub and a coordinate-system store of their own, UTM zone 33
/// north current, and a map state with data.
class LocalSiteFixture : public ConfigurationFolderTest
{
protected:
    void SetUp() override
    {
        ConfigurationFolderTest::SetUp();
        QString error;
        ASSERT_TRUE(m_store.Open(error, velmor::test::MakeTempDir(QStringLiteral("store"))))
            << error.toStdString();
        m_hub.GetCoordSysSettings().SetCoordinateSystem(
            std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::Utm(33, true)));
        m_mapState.SetHasData(true);
    }

    [[nodiscard]] static QString Text(int id) { return LoadResString(id); }

    CtCoordSysStore m_store;
    plat::ServiceScope<CtCoordSysStore> m_storeScope{m_store};
    tDisplayFormats m_formats{m_hub, QLocale(QStringLiteral("en_GB"))};
    plat::ServiceScope<tDisplayFormats> m_formatsScope{m_formats};
    tMapState m_mapState;
};

/// The local-site windows by hand: which are open, and the closes asked for.
class tRecordingSiteWindows final : public tLocalSiteWindows
{
public:
    [[nodiscard]] bool IsOpen(int kind) const override { return open.contains(kind); }
    void Close(int kind) override
    {
        closed.push_back(kind);
        open.erase(kind);
    }
    std::set<int> open;
    std::vector<int> closed;
};

}  // namespace localsitetest
