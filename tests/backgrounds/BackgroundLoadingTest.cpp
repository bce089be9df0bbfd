#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/BackgroundLoader.h"
#include "backgrounds/BackgroundManager.h"
#include "backgrounds/InternetBackgrounds.h"
#include "backgrounds/LayerStyles.h"
#include "backgrounds/images/BackgroundRasterFile.h"
#include "backgrounds/images/ImageRefusal.h"
#include "backgrounds/images/RasterBackgroundItem.h"
#include "backgrounds/webmap/MapServerProxy.h"
#include "backgrounds/webmap/WebMapLayer.h"
#include "comui/ModuleState.h"
#include "comui/ResourceModules.h"
#include "comui/app/LibraryServices.h"
#include "comui/app/Registry.h"
#include "comui/ui/ProgressDialog.h"
#include "comui/ui/WidgetProgressHost.h"
#include "core/geo/CoordTransform.h"
#include "core/messages/Progress.h"
#include "core/messages/ResString.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/ProgramSettings.h"
#include "core/text/TextHelpers.h"
#include "data/support/FakeProgress.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/fastbackdrop/BackdropDisplayList.h"
#include "graphics/fastbackdrop/FastBackdropFile.h"
#include "graphics/paint/Bitmap.h"
#include "graphics/paint/TextStyle.h"
#include "graphics/support/ListSupport.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/MapViewLink.h"
#include "mapview/ui/ArtistViewWidget.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/kernel/Services.h"
#include "platform/kernel/Thread.h"
#include "platform/registry/RegistryStore.h"
#include "platform/ui/WorkScope.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/MessageTarget.h"
#include "platform/user/QuitSignal.h"
#include "readers/dxf/DXFStatus.h"
#include "readers/image/ImageStatus.h"
#include "support/DxfBlockChain.h"
#include "support/HostileJpeg.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnv.h"
#include "support/ThreadCpuClock.h"
#include "support/Waits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <iostream>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using velmor::test::FixtureDir;
using velmor::test::MakeTempDir;
using velmor::test::WriteFile;

constexpr double kDegree = std::numbers::pi / 180.0;

/// Every symbol number draws an 8 by 8 bitmap.
tLayerSymbols Symbols()
{
    static const std::unique_ptr<tBitmap> bitmap = [] {
        plat::DeviceContext dc;
        auto made = std::make_unique<tBitmap>();
        EXPECT_TRUE(made->CreateCompatible(8, 8, dc));
        made->GetHandle()->image.fill(0xFF0000FFU);
        return made;
    }();
    tLayerSymbols symbols;
    symbols.symbolOf = [](int) {
        return bitmap.get();
    };
    return symbols;
}

const CtCoordinateSystem& Wgs84()
{
    static const CtCoordinateSystem system = CtCoordinateSystem::FromEpsg(4326);
    return system;
}

const CtCoordinateSystem& Utm32()
{
    static const CtCoordinateSystem system = CtCoordinateSystem::Utm(32, true);
    return system;
}

/// The program's strings, and a folder of copies of the fixtures.
class BackgroundLoading : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("VELMOR_RESOURCE_DIR", qgetenv("VELMOR_SOURCE_DIR") + "/src/resources/data");
        ASSERT_TRUE(m_modules.Load(CtResourceModules::kProgram, QStringLiteral("WDVelRes.dll"),
                                   &CtModuleState::Application()));
        m_dir = MakeTempDir(QStringLiteral("bgload"));
        m_fbk = m_dir + QStringLiteral("/fbk");
    }
    void TearDown() override { qunsetenv("VELMOR_RESOURCE_DIR"); }

    /// A copy of a fixture in the test's folder under `name`.
    QString Copy(const QString& fixture, const QString& name) const
    {
        QString to = m_dir + u'/' + name;
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(
            FixtureDir(QFileInfo(fixture).path()) + u'/' + QFileInfo(fixture).fileName(), to));
        QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return to;
    }
    QString Shapefile(const QString& base) const
    {
        for (const char* ext : {".shp", ".shx", ".dbf"}) {
            Copy(QStringLiteral("backgrounds/shp/generated/ogr2ogr/") + base
                     + QString::fromLatin1(ext),
                 base + QString::fromLatin1(ext));
        }
        return m_dir + u'/' + base + QStringLiteral(".shp");
    }
    /// A shown entry of the kind in WGS 84 (degrees).
    static std::unique_ptr<CBackgroundEntry> Entry(const QString& path, int kind)
    {
        auto entry =
            std::make_unique<CBackgroundEntry>(path, true, CBackgroundList::ProgramListName());
        entry->kind = kind;
        entry->units = background_kind::IsDataFileKind(kind) ? 0 : 1;
        static_cast<void>(entry->SetCoordinateSystem(Wgs84()));
        return entry;
    }
    /// A shown internet map (OpenGIS) of the service at `url`, WGS 84,
    /// layer "roads", with the stored system text.
    static std::unique_ptr<CBackgroundEntry> InternetEntry(const QString& url,
                                                           const QString& coordSys)
    {
        auto entry = Entry(url, background_kind::kInternet);
        entry->SetServerType(CBackgroundEntry::kOpenGis);
        entry->SetServiceUrl(url);
        entry->SetServiceCoordSys(coordSys);
        entry->SetServiceLayers(QStringLiteral("roads"));
        return entry;
    }
    /// A MapServer's capabilities reply: layers "roads" and "fields", their
    /// extent in degrees.
    static std::string CapabilitiesReply()
    {
        QFile capabilities(FixtureDir(QStringLiteral("backgrounds"))
                           + QStringLiteral("/wms/mapserver-8.0.0-wmtver-1.0.1-capabilities.xml"));
        EXPECT_TRUE(capabilities.open(QIODevice::ReadOnly));
        return velmor::test::LoopbackHttpServer::Response(200, "application/vnd.ogc.wms_xml",
                                                          capabilities.readAll().toStdString());
    }
    CBackgroundManager::tContext Context(CtCoordinateSystem* current)
    {
        CBackgroundManager::tContext context;
        context.currentSystem = [current] {
            return *current;
        };
        context.fbkFolder = [this] {
            return m_fbk;
        };
        context.zoneOffset = [] {
            return std::int64_t{3600};
        };
        context.symbols = Symbols();
        return context;
    }

    CtLibraryServices m_services;
    CtResourceModules m_modules;
    plat::RegistryStores m_stores;
    plat::ServiceScope<plat::RegistryStores> m_storesScope{m_stores};
    QString m_dir;
    QString m_fbk;
};

TEST(BackgroundLoaderText, ErrorTextByStatus)
{
    const struct
    {
        std::uint32_t status;
        const char* text;
    } cases[] = {
        {0x8106025Au, ""},
        {0x81060001u, "Code: 0x81060001"},
        {0x80070026u, "Code: 0x80070026"},
        {0x81050003u, ""},
        {0x81050004u, "Code: 0x81050004"},
        {0x81050014u, ""},
        {0x8107001Bu, "Code: 0x8107001B"},
        {0x8107001Cu, ""},
        {0x01050014u, "Code: 0x01050014"},
        {0x810600CAu, "Code: 0x810600CA"},
        {0u, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CBackgroundLoader::ErrorText(c.status), QString::fromLatin1(c.text))
            << std::hex << c.status;
    }
    EXPECT_FALSE(CBackgroundLoader::ErrorText(0x810600C9u).isEmpty());
}

TEST(BackgroundLoaderText, FindWorldFileByNameAndContent)
{
    const QString dir = MakeTempDir(QStringLiteral("worldfile"));
    const QByteArray good = "0.001\r\n0\r\n0.0\r\n-0.001\r\n+7.0005\r\n50.9995\r\n";
    const struct
    {
        const char* image;
        const char* worldFile;  // null: none
        QByteArray content;
        std::int32_t status;
    } cases[] = {
        {"a.TIF", "a.tfw", good, 0},
        {"b.tif", "B.TFW", good, 0},
        {"c.jpg", "c.jpgw", good, 0},
        {"d.bmp", "d.wld", good, 0},
        {"e.sid", "e.sdw", good, 0},
        {"f.sid", "f.wld", good, kImageStatusNoWorldFile},
        {"g", "gw", good, 0},
        {"h.tif", nullptr, {}, kImageStatusNoWorldFile},
        {"i.tif", "i.tfw", "0.001\n0\n0\nnorth\n7\n50\n", kImageStatusBadWorldFile},
        {"j.tif", "j.tfw", "0.001\n0.0001\n0\n-0.001\n7\n50\n", kImageStatusBadWorldFile},
        {"k.tif", "k.tfw", "0.001\n0\n0\n-0.001\n7\n", kImageStatusBadWorldFile},
        {"l.tif", "l.tfw", QByteArray(5000, 'x'), kImageStatusBadWorldFile},
        {"m.tif", "m.tfw", "0,001\n0\n0\n-0,001\n7,0005\n50,9995\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        if (c.worldFile != nullptr) {
            WriteFile(dir + u'/' + QString::fromLatin1(c.worldFile), c.content);
        }
        double x0 = 0;
        double y0 = 0;
        double sx = 0;
        double sy = 0;
        EXPECT_EQ(FindWorldFile(dir + u'/' + QString::fromLatin1(c.image), x0, y0, sx, sy),
                  c.status);
        if (c.status == 0) {
            EXPECT_DOUBLE_EQ(sx, 0.001);
            EXPECT_DOUBLE_EQ(sy, -0.001);
            EXPECT_DOUBLE_EQ(x0, 7.0005);
            EXPECT_DOUBLE_EQ(y0, 50.9995);
        }
    }
}

