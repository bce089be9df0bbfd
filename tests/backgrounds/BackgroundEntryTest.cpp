#include "backgrounds/BackgroundEntry.h"
#include "comui/app/Registry.h"
#include "platform/registry/RegistryStore.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QLocale>
#include <QSet>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

const QString kVelmor = QStringLiteral("Velmor");

tExtents Extent(double x1, double y1, double x2, double y2)
{
    tExtents extent;
    extent.Set(x1, y1, x2, y2);
    return extent;
}

class WebEntryRegistry : public ::testing::Test
{
protected:
    WebEntryRegistry()
        : store(velmor::test::MakeTempDir(QStringLiteral("bgentry")) + QStringLiteral("/reg.txt"))
        , registry(QStringLiteral("Wendelmoor"), QStringLiteral("Common"), store)
    {
        registry.SetKeyPath(QStringLiteral("Backgrounds\\Background0"));
    }

    plat::RegistryStore store;
    CtRegistry registry;
};

// Every stored number from the settings finds its own row: the ones a
// file sniffer gives load, the unknown and unreadable ones do not, and a
// kind is either raster or vector, never both.
TEST(BackgroundKinds, EachStoredNumberHasOneRow)
{
    for (int kind = -1; kind <= 20; ++kind) {
        SCOPED_TRACE(kind);
        const background_kind::tDescriptor* row = background_kind::Find(kind);
        const bool known = (kind >= 0 && kind <= background_kind::kInternet)
                           || kind == background_kind::kUnknown
                           || kind == background_kind::kUnreadable;
        ASSERT_EQ(row != nullptr, known);
        if (row == nullptr) {
            EXPECT_TRUE(background_kind::IsFileKind(kind));
            continue;
        }
        EXPECT_EQ(row->stored, kind);
        EXPECT_EQ(row->load != nullptr, kind <= background_kind::kInternet);
        EXPECT_EQ(row->isFile, kind != background_kind::kInternet);
        EXPECT_FALSE(background_kind::IsRasterKind(kind) && background_kind::IsVectorKind(kind));
    }
}

// Two formats that claim one stored number would load each other's files:
// the second registration stops the program with the number.
TEST(BackgroundKindsDeathTest, ANumberRegisteredTwiceStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    background_kind::tRegistry registry;
    registry.Add({.stored = 6, .name = "SHP"});
    EXPECT_DEATH(registry.Add({.stored = 6, .name = "XYZ"}), "kind 6 is registered twice");
    EXPECT_EQ(registry.Rows().size(), 1u);
}

TEST_F(WebEntryRegistry, InternetValuesRoundTripInTheCLocale)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    QLocale::setDefault(QLocale(QLocale::German));

    CBackgroundEntry entry(QStringLiteral("Topo WMS"), true, kVelmor);
    entry.kind = background_kind::kInternet;
    entry.SetServerType(CBackgroundEntry::kOpenGis);
    entry.SetServiceUrl(QStringLiteral("http://user:secret@maps.example/wms?map=a.map"));
    entry.SetServiceName(QStringLiteral("topo"));
    entry.SetServiceCoordSys(QStringLiteral("EPSG:4326"));
    entry.SetServiceLayers(QStringLiteral("roads,rivers"));
    const tExtents extent = Extent(0.12566370614359174, 0.8814799, -1.5e-7, 6378137.25);
    entry.SetServiceExtent(extent);
    ASSERT_TRUE(entry.WriteRegistry(registry));

    const QString stored = registry.GetString({}, QStringLiteral("IMS Extent"), {});
    EXPECT_FALSE(stored.contains(u','));
    EXPECT_EQ(stored.front(), u'(');
    EXPECT_FALSE(registry.GetString({}, QStringLiteral("IMS URL"), {}).contains(u"secret"_qs));

    const CBackgroundEntry read(registry, kVelmor);
    EXPECT_EQ(read.kind, background_kind::kInternet);
    EXPECT_EQ(read.GetServerType(), CBackgroundEntry::kOpenGis);
    EXPECT_FALSE(read.GetServiceUrl().contains(u"user"_qs));
    EXPECT_TRUE(read.GetServiceUrl().contains(u"maps.example/wms?map=a.map"_qs));
    EXPECT_EQ(read.GetServiceName(), u"topo"_qs);
    EXPECT_EQ(read.GetServiceCoordSys(), u"EPSG:4326"_qs);
    EXPECT_EQ(read.GetServiceLayers(), u"roads,rivers"_qs);
    EXPECT_EQ(read.GetServiceExtent(), extent);  // exactly

    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, previous.c_str());
    if (!german) {
        GTEST_SKIP() << "de_DE.UTF-8 is not installed; ran in the C locale";
    }
}