TEST(BackgroundLoaderText, ImageExtentsStayInDisplayCoordinates)
{
    const auto box = [](double x1, double y1, double x2, double y2) {
        tExtents e;
        e.Set(x1, y1, x2, y2);
        return e;
    };
    const struct
    {
        const char* name;
        tExtents extents;
        const CtCoordinateSystem* system;
        bool ok;
        double factor;
    } cases[] = {
        {"degrees", box(7, 50, 8, 51), &Wgs84(), true, kDegree},
        {"radians", box(0.12, 0.87, 0.14, 0.89), &Wgs84(), true, 1.0},
        {"neither", box(7e5, 5e6, 8e5, 6e6), &Wgs84(), false, 1.0},
        {"empty", tExtents(1), &Wgs84(), false, 1.0},
        {"zero", box(0, 0, 0, 0), &Wgs84(), false, 1.0},
        {"utm metres", box(350000, 5600000, 360000, 5610000), &Utm32(), true, 1.0},
        {"nan", box(std::nan(""), 0, 1, 1), &Wgs84(), false, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tExtents extents = c.extents;
        double factor = 0;
        EXPECT_EQ(CheckImageExtents(extents, *c.system, factor), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(factor, c.factor);
            EXPECT_DOUBLE_EQ(extents.x1, c.extents.x1 * c.factor);
            EXPECT_DOUBLE_EQ(extents.y2, c.extents.y2 * c.factor);
        }
    }
}

TEST_F(BackgroundLoading, EntriesPrepareFromTheirFileOrTheirCache)
{
    const QString pts = Shapefile(QStringLiteral("pts"));
    auto entry = Entry(pts, 6);
    EXPECT_DOUBLE_EQ(entry->GetUnitsFactor(), kDegree);
    QString error;
    ASSERT_TRUE(entry->Prepare(Wgs84(), m_fbk, 0, error));
    EXPECT_EQ(entry->GetLoadedKind(), 6);
    EXPECT_EQ(entry->GetLoadedFileName(), pts);
    EXPECT_TRUE(entry->cachePending);
    EXPECT_FALSE(entry->needsReprojection);

    // Loaded and cached, the next entry of the file is read from the cache.
    CBackgroundEntryList list(CBackgroundList::ProgramListName());
    list.Append(std::move(entry));
    CLayerStyleTable table;
    CBackgroundLoader loader(table, Wgs84(), Symbols());
    ASSERT_TRUE(loader.LoadAll(list));
    auto& loaded = static_cast<CBackgroundEntry&>(list.At(0));
    ASSERT_NE(loaded.GetDisplayList(), nullptr);
    EXPECT_EQ(loaded.GetObjectCount(), 3u);
    ASSERT_NE(loaded.GetArtist(), nullptr);
    ASSERT_TRUE(CBackgroundManager::WriteFastBackdrop(loaded, m_fbk, 0));
    const QString cache = m_fbk + QStringLiteral("/pts.FBK");
    EXPECT_TRUE(QFileInfo(cache).isFile());
    EXPECT_EQ(QDir(m_fbk).entryList(QDir::Files).size(), 1);  // no temporary left

    auto again = Entry(pts, 6);
    ASSERT_TRUE(again->Prepare(Wgs84(), m_fbk, 0, error));
    EXPECT_EQ(again->GetLoadedKind(), 8);
    EXPECT_EQ(again->GetLoadedFileName(), cache);
    EXPECT_EQ(again->kind, 6);
    EXPECT_FALSE(again->cachePending);
    // Loaded from the cache: the same points, the layer by its key.
    CBackgroundEntryList fromCache(CBackgroundList::ProgramListName());
    fromCache.Append(std::move(again));
    ASSERT_TRUE(CBackgroundLoader(table, Wgs84(), Symbols()).LoadAll(fromCache));
    auto& cached = static_cast<CBackgroundEntry&>(fromCache.At(0));
    ASSERT_NE(cached.GetBackdropList(), nullptr);
    EXPECT_EQ(cached.GetObjectCount(), 3u);
    EXPECT_EQ(table.GetCount(), 1u);

    // The cache counts only while it describes the file in this system.
    const struct
    {
        const char* name;
        std::function<void(CBackgroundEntry&)> change;
        const CtCoordinateSystem* current;
    } stale[] = {
        {"other system",
         [](CBackgroundEntry& e) { static_cast<void>(e.SetCoordinateSystem(Utm32())); }, &Utm32()},
        {"map in another system", [](CBackgroundEntry&) {}, &Utm32()},
    };
    for (const auto& c : stale) {
        SCOPED_TRACE(c.name);
        auto other = Entry(pts, 6);
        c.change(*other);
        ASSERT_TRUE(other->Prepare(*c.current, m_fbk, 0, error));
        EXPECT_EQ(other->GetLoadedKind(), 6);
    }
    // A data file's cache is bound to the time zone.
    auto data = Entry(pts, 0);
    EXPECT_NE(data->GetDescription(0), data->GetDescription(3600));
    EXPECT_EQ(Entry(pts, 6)->GetDescription(0), Entry(pts, 6)->GetDescription(3600));
}

TEST_F(BackgroundLoading, BadCachesAreIgnoredAndBadBackdropsRefused)
{
    const QString pts = Shapefile(QStringLiteral("pts"));
    const QString cache = m_fbk + QStringLiteral("/pts.FBK");
    auto entry = Entry(pts, 6);
    QString error;
    ASSERT_TRUE(entry->Prepare(Wgs84(), m_fbk, 0, error));
    CBackgroundEntryList list(CBackgroundList::ProgramListName());
    list.Append(std::move(entry));
    CLayerStyleTable table;
    ASSERT_TRUE(CBackgroundLoader(table, Wgs84(), Symbols()).LoadAll(list));
    auto& loaded = static_cast<CBackgroundEntry&>(list.At(0));

    // A writer stopped half-way leaves no cache, and an older one stays.
    ASSERT_TRUE(CBackgroundManager::WriteFastBackdrop(loaded, m_fbk, 0));
    const QByteArray whole = velmor::test::ReadFile(cache);
    const auto stop = [](void*, std::uint32_t index, double) {
        return index >= 1 ? 1 : 0;
    };
    EXPECT_FALSE(CBackgroundManager::WriteFastBackdrop(loaded, m_fbk, 0, stop, nullptr));
    EXPECT_EQ(velmor::test::ReadFile(cache), whole);
    EXPECT_EQ(QDir(m_fbk).entryList(QDir::Files).size(), 1);

    const struct
    {
        const char* name;
        QByteArray bytes;
    } damaged[] = {
        {"cut in the header", whole.left(300)},
        {"cut in the records", whole.left(whole.size() - 10)},
        {"version 7",
         [&] {
             QByteArray b = whole;
             b[5] = 7;  // the version after the lead byte and signature
             return b;
         }()},
        {"garbage", QByteArray(whole.size(), 'G')},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.name);
        WriteFile(cache, c.bytes);
        auto again = Entry(pts, 6);
        const bool prepared = again->Prepare(Wgs84(), m_fbk, 0, error);
        if (prepared && again->GetLoadedKind() == 8) {
            // A header that passes leaves the records to the loader, which
            // asks: never a crash, never a partial drawing.
            plat::MessageBoxRecorder boxes({plat::IDNO});
            CBackgroundEntryList one(CBackgroundList::ProgramListName());
            one.Append(std::move(again));
            EXPECT_FALSE(CBackgroundLoader(table, Wgs84(), Symbols()).LoadAll(one));
            EXPECT_EQ(static_cast<CBackgroundEntry&>(one.At(0)).GetBackdropList(), nullptr);
        } else {
            ASSERT_TRUE(prepared);
            EXPECT_EQ(again->GetLoadedKind(), 6);
        }
    }

    // A Dudu Dedezare file of its own that does not read is refused: 6733.
    const QString bad = m_dir + QStringLiteral("/bad.fbk");
    WriteFile(bad, whole.left(200));
    auto backdrop = Entry(bad, 8);
    EXPECT_FALSE(backdrop->Prepare(Wgs84(), m_fbk, 0, error));
    EXPECT_EQ(error, LoadResString(6733));
    // Missing files, kinds that do not load, images in another system.
    auto missing = Entry(m_dir + QStringLiteral("/gone.shp"), 6);
    EXPECT_FALSE(missing->Prepare(Wgs84(), m_fbk, 0, error));
    EXPECT_TRUE(error.contains(QStringLiteral("gone.shp")));
    auto unknown = Entry(pts, 18);
    EXPECT_FALSE(unknown->Prepare(Wgs84(), m_fbk, 0, error));
    EXPECT_EQ(error, LoadResString(6734));
    auto image = Entry(pts, 11);
    EXPECT_FALSE(image->Prepare(Utm32(), m_fbk, 0, error));
    EXPECT_EQ(error, LoadResString(6724));
}

// The layers of a drawing in its own code page reach the layer styles,
// which the Background Layers dialog lists, by their real names.
TEST_F(BackgroundLoading, DrawingLayersInTheirCodePage)
{
    const QString cyrillic = Copy(QStringLiteral("readers/dxf/faults/ezdxf__cp1251_R2000.dxf"),
                                  QStringLiteral("cyrillic.dxf"));
    CLayerStyleTable table;
    QString error;
    auto list = std::make_unique<CBackgroundEntryList>(CBackgroundList::ProgramListName());
    auto entry = Entry(cyrillic, 4);
    ASSERT_TRUE(entry->Prepare(Wgs84(), m_fbk, 0, error));
    list->Append(std::move(entry));
    // ezdxf writes unset extents (1e20 .. -1e20): the entities lie in reach,
    // so nothing is asked.
    plat::MessageBoxRecorder boxes;
    EXPECT_TRUE(CBackgroundLoader(table, Wgs84(), Symbols()).LoadAll(*list));
    EXPECT_TRUE(boxes.Boxes().empty());
    QStringList names;
    for (std::size_t i = 0; i < table.GetCount(); ++i) {
        names << table.EntryAt(i)->GetKey().GetName();
    }
    EXPECT_TRUE(names.contains(QStringLiteral("\u0414\u043E\u0440\u043E\u0433\u0438")))
        << names.join(u',').toStdString();
}