TEST_F(WebEntryRegistry, DamagedInternetValuesLoadNothingWrong)
{
    const struct
    {
        const char* what;
        int type;  // -1: value missing
        const char* extent;
        int expectedType;
        tExtents expectedExtent;
    } cases[] = {
        {"missing type is ArcIMS", -1, "(1 2 3 4)", CBackgroundEntry::kArcIms, Extent(1, 2, 3, 4)},
        {"unknown type", 7, "(1 2 3 4)", CBackgroundEntry::kNoServer, Extent(1, 2, 3, 4)},
        {"German decimal commas", 1, "(1,5 2 3 4)", CBackgroundEntry::kOpenGis, tExtents()},
        {"three numbers", 1, "(1 2 3)", CBackgroundEntry::kOpenGis, tExtents()},
        {"trailing text", 1, "(1 2 3 4 x)", CBackgroundEntry::kOpenGis, tExtents()},
        {"not a number", 1, "(nan 2 3 4)", CBackgroundEntry::kOpenGis, tExtents()},
        {"empty", 1, "", CBackgroundEntry::kOpenGis, tExtents()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(registry.ClearKey());
        ASSERT_TRUE(registry.SetString({}, QStringLiteral("File Name"), QStringLiteral("web")));
        ASSERT_TRUE(registry.SetInt({}, QStringLiteral("File Type"), background_kind::kInternet));
        if (c.type >= 0) {
            ASSERT_TRUE(registry.SetInt({}, QStringLiteral("IMS Type"), c.type));
        }
        ASSERT_TRUE(
            registry.SetString({}, QStringLiteral("IMS Extent"), QString::fromLatin1(c.extent)));
        const CBackgroundEntry read(registry, kVelmor);
        EXPECT_EQ(read.GetServerType(), c.expectedType);
        EXPECT_EQ(read.GetServiceExtent(), c.expectedExtent);
    }
}

TEST(BackgroundEntryList, InternetEntryThroughTheList)
{
    plat::RegistryStore store(velmor::test::MakeTempDir(QStringLiteral("bgentrylist"))
                              + QStringLiteral("/reg.txt"));
    {
        CBackgroundEntryList list(kVelmor, store);
        auto record = list.CreateRecord(QStringLiteral("Topo"), true);
        auto* entry = dynamic_cast<CBackgroundEntry*>(record.get());
        ASSERT_NE(entry, nullptr);
        entry->kind = background_kind::kInternet;
        entry->SetServerType(CBackgroundEntry::kArcIms);
        entry->SetServiceUrl(QStringLiteral("https://ims.example/servlet"));
        entry->SetServiceLayers(QStringLiteral("0,3"));
        entry->SetServiceExtent(Extent(-10.5, 40.25, 5, 52));
        list.Append(std::move(record));
        list.Append(list.CreateRecord(QStringLiteral("/maps/roads.shp"), false));
        ASSERT_TRUE(list.SaveToRegistry());
    }
    CBackgroundEntryList list(kVelmor, store);
    list.LoadFromRegistry();
    ASSERT_EQ(list.GetCount(), 2U);
    const auto* web = dynamic_cast<const CBackgroundEntry*>(&list.At(0));
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->GetServerType(), CBackgroundEntry::kArcIms);
    EXPECT_EQ(web->GetServiceUrl(), u"https://ims.example/servlet"_qs);
    EXPECT_EQ(web->GetServiceLayers(), u"0,3"_qs);
    EXPECT_EQ(web->GetServiceExtent(), Extent(-10.5, 40.25, 5, 52));
    // Other kinds keep no internet values.
    const auto* roads = dynamic_cast<const CBackgroundEntry*>(&list.At(1));
    ASSERT_NE(roads, nullptr);
    EXPECT_EQ(roads->GetServerType(), CBackgroundEntry::kNoServer);
    EXPECT_TRUE(roads->GetServiceUrl().isEmpty());
}