// The header's extents say where a drawing lies unless they are unset or
// upside down: then the entities read say it, and only a drawing beyond the
// system's reach is asked about.
TEST_F(BackgroundLoading, DrawingsOutsideTheSystemAreAskedAbout)
{
    const auto header = [](const char* min, const char* max) {
        return QByteArray("0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n") + min + "9\n$EXTMAX\n" + max
               + "0\nENDSEC\n";
    };
    const QByteArray unset =
        header("10\n1e20\n20\n1e20\n30\n1e20\n", "10\n-1e20\n20\n-1e20\n30\n-1e20\n");
    const QByteArray inverted = header("10\n12\n20\n48\n30\n0\n", "10\n11\n20\n47\n30\n0\n");
    const QByteArray near = header("10\n10\n20\n45\n30\n0\n", "10\n12\n20\n48\n30\n0\n");
    const QByteArray far = header("10\n10\n20\n45\n30\n0\n", "10\n12\n20\n4000\n30\n0\n");
    const auto line = [](const char* y) {
        return QByteArray("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n11\n20\n46\n11\n12\n21\n")
               + y + "\n0\nENDSEC\n0\nEOF\n";
    };
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool asked;
    } cases[] = {
        {"unset extents, entities in reach", unset + line("47"), false},
        {"unset extents, an entity beyond reach", unset + line("4000"), true},
        {"inverted extents, entities in reach", inverted + line("47"), false},
        {"inverted extents, an entity beyond reach", inverted + line("4000"), true},
        {"extents in reach", near + line("47"), false},
        {"extents beyond reach", far + line("47"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_dir + QStringLiteral("/extents.dxf");
        WriteFile(path, c.bytes);
        CLayerStyleTable table;
        QString error;
        CBackgroundEntryList list(CBackgroundList::ProgramListName());
        auto entry = Entry(path, 4);
        ASSERT_TRUE(entry->Prepare(Wgs84(), m_fbk, 0, error));
        list.Append(std::move(entry));
        // No to the question: the drawing is not kept.
        plat::MessageBoxRecorder boxes({plat::IDNO});
        static_cast<void>(CBackgroundLoader(table, Wgs84(), Symbols()).LoadAll(list));
        if (c.asked) {
            ASSERT_EQ(boxes.Boxes().size(), 1u);
            EXPECT_TRUE(boxes.Boxes()[0].text.contains(CBackgroundLoader::OutOfReachText()));
            EXPECT_EQ(static_cast<CBackgroundEntry&>(list.At(0)).GetDisplayList(), nullptr);
        } else {
            EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.toStdString();
            EXPECT_NE(static_cast<CBackgroundEntry&>(list.At(0)).GetDisplayList(), nullptr);
        }
    }
}

TEST_F(BackgroundLoading, RefusedDrawingsSayTheirCause)
{
    // A block that inserts itself: refused by the nesting bound, with the
    // file named, and nothing kept (the readers' tests bound the items).
    const QByteArray blocks = "0\nBLOCK\n8\n0\n2\nL8\n70\n0\n10\n0\n20\n0\n"
                              "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n"
                              "0\nINSERT\n8\n0\n2\nL8\n10\n1\n20\n0\n0\nENDBLK\n";
    const QString bomb = m_dir + QStringLiteral("/bomb.dxf");
    WriteFile(bomb,
              "0\nSECTION\n2\nBLOCKS\n" + blocks
                  + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nL8\n10\n0\n20\n0\n"
                    "0\nENDSEC\n0\nEOF\n");
    // A group code that is no number, on line 5.
    const QString broken = m_dir + QStringLiteral("/broken.dxf");
    WriteFile(broken, "0\nSECTION\n2\nENTITIES\nxx\nLINE\n0\nENDSEC\n0\nEOF\n");
    // Blocks nested 100,000 deep: refused by the same bound, the load goes on.
    const QString chain = m_dir + QStringLiteral("/chain.dxf");
    WriteFile(chain, velmor::test::DxfBlockChain(100'000));

    CLayerStyleTable table;
    QString error;
    auto list = std::make_unique<CBackgroundEntryList>(CBackgroundList::ProgramListName());
    for (const QString& path : {bomb, broken, chain}) {
        auto entry = Entry(path, 4);
        ASSERT_TRUE(entry->Prepare(Wgs84(), m_fbk, 0, error));
        list->Append(std::move(entry));
    }
    plat::MessageBoxRecorder boxes({plat::IDYES, plat::IDYES, plat::IDYES});
    EXPECT_TRUE(CBackgroundLoader(table, Wgs84(), Symbols()).LoadAll(*list));
    ASSERT_EQ(boxes.Boxes().size(), 3u);
    const QString tooLarge = CBackgroundLoader::DxfErrorText(kDXFStatusTooLarge, 0, 0);
    EXPECT_TRUE(boxes.Boxes()[0].text.contains(bomb));
    EXPECT_TRUE(boxes.Boxes()[0].text.contains(tooLarge));
    EXPECT_TRUE(boxes.Boxes()[1].text.contains(broken));
    EXPECT_TRUE(boxes.Boxes()[1].text.contains(QStringLiteral("line 5")))
        << boxes.Boxes()[1].text.toStdString();
    EXPECT_TRUE(boxes.Boxes()[2].text.contains(chain));
    EXPECT_TRUE(boxes.Boxes()[2].text.contains(tooLarge));
    for (std::size_t i = 0; i < list->GetCount(); ++i) {
        EXPECT_EQ(static_cast<CBackgroundEntry&>(list->At(i)).GetDisplayList(), nullptr);
    }
}

TEST_F(BackgroundLoading, ProblemsAskAndNoFreesTheWholeList)
{
    const QString pts = Shapefile(QStringLiteral("pts"));
    const QString corrupt =
        Copy(QStringLiteral("readers/shp/pyshp__corrupt_too_long.shp"), QStringLiteral("c.shp"));
    const QString recover =
        Copy(QStringLiteral("readers/dxf/ezdxf-repo__recover02.dxf"), QStringLiteral("r.dxf"));
    const QString lines =
        Copy(QStringLiteral("readers/dxf/generated__shpdxf_lines.dxf"), QStringLiteral("l.dxf"));
    CLayerStyleTable table;
    QString error;
    const auto make = [&](std::initializer_list<std::pair<QString, int>> files) {
        auto list = std::make_unique<CBackgroundEntryList>(CBackgroundList::ProgramListName());
        for (const auto& [path, kind] : files) {
            auto entry = Entry(path, kind);
            EXPECT_TRUE(entry->Prepare(Wgs84(), m_fbk, 0, error)) << path.toStdString();
            list->Append(std::move(entry));
        }
        return list;
    };
    const auto at = [](CBackgroundEntryList& list, std::size_t i) -> CBackgroundEntry& {
        return static_cast<CBackgroundEntry&>(list.At(i));
    };

    const QString garbageDxf = m_dir + QStringLiteral("/g.dxf");
    WriteFile(garbageDxf, "0\nSECTION\n2\nGARBAGE\nnot a drawing\n");
    const QString garbageShp = m_dir + QStringLiteral("/g.shp");
    WriteFile(garbageShp, QByteArray(200, '\x27'));
    {
        // Yes goes on: the good ones load, the bad ones are named in a
        // question each and have no drawing; damaged files the readers
        // recover load without a question.
        plat::MessageBoxRecorder boxes({plat::IDYES, plat::IDYES});
        auto list = make(
            {{pts, 6}, {garbageDxf, 4}, {garbageShp, 6}, {lines, 4}, {recover, 4}, {corrupt, 6}});
        EXPECT_TRUE(CBackgroundLoader(table, Wgs84(), Symbols()).LoadAll(*list));
        ASSERT_EQ(boxes.Boxes().size(), 2u);
        EXPECT_TRUE(boxes.Boxes()[0].text.contains(garbageDxf));
        EXPECT_TRUE(boxes.Boxes()[0].text.contains(LoadResString(6735)));
        EXPECT_TRUE(boxes.Boxes()[1].text.contains(garbageShp));
        EXPECT_TRUE(boxes.Boxes()[1].text.contains(LoadResString(6720)));
        EXPECT_NE(at(*list, 0).GetDisplayList(), nullptr);
        EXPECT_EQ(at(*list, 1).GetDisplayList(), nullptr);
        EXPECT_EQ(at(*list, 2).GetDisplayList(), nullptr);
        ASSERT_NE(at(*list, 3).GetDisplayList(), nullptr);
        EXPECT_GT(at(*list, 3).GetObjectCount(), 0u);
        EXPECT_NE(at(*list, 5).GetDisplayList(), nullptr);
    }
    {
        // No cancels: the drawing loaded before goes too.
        plat::MessageBoxRecorder boxes({plat::IDNO});
        auto list = make({{pts, 6}, {garbageShp, 6}, {lines, 4}});
        EXPECT_FALSE(CBackgroundLoader(table, Wgs84(), Symbols()).LoadAll(*list));
        EXPECT_EQ(boxes.Boxes().size(), 1u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(at(*list, i).GetDisplayList(), nullptr);
            EXPECT_EQ(at(*list, i).GetArtist(), nullptr);
        }
    }
    {
        // Missing files: one error box each, nothing loaded, no question.
        plat::MessageBoxRecorder boxes;
        auto list = make({{pts, 6}, {lines, 4}});
        QFile::remove(pts);
        QFile::remove(lines);
        EXPECT_TRUE(CBackgroundLoader(table, Wgs84(), Symbols()).LoadAll(*list));
        ASSERT_EQ(boxes.Boxes().size(), 2u);
        EXPECT_TRUE(boxes.Boxes()[0].text.contains(pts));
        EXPECT_FALSE(at(*list, 0).shown);
    }
}

TEST_F(BackgroundLoading, TheManagerLoadsKeepsAndDropsByTheEditedList)
{
    CtCoordinateSystem current = Wgs84();
    const QString pts = Shapefile(QStringLiteral("pts"));
    const QString polys = Shapefile(QStringLiteral("polys"));
    const QString lines =
        Copy(QStringLiteral("readers/dxf/generated__shpdxf_lines.dxf"), QStringLiteral("l.dxf"));
    plat::MessageBoxRecorder unexpected;
    CBackgroundManager manager(Context(&current));
    const auto edited = [&](std::initializer_list<std::tuple<QString, int, bool>> files) {
        auto list = std::make_unique<CBackgroundEntryList>(CBackgroundList::ProgramListName());
        for (const auto& [path, kind, shown] : files) {
            auto entry = Entry(path, kind);
            entry->shown = shown;
            list->Append(std::move(entry));
        }
        return list;
    };
    {
        auto list = edited({{pts, 6, true}, {polys, 6, true}, {lines, 4, false}});
        manager.ApplyChanges(*list);
    }
    ASSERT_EQ(manager.GetLoaded().GetCount(), 2u);
    EXPECT_TRUE(manager.HasShownBackground());
    EXPECT_TRUE(QFileInfo(m_fbk + QStringLiteral("/pts.FBK")).isFile());
    EXPECT_TRUE(QFileInfo(m_fbk + QStringLiteral("/polys.FBK")).isFile());
    EXPECT_FALSE(QFileInfo(m_fbk + QStringLiteral("/l.FBK")).isFile());

    {
        // Unticked: removed, its cache kept. Another system: loaded again
        // (converted), its old cache gone and written anew.
        auto list = edited({{pts, 6, false}, {polys, 6, true}, {lines, 4, true}});
        static_cast<void>(list->At(1).SetCoordinateSystem(CtCoordinateSystem::FromEpsg(4258)));
        const QByteArray oldCache = velmor::test::ReadFile(m_fbk + QStringLiteral("/polys.FBK"));
        manager.ApplyChanges(*list);
        EXPECT_NE(velmor::test::ReadFile(m_fbk + QStringLiteral("/polys.FBK")), oldCache);
    }
    ASSERT_EQ(manager.GetLoaded().GetCount(), 2u);
    EXPECT_EQ(manager.GetLoaded().At(0).fileName, polys);
    EXPECT_EQ(manager.GetLoaded().At(1).fileName, lines);
    EXPECT_TRUE(QFileInfo(m_fbk + QStringLiteral("/pts.FBK")).isFile());
    EXPECT_TRUE(manager.GetLoaded().At(0).GetCoordinateSystem()->Equals(
        CtCoordinateSystem::FromEpsg(4258)));

    {
        // A first failure asks once; No loads nothing of this update.
        plat::MessageBoxRecorder boxes({plat::IDNO});
        auto list = edited({{m_dir + QStringLiteral("/gone.shp"), 6, true},
                            {m_dir + QStringLiteral("/gone2.shp"), 6, true},
                            {pts, 6, true},
                            {polys, 6, true},
                            {lines, 4, true}});
        static_cast<void>(list->At(3).SetCoordinateSystem(CtCoordinateSystem::FromEpsg(4258)));
        manager.ApplyChanges(*list);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_TRUE(boxes.Boxes()[0].text.endsWith(LoadResString(6726)));
        EXPECT_EQ(manager.GetLoaded().GetCount(), 2u);
        EXPECT_EQ(list->GetCount(), 5u);
    }
    {
        // Yes loads the others; pts now from its cache.
        plat::MessageBoxRecorder boxes({plat::IDYES});
        auto list = edited({{m_dir + QStringLiteral("/gone.shp"), 6, true},
                            {m_dir + QStringLiteral("/gone2.shp"), 6, true},
                            {pts, 6, true},
                            {polys, 6, true},
                            {lines, 4, true}});
        static_cast<void>(list->At(3).SetCoordinateSystem(CtCoordinateSystem::FromEpsg(4258)));
        manager.ApplyChanges(*list);
        EXPECT_EQ(boxes.Boxes().size(), 1u);
        ASSERT_EQ(manager.GetLoaded().GetCount(), 3u);
        auto& fromCache = static_cast<CBackgroundEntry&>(manager.GetLoaded().At(2));
        EXPECT_EQ(fromCache.fileName, pts);
        EXPECT_NE(fromCache.GetBackdropList(), nullptr);
    }

    // A new system: the vector backgrounds are converted, their caches
    // written again in it.
    const double before = [&] {
        auto& e = static_cast<CBackgroundEntry&>(manager.GetLoaded().At(0));
        return e.GetDisplayList()->GetExtents(false).x1;
    }();
    EXPECT_LT(std::abs(before), 1.0);  // radians
    current = Utm32();
    manager.OnCoordinateSystemChanged();
    for (const auto& box : unexpected.Boxes()) {
        ADD_FAILURE() << box.text.toStdString();
    }
    ASSERT_EQ(manager.GetLoaded().GetCount(), 3u);
    auto& polysEntry = static_cast<CBackgroundEntry&>(manager.GetLoaded().At(0));
    const tExtents after = polysEntry.GetDisplayList()->GetExtents(false);
    EXPECT_GT(after.x1, 200000.0);  // grid metres
    EXPECT_GT(after.y1, 5000000.0);
    auto again = Entry(polys, 6);
    static_cast<void>(again->SetCoordinateSystem(CtCoordinateSystem::FromEpsg(4258)));
    QString error;
    ASSERT_TRUE(again->Prepare(Utm32(), m_fbk, 3600, error));
    EXPECT_EQ(again->GetLoadedKind(), 8);
}

}  // namespace

namespace {

TEST_F(BackgroundLoading, AnInternetMapWithoutAServerAsksAndLoadsNothing)
{
    auto entry = Entry(QStringLiteral("Topo"), background_kind::kInternet);
    entry->SetServerType(CBackgroundEntry::kNoServer);
    QString error;
    ASSERT_TRUE(entry->Prepare(Wgs84(), m_fbk, 0, error));
    EXPECT_FALSE(entry->cachePending && background_kind::IsRasterKind(entry->kind)
                 && !entry->mayCache);
    CBackgroundEntryList list(CBackgroundList::ProgramListName());
    list.Append(std::move(entry));
    CLayerStyleTable table;
    plat::MessageBoxRecorder boxes({plat::IDYES});
    EXPECT_TRUE(CBackgroundLoader(table, Wgs84(), Symbols()).LoadAll(list));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(boxes.Boxes()[0].text.contains(LoadResString(6753)));
    auto& loaded = static_cast<CBackgroundEntry&>(list.At(0));
    EXPECT_EQ(loaded.GetDisplayList(), nullptr);
    EXPECT_EQ(loaded.GetProxy(), nullptr);
}

TEST_F(BackgroundLoading, AStoredInternetMapLoadsWithoutTheExtentWarning)
{
    // The service gives its layers' extent in degrees; the user heard so
    // when the map was chosen. Loading it again says nothing. "Default
    // server system" is stored when the service names no system: no system
    // to ask the server for.
    const struct
    {
        QString stored;
        std::string asked;
    } cases[] = {
        {QStringLiteral("EPSG:4326"), "EPSG:4326"},
        {QString::fromLatin1(internet_background::kDefaultServerSystem), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        velmor::test::LoopbackHttpServer server;
        server.ThenRespond(CapabilitiesReply());
        auto entry = InternetEntry(QString::fromStdString(server.Url("/wms")), c.stored);
        QString error;
        ASSERT_TRUE(entry->Prepare(Wgs84(), m_fbk, 0, error));
        CBackgroundEntryList list(CBackgroundList::ProgramListName());
        list.Append(std::move(entry));
        CLayerStyleTable table;
        plat::MessageBoxRecorder boxes;
        EXPECT_TRUE(CBackgroundLoader(table, Wgs84(), Symbols()).LoadAll(list));
        for (const auto& box : boxes.Boxes()) {
            ADD_FAILURE() << box.text.toStdString();
        }
        auto& loaded = static_cast<CBackgroundEntry&>(list.At(0));
        EXPECT_NE(loaded.GetDisplayList(), nullptr);
        ASSERT_NE(loaded.GetProxy(), nullptr);
        EXPECT_NEAR(loaded.GetServiceExtent().x1, 7.0 * kDegree, 1e-9);
        EXPECT_EQ(loaded.GetProxy()->GetCoordSysText(), c.asked);
    }
}

TEST_F(BackgroundLoading, AnEditedInternetMapHandsItsChoiceToTheLoadedOne)
{
    // Other layers chosen in the dialog: the loaded map keeps its drawing
    // and takes the edited proxy and choice, its layer asks through them;
    // nothing is loaded again.
    const std::string reply = CapabilitiesReply();
    velmor::test::LoopbackHttpServer server;
    server.ThenRespond(reply);
    server.ThenRespond(reply);
    const QString url = QString::fromStdString(server.Url("/wms"));
    const auto internet = [&url] {
        return InternetEntry(url, QStringLiteral("EPSG:4326"));
    };
    CtCoordinateSystem current = Wgs84();
    plat::MessageBoxRecorder boxes;
    CBackgroundManager manager(Context(&current));
    {
        CBackgroundEntryList first(CBackgroundList::ProgramListName());
        first.Append(internet());
        manager.ApplyChanges(first);
    }
    ASSERT_EQ(manager.GetLoaded().GetCount(), 1u);
    auto& loaded = static_cast<CBackgroundEntry&>(manager.GetLoaded().At(0));
    const tDisplayList* const drawing = loaded.GetDisplayList();
    tWebMapLayer* const layer = loaded.GetWebMapLayer();
    ASSERT_NE(layer, nullptr);

    CBackgroundEntryList edited(CBackgroundList::ProgramListName());
    edited.Append(internet());
    auto& again = static_cast<CBackgroundEntry&>(edited.At(0));
    again.SetProxy(
        std::make_unique<CMapServerProxy>(CMapServerProxy::kOpenGIS, url.toStdString(), true));
    ASSERT_EQ(again.GetProxy()->LoadServiceInfo(), 0);
    const CMapServerProxy* const chosen = again.GetProxy();
    again.SetServiceLayers(QStringLiteral("roads,fields"));
    manager.ApplyChanges(edited);

    ASSERT_EQ(manager.GetLoaded().GetCount(), 1u);
    EXPECT_EQ(&manager.GetLoaded().At(0), &loaded);
    EXPECT_EQ(loaded.GetDisplayList(), drawing);
    EXPECT_EQ(loaded.GetProxy(), chosen);
    EXPECT_EQ(again.GetProxy(), nullptr);
    EXPECT_EQ(loaded.GetServiceLayers(), QStringLiteral("roads,fields"));
    EXPECT_NE(layer->GetServer(), nullptr);
    EXPECT_EQ(server.Received().size(), 2u);
    for (const auto& box : boxes.Boxes()) {
        ADD_FAILURE() << box.text.toStdString();
    }
}

}  // namespace

namespace {

/// The window of a buffered view of two buffers, as the Map window has,
/// and the link the manager reaches it by.
class tMapWindowLink final
    : public CArtistViewWidget
    , public tMapViewLink
{
public:
    tMapWindowLink() { SetView(std::make_unique<tBufferedArtistView>(*this, 2)); }
    tBufferedArtistView& GetArtistView() override
    {
        return static_cast<tBufferedArtistView&>(GetView());
    }
    bool HasMapData() const override { return false; }
    bool OnCoordinateSystemChanged() override { return true; }
    void FollowSelection() override {}
};

TEST_F(BackgroundLoading, LoadedBackgroundsJoinTheViewAndDrawUnderIt)
{
    CtCoordinateSystem current = Wgs84();
    const QString polys = Shapefile(QStringLiteral("polys"));
    CBackgroundManager::tContext context = Context(&current);
    int fits = 0;
    std::vector<bool> invalidations;
    tMapWindowLink window;
    window.resize(200, 160);
    context.fitIfNoData = [&] {
        ++fits;
        window.GetArtistView().ZoomToFullExtents();
    };
    context.invalidate = [&](bool erase) {
        invalidations.push_back(erase);
    };
    CBackgroundManager manager(std::move(context));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, velmor::test::kWindowWait));

    // Loaded without a view: kept, not in one; attaching adds it.
    CBackgroundEntryList edited(CBackgroundList::ProgramListName());
    edited.Append(Entry(polys, 6));
    manager.ApplyChanges(edited);
    ASSERT_EQ(manager.GetLoaded().GetCount(), 1u);
    auto& entry = static_cast<CBackgroundEntry&>(manager.GetLoaded().At(0));
    EXPECT_FALSE(entry.inView);
    EXPECT_TRUE(invalidations.empty());  // nothing shown before or after
    EXPECT_TRUE(IsEmptyExtents(manager.GetBackgroundsExtents()));

    manager.AttachView(window);
    EXPECT_TRUE(entry.inView);
    EXPECT_EQ(fits, 1);
    EXPECT_FALSE(IsEmptyExtents(manager.GetBackgroundsExtents()));
    window.repaint();
    // The outlines reach the window through the background buffer.
    const QRgb paper = window.grab().toImage().pixel(0, 0);
    QImage shown;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QCoreApplication::processEvents();
            window.update();
            shown = window.grab().toImage();
            for (int y = 0; y < shown.height(); ++y) {
                for (int x = 0; x < shown.width(); ++x) {
                    if (shown.pixel(x, y) != paper) {
                        return true;
                    }
                }
            }
            return false;
        },
        30000));

    manager.DetachView();
    EXPECT_FALSE(entry.inView);
    ASSERT_FALSE(invalidations.empty());
    EXPECT_TRUE(invalidations.back());  // erased: the backgrounds went
    EXPECT_TRUE(IsEmptyExtents(manager.GetBackgroundsExtents()));
}

}  // namespace

namespace {

/// The raster item of an image entry's drawing, or null.
tRasterBackgroundItem* RasterItem(CBackgroundEntry& entry)
{
    if (entry.GetDisplayList() == nullptr) {
        return nullptr;
    }
    std::vector<tItem*> items;
    entry.GetDisplayList()->CollectItems(items, nullptr, nullptr);
    return items.size() == 1 ? dynamic_cast<tRasterBackgroundItem*>(items.front()) : nullptr;
}

/// The item drawn over its whole image into a canvas of the image's size
/// times `zoom`.
QImage DrawnImage(tRasterBackgroundItem& item, int width, int height, double zoom)
{
    const QPointF min = item.GetFile()->GetWorldMin();
    const QPointF max = item.GetFile()->GetWorldMax();
    const int w = static_cast<int>(width * zoom);
    const int h = static_cast<int>(height * zoom);
    velmor::test::Canvas canvas(w, h);
    tMatrix device;
    device.Translate(-min.x(), -max.y(), 0.0);
    device.Scale(w / (max.x() - min.x()), -h / (max.y() - min.y()), 1.0);
    canvas.view->GetViewport()->SetDevice(device);
    canvas.port->BeginDraw();
    item.Draw(*canvas.view, false, canvas.view->ClientWorldExtents());
    canvas.port->EndDraw();
    return canvas.Image().convertToFormat(QImage::Format_RGB32);
}

// An image whose decoded size fits the memory limit is read whole as it
// loads and then only copied when drawn; one that does not fit is decoded
// by the drawing. The map shows the same pixels either way.
TEST_F(BackgroundLoading, AnImageThatFitsIsDecodedWholeAndDrawsAsByTiles)
{
    const QString tif = Copy(QStringLiteral("backgrounds/georef/ll.tif"), QStringLiteral("ll.tif"));
    Copy(QStringLiteral("backgrounds/georef/ll.tfw"), QStringLiteral("ll.tfw"));
    constexpr int kWidth = 157;  // 3 bytes a pixel, rows of 472 bytes
    constexpr int kHeight = 151;
    constexpr std::uint64_t kImageBytes = std::uint64_t{472} * kHeight;
    CLayerStyleTable table;
    plat::MessageBoxRecorder unexpected;
    const auto load = [&](std::uint64_t limit) {
        auto list = std::make_unique<CBackgroundEntryList>(CBackgroundList::ProgramListName());
        auto entry = Entry(tif, background_kind::kTiffOther);
        QString error;
        EXPECT_TRUE(entry->Prepare(Wgs84(), m_fbk, 0, error));
        list->Append(std::move(entry));
        CBackgroundLoader loader(table, Wgs84(), Symbols());
        loader.SetImageMemoryLimit(limit);
        EXPECT_TRUE(loader.LoadAll(*list));
        return list;
    };
    const auto whole = load(0);  // the settings' share of the memory
    const auto tiled = load(kImageBytes - 1);
    for (const auto& box : unexpected.Boxes()) {
        ADD_FAILURE() << box.text.toStdString();
    }
    tRasterBackgroundItem* wholeItem = RasterItem(static_cast<CBackgroundEntry&>(whole->At(0)));
    tRasterBackgroundItem* tiledItem = RasterItem(static_cast<CBackgroundEntry&>(tiled->At(0)));
    ASSERT_NE(wholeItem, nullptr);
    ASSERT_NE(tiledItem, nullptr);

    // Loaded: the one decoded over its whole world region at its own size,
    // the other not yet.
    const tBackgroundRasterFile& loaded = *wholeItem->GetFile();
    ASSERT_NE(loaded.GetDisplayBitmap(), nullptr);
    EXPECT_EQ(loaded.GetDisplayBitmap()->image.width(), kWidth);
    EXPECT_EQ(loaded.GetDisplayBitmap()->image.height(), kHeight);
    const tExtents region = loaded.GetDecodedRegion();
    EXPECT_DOUBLE_EQ(region.x1, loaded.GetWorldMin().x());
    EXPECT_DOUBLE_EQ(region.y2, loaded.GetWorldMax().y());
    EXPECT_NEAR(region.x1, 7.0 * kDegree, 1e-12);
    EXPECT_EQ(tiledItem->GetFile()->GetDisplayBitmap(), nullptr);

    for (const double zoom : {1.0, 2.0, 0.66}) {
        SCOPED_TRACE(zoom);
        const QImage fromWhole = DrawnImage(*wholeItem, kWidth, kHeight, zoom);
        const QImage byTiles = DrawnImage(*tiledItem, kWidth, kHeight, zoom);
        EXPECT_EQ(fromWhole, byTiles);
        EXPECT_NE(fromWhole.pixel(fromWhole.width() / 2, fromWhole.height() / 2), 0xFFFFFFFFu);
    }
    // Drawing copied from what the load decoded; the other decoded to draw.
    EXPECT_EQ(wholeItem->GetFile()->GetDecodeCount(), 0);
    EXPECT_GT(tiledItem->GetFile()->GetDecodeCount(), 0);
}

// An image whose header reads but whose pixels do not: the question names
// the file and says it is damaged, and there is no drawing.
TEST_F(BackgroundLoading, AnImageThatCannotBeDecodedAsksAndLoadsNothing)
{
    const QString tif =
        Copy(QStringLiteral("backgrounds/georef/ll.tif"), QStringLiteral("cut.tif"));
    Copy(QStringLiteral("backgrounds/georef/ll.tfw"), QStringLiteral("cut.tfw"));
    QFile cut(tif);
    ASSERT_TRUE(cut.resize(20000));  // the directory is at the start
    CLayerStyleTable table;
    for (const int answer : {plat::IDYES, plat::IDNO}) {
        SCOPED_TRACE(answer);
        auto list = std::make_unique<CBackgroundEntryList>(CBackgroundList::ProgramListName());
        auto entry = Entry(tif, background_kind::kTiffOther);
        QString error;
        ASSERT_TRUE(entry->Prepare(Wgs84(), m_fbk, 0, error));
        list->Append(std::move(entry));
        plat::MessageBoxRecorder boxes({answer});
        EXPECT_EQ(CBackgroundLoader(table, Wgs84(), Symbols()).LoadAll(*list),
                  answer == plat::IDYES);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_TRUE(boxes.Boxes()[0].text.contains(tif));
        EXPECT_TRUE(boxes.Boxes()[0].text.contains(LoadResString(6760)));
        EXPECT_EQ(static_cast<CBackgroundEntry&>(list->At(0)).GetDisplayList(), nullptr);
    }
}

// Each refused image says why: its world file's line at fault, its
// compression, a file that is no image; never the data file's message.
TEST_F(BackgroundLoading, EachRefusedImageSaysItsOwnCause)
{
    const QByteArray good = "0.001\n0\n0\n-0.001\n7.0005\n50.9995\n";
    const auto bmp = [this](const QString& name) {
        QString path = m_dir + u'/' + name;
        QImage image(4, 4, QImage::Format_RGB888);
        image.fill(Qt::darkGreen);
        EXPECT_TRUE(image.save(path, "BMP"));
        return path;
    };
    struct tCase
    {
        const char* what;
        QString image;
        QByteArray world;
        int textId;
        const char* line;  // empty: the text names no line
    };
    const QString squeezed = bmp(QStringLiteral("squeezed.bmp"));
    {
        // A compression that no BMP reader knows.
        QFile file(squeezed);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(30));
        ASSERT_EQ(file.write("\x09\0\0\0", 4), 4);
    }
    const QString text = m_dir + QStringLiteral("/notes.bmp");
    WriteFile(text, "These are my notes, not an image.\n");
    const tCase cases[] = {
        {"zero pixel size across", bmp(QStringLiteral("flat.bmp")),
         "0\n0\n0\n-0.001\n7.0005\n50.9995\n", 6772, "1"},
        {"zero pixel size down", bmp(QStringLiteral("thin.bmp")),
         "0.001\n0\n0\n0\n7.0005\n50.9995\n", 6772, "4"},
        {"a word for a number", bmp(QStringLiteral("word.bmp")),
         "0.001\n0\n0\nsouth\n7.0005\n50.9995\n", 6770, "4"},
        {"turned", bmp(QStringLiteral("turned.bmp")), "0.001\n0.0005\n0\n-0.001\n7\n51\n", 6771,
         "2"},
        {"five lines", bmp(QStringLiteral("short.bmp")), "0.001\n0\n0\n-0.001\n7.0005\n", 6769,
         "6"},
        {"least subnormal pixel sizes", bmp(QStringLiteral("tiny.bmp")),
         "4.9e-324\n0\n0\n-4.9e-324\n7.0005\n50.9995\n", 6774, "1"},
        {"a first line of 10 MB of digits", bmp(QStringLiteral("long.bmp")),
         QByteArray(qsizetype{10} * 1024 * 1024, '7') + "\n0\n0\n-0.001\n7.0005\n50.9995\n", 6770,
         "1"},
        {"unknown compression", squeezed, good, 6762, ""},
        {"no image at all", text, good, 6768, ""},
    };
    CLayerStyleTable table;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(QFileInfo(c.image).path() + u'/' + QFileInfo(c.image).completeBaseName()
                      + QStringLiteral(".bpw"),
                  c.world);
        auto list = std::make_unique<CBackgroundEntryList>(CBackgroundList::ProgramListName());
        auto entry = Entry(c.image, 10);
        QString error;
        ASSERT_TRUE(entry->Prepare(Wgs84(), m_fbk, 0, error)) << error.toStdString();
        list->Append(std::move(entry));
        plat::MessageBoxRecorder boxes({plat::IDYES});
        EXPECT_TRUE(CBackgroundLoader(table, Wgs84(), Symbols()).LoadAll(*list));
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        const QString shown = boxes.Boxes()[0].text;
        QString reason = LoadResString(c.textId);
        if (*c.line != '\0') {
            reason.replace(QStringLiteral("%1"), QLatin1String(c.line));
        }
        EXPECT_TRUE(shown.contains(reason)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(LoadResString(5791))) << shown.toStdString();
        EXPECT_EQ(static_cast<CBackgroundEntry&>(list->At(0)).GetDisplayList(), nullptr);
    }
}