TEST(BackgroundEntry, KindsAndCacheTags)
{
    for (int kind = 0; kind <= 19; ++kind) {
        CBackgroundEntry entry(QStringLiteral("/maps/a.shp"), true, kVelmor);
        entry.kind = kind;
        EXPECT_EQ(CBackgroundEntry::KindFromCacheTag(entry.GetCacheKindTag()), kind);
        EXPECT_EQ(entry.GetCacheKindTag() % 32, 1);
    }
    EXPECT_TRUE(background_kind::IsRasterKind(background_kind::kInternet));
    EXPECT_FALSE(background_kind::IsRasterKind(9));
    EXPECT_TRUE(background_kind::IsBackdropKind(9));
    EXPECT_TRUE(background_kind::IsDataFileKind(1));
    EXPECT_FALSE(background_kind::IsVectorKind(8));
    EXPECT_EQ(background_kind::KindName(background_kind::kInternet), u"WEB"_qs);
    EXPECT_EQ(background_kind::KindName(12), u"TIF"_qs);
    EXPECT_TRUE(background_kind::KindName(8).isEmpty());

    // The cache goes to the folder under the base name, whatever folder and
    // extension the background has.
    CBackgroundEntry entry(QStringLiteral("/maps/v1.2/roads.shp"), true, kVelmor);
    EXPECT_EQ(entry.GetFastBackdropName(QStringLiteral("/cache")), u"/cache/roads.FBK"_qs);
}

TEST(BackgroundEntry, DescriptionFollowsFileSystemAndTimeZone)
{
    const QString folder = velmor::test::MakeTempDir(QStringLiteral("bgdesc"));
    const QString path = folder + QStringLiteral("/roads.shp");
    velmor::test::WriteFile(path, QByteArray("shape"));

    CBackgroundEntry shapes(path, true, kVelmor);
    shapes.kind = 6;
    const QString before = shapes.GetDescription(0);
    EXPECT_TRUE(before.startsWith(path + QStringLiteral(" [")));
    EXPECT_TRUE(before.contains(u" [5] [CS:"_qs));
    // A shapefile ignores the time zone; a changed size is a new description.
    EXPECT_EQ(shapes.GetDescription(3600), before);
    velmor::test::WriteFile(path, QByteArray("shapes"));
    EXPECT_NE(shapes.GetDescription(0), before);

    // A data file's description follows the time zone.
    CBackgroundEntry data(path, true, kVelmor);
    data.kind = 0;
    EXPECT_NE(data.GetDescription(3600), data.GetDescription(7200));

    // A thousand similar systems keep their own tags: an 8-bit tag would
    // give each of them a shared one.
    QSet<QString> tags;
    for (int i = 0; i < 1000; ++i) {
        tags.insert(CBackgroundEntry::SystemTag(QStringLiteral("UTM zone %1N|WGS 84|m").arg(i), 0));
    }
    EXPECT_EQ(tags.size(), 1000);
    EXPECT_NE(CBackgroundEntry::SystemTag(u"x"_qs, 0), CBackgroundEntry::SystemTag(u"x"_qs, 256));
    EXPECT_EQ(CBackgroundEntry::SystemTag(u"x"_qs, 0).size(), 16);
}

}  // namespace