// Every status an image reader refuses with has a reason of its own; a
// Cancel has none.
TEST(BackgroundLoaderText, ImageRefusalsByStatus)
{
    const std::int32_t statuses[] = {
        kImageStatusReadFailed,   kImageStatusShortPalette,    kImageStatusCompression,
        kImageStatusLayout,       kImageStatusHeaderForm,      kImageStatusOutside,
        kImageStatusNoMemory,     kImageStatusNoDecoder,       kImageStatusNoWorldFile,
        kImageStatusBadWorldFile, kImageStatusJpegBase | 0x2A, kImageStatusTooManyScans,
    };
    std::set<int> ids;
    for (const std::int32_t status : statuses) {
        const int id = ImageRefusalTextId(status);
        EXPECT_NE(id, 0) << status;
        EXPECT_NE(id, 5791) << status;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), std::size(statuses));
    EXPECT_EQ(ImageRefusalTextId(kImageStatusCancelled), 0);
    EXPECT_EQ(ImageRefusalText(kImageStatusCancelled), QString());
}

// Cancel pressed while an image is read whole: no question, the load
// stops, and no entry of the list keeps a drawing.
TEST_F(BackgroundLoading, CancelWhileAnImageIsReadStopsTheLoad)
{
    const QString tif = Copy(QStringLiteral("backgrounds/georef/ll.tif"), QStringLiteral("ll.tif"));
    Copy(QStringLiteral("backgrounds/georef/ll.tfw"), QStringLiteral("ll.tfw"));
    const QString polys = Shapefile(QStringLiteral("polys"));
    velmor::test::tFakeProgressHost host;
    plat::ServiceScope<CtProgressHost> hostScope(host);
    host.m_cancelAfter = 0;  // at the first look while the image is read
    CBackgroundEntryList list(CBackgroundList::ProgramListName());
    QString error;
    std::unique_ptr<CBackgroundEntry> entries[] = {Entry(tif, background_kind::kTiffOther),
                                                   Entry(polys, 6)};
    for (auto& entry : entries) {
        ASSERT_TRUE(entry->Prepare(Wgs84(), m_fbk, 0, error));
        list.Append(std::move(entry));
    }
    CLayerStyleTable table;
    plat::MessageBoxRecorder boxes;
    EXPECT_FALSE(CBackgroundLoader(table, Wgs84(), Symbols()).LoadAll(list));
    EXPECT_TRUE(boxes.Boxes().empty());
    for (std::size_t i = 0; i < list.GetCount(); ++i) {
        EXPECT_EQ(static_cast<CBackgroundEntry&>(list.At(i)).GetDisplayList(), nullptr);
    }
}

/// Ticks every 10 ms on the interface thread while it lives, as a widget's
/// own timer does (a progress dialog holds the program's QTimer objects, not
/// these), and keeps the longest stretch of the thread's own processor time
/// between two ticks, the longest gap in wall time (for the log: on a loaded
/// machine it measures the machine), and the largest resident size seen at a
/// tick.
class tInterfaceTicker : public QObject
{
public:
    tInterfaceTicker()
        : m_baseline(Resident())
        , m_last(std::chrono::steady_clock::now())
        , m_lastCpu(velmor::test::ThreadCpuTime())
    {
        startTimer(std::chrono::milliseconds(10));
    }
    /// The longest stretch of work between two ticks, up to now as well.
    [[nodiscard]] std::chrono::milliseconds LongestWork() const
    {
        return std::max(m_longestCpu, std::chrono::duration_cast<std::chrono::milliseconds>(
                                          velmor::test::ThreadCpuTime() - m_lastCpu));
    }
    /// The longest gap in wall time, up to now as well.
    [[nodiscard]] std::chrono::milliseconds LongestGap() const
    {
        return std::max(m_longest, std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - m_last));
    }
    [[nodiscard]] std::int64_t Growth() const
    {
        return std::max(m_largest, Resident()) - m_baseline;
    }

    /// The resident size of the process in bytes.
    static std::int64_t Resident()
    {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly)) {
            return 0;
        }
        const QList<QByteArray> fields = statm.readAll().split(' ');
        return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
    }

protected:
    void timerEvent(QTimerEvent* /*event*/) override
    {
        const auto now = std::chrono::steady_clock::now();
        m_longest = std::max(m_longest,
                             std::chrono::duration_cast<std::chrono::milliseconds>(now - m_last));
        m_last = now;
        const auto cpu = velmor::test::ThreadCpuTime();
        m_longestCpu = std::max(
            m_longestCpu, std::chrono::duration_cast<std::chrono::milliseconds>(cpu - m_lastCpu));
        m_lastCpu = cpu;
        m_largest = std::max(m_largest, Resident());
    }

private:
    std::int64_t m_baseline;
    std::int64_t m_largest = m_baseline;
    std::chrono::steady_clock::time_point m_last;
    std::chrono::nanoseconds m_lastCpu;
    std::chrono::milliseconds m_longest{0};
    std::chrono::milliseconds m_longestCpu{0};
};

// Hostile JPEGs made here load under the program's progress dialog without
// holding the interface up (between two ticks of its timer the interface
// thread works a quarter of a second at most, some 5 ms on a quiet machine
// under the sanitizers, where a decode that held it worked for minutes:
// processor time, not wall time, which a loaded machine stretches) and
// with the process growing by less than 300 MB, at the memory share the
// settings give: a header that claims 20000 × 20000 pixels (1.2 GB decoded)
// for a file of a few hundred bytes loads (the drawing decodes what each
// view shows), and a progressive image of 5,000 scans is refused with a
// question. (Under the address sanitizer an allocation's shadow, an eighth
// of its size, is resident even where the allocation itself is not.)
TEST_F(BackgroundLoading, HostileJpegsKeepTheInterfaceLiveAndTheMemoryBounded)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool loads;
    } cases[] = {
        {"lying header",
         velmor::test::WithClaimedSize(velmor::test::EncodeJpeg(16, 16, false), 20000, 20000),
         true},
        {"5000 scans",
         velmor::test::WithRepeatedLastScan(velmor::test::EncodeJpeg(1024, 1024, true, true), 5000),
         false},
    };
    CtWidgetProgressHost host;
    plat::ServiceScope<CtProgressHost> hostScope(host);
    {
        // The dialog's first showing loads its style and fonts: not the
        // loads' doing.
        CProgress warm(nullptr, 1.0);
        warm.SetPosition(1.0);
    }
    CLayerStyleTable table;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const QString jpg = m_dir + QStringLiteral("/hostile.jpg");
        WriteFile(jpg, c.bytes);
        // A thousandth of a degree a pixel.
        WriteFile(m_dir + QStringLiteral("/hostile.jgw"), "0.001\n0\n0\n-0.001\n7\n50\n");
        auto list = std::make_unique<CBackgroundEntryList>(CBackgroundList::ProgramListName());
        auto entry = Entry(jpg, 14);
        QString error;
        ASSERT_TRUE(entry->Prepare(Wgs84(), m_fbk, 0, error));
        list->Append(std::move(entry));
        plat::MessageBoxRecorder boxes({plat::IDYES});
        bool loaded = false;
        {
            const tInterfaceTicker ticker;
            loaded = CBackgroundLoader(table, Wgs84(), Symbols()).LoadAll(*list);
            std::cout << c.name << ": longest work between ticks " << ticker.LongestWork().count()
                      << " ms, longest gap " << ticker.LongestGap().count() << " ms\n";
            EXPECT_LE(ticker.LongestWork().count(), 250);
            EXPECT_LT(ticker.Growth(), std::int64_t{300} * 1024 * 1024);
        }
        EXPECT_TRUE(loaded);
        auto& loadedEntry = static_cast<CBackgroundEntry&>(list->At(0));
        EXPECT_EQ(loadedEntry.GetDisplayList() != nullptr, c.loads);
        // Each asks: the lying header says that its file ends first.
        ASSERT_EQ(boxes.Boxes().size(), 1U);
        EXPECT_EQ(boxes.Boxes()[0].text.contains(ImageCutShortText()), c.loads);
        if (c.loads && RasterItem(loadedEntry) != nullptr) {
            // Not held whole: nothing of the claimed size stays in memory.
            EXPECT_EQ(RasterItem(loadedEntry)->GetFile()->GetDisplayBitmap(), nullptr);
        }
    }
}

// A JPEG whose file was cut short says so when it loads: Yes shows what it
// holds, No ends the load and keeps nothing.
TEST_F(BackgroundLoading, AJpegCutShortSaysSo)
{
    const QByteArray whole = velmor::test::EncodeJpeg(256, 256, false);
    const QString jpg = m_dir + QStringLiteral("/cut.jpg");
    WriteFile(jpg, whole.left(whole.size() / 2));
    WriteFile(m_dir + QStringLiteral("/cut.jgw"), "0.001\n0\n0\n-0.001\n7\n50\n");
    CLayerStyleTable table;
    for (const int answer : {plat::IDYES, plat::IDNO}) {
        SCOPED_TRACE(answer);
        CBackgroundEntryList list(CBackgroundList::ProgramListName());
        auto entry = Entry(jpg, 14);
        QString error;
        ASSERT_TRUE(entry->Prepare(Wgs84(), m_fbk, 0, error));
        list.Append(std::move(entry));
        plat::MessageBoxRecorder boxes({answer});
        EXPECT_EQ(CBackgroundLoader(table, Wgs84(), Symbols()).LoadAll(list),
                  answer == plat::IDYES);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_TRUE(boxes.Boxes()[0].text.contains(jpg));
        EXPECT_TRUE(boxes.Boxes()[0].text.contains(ImageCutShortText()))
            << boxes.Boxes()[0].text.toStdString();
        EXPECT_EQ(static_cast<CBackgroundEntry&>(list.At(0)).GetDisplayList() != nullptr,
                  answer == plat::IDYES);
    }
}

// The quit signal during a JPEG's load presses the progress dialog's
// Cancel, as the program's main does: the decoding stops, nothing is kept,
// and the request to quit, held while the load ran, arrives after it. (The
// signal is taken at the load's first round of events, while its image is
// decoded.)
TEST_F(BackgroundLoading, TheQuitSignalCancelsAJpegsLoad)
{
    const QString jpg = m_dir + QStringLiteral("/large.jpg");
    WriteFile(jpg, velmor::test::EncodeJpeg(2048, 2048, false, true));
    WriteFile(m_dir + QStringLiteral("/large.jgw"), "0.0001\n0\n0\n-0.0001\n7\n50\n");
    CtWidgetProgressHost host;
    plat::ServiceScope<CtProgressHost> hostScope(host);
    constexpr unsigned kQuit = 0x0011;
    std::vector<std::string> log;
    plat::MessageTarget frame([&log](unsigned message, quintptr, qintptr) {
        log.emplace_back(message == kQuit ? "quit" : "?");
        return qintptr{0};
    });
    const plat::QuitSignal quit(&frame, kQuit, [] { plat::ui::WorkScope::CancelAll(); });
    ASSERT_TRUE(quit.IsActive());

    CLayerStyleTable table;
    CBackgroundEntryList list(CBackgroundList::ProgramListName());
    auto entry = Entry(jpg, 14);
    QString error;
    ASSERT_TRUE(entry->Prepare(Wgs84(), m_fbk, 0, error));
    list.Append(std::move(entry));
    plat::MessageBoxRecorder boxes;
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_FALSE(CBackgroundLoader(table, Wgs84(), Symbols()).LoadAll(list));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(static_cast<CBackgroundEntry&>(list.At(0)).GetDisplayList(), nullptr);
    ASSERT_TRUE(plat::WaitProcessingEvents([&log] { return !log.empty(); },
                                           std::chrono::milliseconds(velmor::test::kWindowWait)));
    EXPECT_EQ(log, std::vector<std::string>{"quit"});
}

// A progressive JPEG of more scans than the decoder reads is refused at its
// load with a question that says so, whether its scans are whole or each
// ends before its data does.
TEST_F(BackgroundLoading, JpegsOfTooManyScansSayTheirCause)
{
    const QByteArray progressive = velmor::test::EncodeJpeg(64, 64, true);
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"whole scans", velmor::test::WithRepeatedLastScan(progressive, 1000)},
        {"scans cut short", velmor::test::WithRepeatedLastScan(progressive, 1000, true)},
    };
    CLayerStyleTable table;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const QString jpg = m_dir + QStringLiteral("/scans.jpg");
        WriteFile(jpg, c.bytes);
        WriteFile(m_dir + QStringLiteral("/scans.jgw"), "0.001\n0\n0\n-0.001\n7\n50\n");
        CBackgroundEntryList list(CBackgroundList::ProgramListName());
        auto entry = Entry(jpg, 14);
        QString error;
        ASSERT_TRUE(entry->Prepare(Wgs84(), m_fbk, 0, error));
        list.Append(std::move(entry));
        plat::MessageBoxRecorder boxes({plat::IDYES});
        EXPECT_TRUE(CBackgroundLoader(table, Wgs84(), Symbols()).LoadAll(list));
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_TRUE(boxes.Boxes()[0].text.contains(ImageRefusalText(kImageStatusTooManyScans)))
            << boxes.Boxes()[0].text.toStdString();
        EXPECT_TRUE(boxes.Boxes()[0].text.contains(QStringLiteral("500")));
        EXPECT_EQ(static_cast<CBackgroundEntry&>(list.At(0)).GetDisplayList(), nullptr);
    }
}

// The texts of a drawing take the print font of the program settings when
// one is set, else Arial.
TEST_F(BackgroundLoading, DrawingTextsTakeThePrintFontOfTheSettings)
{
    const QString dxf = m_dir + QStringLiteral("/text.dxf");
    WriteFile(dxf, "0\nSECTION\n2\nENTITIES\n"
                   "0\nTEXT\n8\n0\n10\n7.1\n20\n50.9\n40\n0.01\n1\nHello\n"
                   "0\nENDSEC\n0\nEOF\n");
    // Settings without a project: their complaint is no matter here.
    plat::MessageBoxRecorder settingsBoxes;
    plat::RegistryStore store(m_dir + QStringLiteral("/registry.txt"));
    CtRegistry registry(QStringLiteral("Wendelmoor"), QString(), store);
    tCommonSettings hub(registry);
    static_cast<void>(hub.LoadAll());
    plat::LogFont serif;
    serif.height = -20;
    serif.weight = 700;
    const char face[] = "DejaVu Serif";
    std::copy(std::begin(face), std::end(face), serif.faceName.begin());

    CLayerStyleTable table;
    const auto faceOfText = [&] {
        auto list = std::make_unique<CBackgroundEntryList>(CBackgroundList::ProgramListName());
        auto entry = Entry(dxf, 4);
        QString error;
        EXPECT_TRUE(entry->Prepare(Wgs84(), m_fbk, 0, error));
        list->Append(std::move(entry));
        plat::MessageBoxRecorder unexpected;
        EXPECT_TRUE(CBackgroundLoader(table, Wgs84(), Symbols()).LoadAll(*list));
        for (const auto& box : unexpected.Boxes()) {
            ADD_FAILURE() << box.text.toStdString();
        }
        auto& loaded = static_cast<CBackgroundEntry&>(list->At(0));
        std::vector<tItem*> items;
        if (loaded.GetDisplayList() != nullptr) {
            loaded.GetDisplayList()->CollectItems(items, nullptr, nullptr);
        }
        for (tItem* item : items) {
            if (auto* style = dynamic_cast<tTextStyle*>(item->GetTextStyle())) {
                const plat::LogFont font = style->GetFont().GetLogFont();
                return std::pair(QString::fromLatin1(font.faceName.data()), font.height);
            }
        }
        return std::pair(QStringLiteral("no text"), 0);
    };
    const struct
    {
        bool withSettings;
        bool printFont;
        QString face;
        int height;
    } cases[] = {
        {false, false, QStringLiteral("Arial"), 0},
        {true, false, QStringLiteral("Arial"), 0},
        {true, true, QStringLiteral("DejaVu Serif"), -20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face.toStdString() + (c.withSettings ? " with settings" : " without"));
        hub.GetProgramSettings().SetPrintFont(c.printFont ? serif : plat::LogFont{});
        std::optional<plat::ServiceScope<tCommonSettings>> scope;
        if (c.withSettings) {
            scope.emplace(hub);
        }
        if (IsJapaneseLocale() && !c.printFont) {
            continue;  // the system font there
        }
        EXPECT_EQ(faceOfText(), std::pair(c.face, c.height));
    }
}

}  // namespace
