/*
 * Ties layer style entries to the layers that are drawn, for fast backdrops, drawings, data files,
 * images and shapefiles. Each test fills a CLayerStyleTable, lets the kind's own function add
 * items to a tLayerItemMap over that table, and then looks at the layers and primitives
 * themselves. Entries are shared by key, so backgrounds with the same layer follow one entry.
 * Later edits are made in a copy of the table and reach the layers through the map's Apply.
 */
#include "backgrounds/LayerItems.h"
#include "backgrounds/LayerStyles.h"
#include "backgrounds/images/ShapefileBackgroundImporter.h"
#include "backgrounds/kinds/BackdropKind.h"
#include "backgrounds/kinds/DataFileKind.h"
#include "backgrounds/kinds/DxfKind.h"
#include "backgrounds/kinds/ImageKind.h"
#include "backgrounds/kinds/ShapefileKind.h"
#include "comui/ModuleState.h"
#include "comui/ResourceModules.h"
#include "comui/app/LibraryServices.h"
#include "core/messages/ResString.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/fastbackdrop/BackdropDisplayList.h"
#include "graphics/paint/Bitmap.h"
#include "graphics/paint/FillStyle.h"
#include "platform/gdi/DeviceContext.h"
#include "readers/ShpBuilder.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The layer kind sits in the low five bits and the source kind above them: Word(2, 2) is 2 + 64 =
// 66, and Word(1, 6) is 1 + 192 = 193. Only for source kinds that are not negative: -1 would set
// all the upper bits, which the word of a tLayerKey does not.
constexpr std::uint32_t Word(int layerKind, int sourceKind)
{
    return static_cast<std::uint32_t>(layerKind) | (static_cast<std::uint32_t>(sourceKind) << 5);
}

tExtents Box(double x1, double y1, double x2, double y2)
{
    tExtents e;
    e.Set(x1, y1, x2, y2);
    return e;
}

/// A backdrop list with a layer of each kind, one primitive on each of the
/// first three: a symbol on "Wells", a segment on "Roads", an area on
/// "Lakes"; "roads.SHP" is a cached shapefile's line layer.
struct Backdrop
{
    // The values are positions in the layer table filled below. Primitives name their layer by
    // them and IsLayerVisible is asked with them, so the order here and the order of the table
    // must stay the same.
    enum Layer : std::uint8_t
    {
        kWells,
        kRoads,
        kLakes,
        kText,
        kCachedRoads,
        kOrtho,
    };

    Backdrop()
    {
        list.CreatePrimitiveList(Box(0, 0, 10, 10), 3, 1);
        auto symbol = std::make_unique<tFBKSymbol>(kWells, 2, QPointF(1, 1), Box(1, 1, 1, 1));
        list.AddPrimitive(std::move(symbol));
        auto segment =
            std::make_unique<tFBKSegment>(kRoads, tFbkPen{0, 1, 0}, QPointF(2, 2), QPointF(3, 3));
        // Taken before the move, since the unique_ptr is empty afterwards. The tests read the pen
        // through this pointer while the list holds the segment.
        segmentPtr = segment.get();
        list.AddPrimitive(std::move(segment));
        auto area = std::make_unique<tFBKArea>(kLakes, tFbkPen{0, 1, 0}, tFbkFillBytes{},
                                               tFbkMarkerBytes{}, Box(4, 4, 5, 5),
                                               std::vector<QPointF>{{4, 4}, {5, 4}, {5, 5}});
        areaPtr = area.get();
        list.AddPrimitive(std::move(area));
        std::vector<tFbkLayerEntry> layers;
        for (const auto& [name, word] :
             std::vector<std::pair<QByteArray, std::uint32_t>>{{"Wells", Word(0, 2)},
                                                               {"Roads", Word(1, 2)},
                                                               {"Lakes", Word(2, 2)},
                                                               {"Text", Word(3, 2)},
                                                               {"C:\\cache\\roads.SHP", Word(1, 6)},
                                                               {"Ortho", Word(4, 11)}}) {
            tFbkLayerEntry entry;
            entry.SetName(name);
            // The kind word travels in the entry's user value; together with the name it is all
            // that AddLayerItems can learn of a layer from this table.
            entry.userValue = word;
            layers.push_back(entry);
        }
        list.SetLayerTable(std::move(layers));
        EXPECT_TRUE(symbolBitmap.CreateCompatible(16, 16, dc));
        // The function keeps the address of this object and hands out that of its bitmap, so a
        // Backdrop has to stay where it was built and must not be copied or moved.
        symbols.symbolOf = [this](int number) {
            asked.push_back(number);
            return &symbolBitmap;
        };
    }

    tBackdropDisplayList list;
    tFBKSegment* segmentPtr = nullptr;
    tFBKArea* areaPtr = nullptr;
    plat::DeviceContext dc;
    tBitmap symbolBitmap;
    tLayerSymbols symbols;
    std::vector<int> asked;
};

// Inserts a new entry and returns it for further settings. The reference outlives the move because
// only the ownership passes to the table, not the object. A kind that does not make a T ends the
// test with std::bad_cast.
template <class T>
T& Entry(CLayerStyleTable& table, int kind, int source, const char* name)
{
    auto entry = MakeLayerStyle(tLayerKey(kind, source, QString::fromUtf8(name), false), true);
    T& typed = dynamic_cast<T&>(*entry);
    EXPECT_TRUE(table.Insert(std::move(entry)));
    return typed;
}

TEST(BackdropLayerItems, EntriesGoIntoTheLayersAndTheirPrimitives)
{
    Backdrop b;
    CLayerStyleTable table;
    // A new table shows all layers whatever their entries say; without this mode the hidden "Text"
    // below would be shown.
    table.SetMode(CLayerStyleTable::kEachLayer);
    Entry<tPointLayerStyle>(table, 0, 2, "Wells").symbolNumber = 5;
    auto& roads = Entry<tLineLayerStyle>(table, 1, 2, "Roads");
    roads.colour = tColor::FromPalette(12);
    roads.width = 3;
    auto& lakes = Entry<tAreaLayerStyle>(table, 2, 2, "Lakes");
    lakes.colour = tColor::FromPalette(9);
    lakes.fillMode = tAreaLayerStyle::kSolidFill;
    Entry<tLayerStyle>(table, 3, 2, "Text").visible = false;

    tLayerItemMap map(table);
    backdrop_kind::AddLayerItems(map, b.list, b.symbols);
    // Six layers less "Ortho" make five items.
    EXPECT_EQ(map.GetCount(), 5u);  // no item for the image
    EXPECT_EQ(map.Find(tLayerKey(Word(4, 11), "Ortho")), nullptr);

    // The symbol of the point layer, its hot spot at (8, 8).
    EXPECT_EQ(b.asked, std::vector<int>{5});
    // The backdrop's symbol was built with number 2, and entry 2 of this table is the one that
    // takes the bitmap's size. Its hot spot is half of 16, so 8 each way.
    const std::vector<tFbkSymbolEntry> symbols = b.list.GetSymbolEntries();
    ASSERT_EQ(symbols.size(), 3u);
    EXPECT_EQ(symbols[2].hotSpotX, 8);
    EXPECT_EQ(symbols[2].hotSpotY, 8);
    EXPECT_EQ(symbols[2].width, 16);
    // The line's palette index and width; the area's colour, width and fill.
    EXPECT_EQ(b.segmentPtr->GetPen(), (tFbkPen{12, 3, 0}));
    // The pen holds an index and not a colour: the entry's FromPalette(9) has to come back as 9,
    // in the outline and in the fill alike.
    EXPECT_EQ(b.areaPtr->GetPen().colour, 9);
    EXPECT_EQ(b.areaPtr->GetFill().colour, 9);
    // A solid fill is written as kind 254; the loop below covers the codes of the other modes.
    EXPECT_EQ(b.areaPtr->GetFill().kind, 254);
    EXPECT_EQ(b.list.IsLayerVisible(Backdrop::kText), 0);  // mode 0: the entry says hidden
    EXPECT_EQ(b.list.IsLayerVisible(Backdrop::kRoads), 1);

    // Hatched (5), then no fill (255) through edited copies.
    for (const auto& [mode, code] :
         {std::pair{tAreaLayerStyle::kHatchFill, 5}, std::pair{tAreaLayerStyle::kNoFill, 255},
          std::pair{std::uint8_t{7}, 255}}) {
        // The edits go into a copy, as a settings window would hold them, and reach the area only
        // through Apply. Mode 7 is no known mode and ends with the code of no fill, 255.
        const std::unique_ptr<CLayerStyleTable> edited = table.Copy();
        auto& area = dynamic_cast<tAreaLayerStyle&>(*edited->Find(tLayerKey(Word(2, 2), "Lakes")));
        area.fillMode = mode;
        area.changed = true;
        EXPECT_TRUE(map.Apply(*edited));
        EXPECT_EQ(b.areaPtr->GetFill().kind, code);
    }
}

TEST(BackdropLayerItems, ModeOneShowsAllAndModeZeroRestoresEachEntry)
{
    Backdrop b;
    CLayerStyleTable table;  // mode 1, all shown
    Entry<tLayerStyle>(table, 3, 2, "Text").visible = false;
    Entry<tLineLayerStyle>(table, 1, 2, "Roads").visible = false;
    tLayerItemMap map(table);
    backdrop_kind::AddLayerItems(map, b.list, b.symbols);
    // Both entries say hidden, but in this mode their flags are not asked.
    EXPECT_EQ(b.list.IsLayerVisible(Backdrop::kText), 1);
    EXPECT_EQ(b.list.IsLayerVisible(Backdrop::kRoads), 1);

    // Only the mode differs in this copy: no entry is marked as changed, and Apply must still pass
    // the new visibility on to the layers.
    const std::unique_ptr<CLayerStyleTable> edited = table.Copy();
    edited->SetMode(CLayerStyleTable::kEachLayer);
    EXPECT_TRUE(map.Apply(*edited));  // a change of mode counts for every item
    EXPECT_EQ(b.list.IsLayerVisible(Backdrop::kText), 0);
    EXPECT_EQ(b.list.IsLayerVisible(Backdrop::kRoads), 0);
    EXPECT_EQ(b.list.IsLayerVisible(Backdrop::kLakes), 1);
    EXPECT_FALSE(map.Apply(*edited));  // nothing changed since

    edited->SetMode(CLayerStyleTable::kAllHidden);
    EXPECT_TRUE(map.Apply(*edited));
    // "Lakes" was shown by its own entry a moment ago, so it is the mode alone that hides it now.
    EXPECT_EQ(b.list.IsLayerVisible(Backdrop::kLakes), 0);
}

TEST(BackdropLayerItems, ACachedShapefileSharesTheShapefilesEntry)
{
    Backdrop b;
    CLayerStyleTable table;
    tLayerItemMap map(table);
    backdrop_kind::AddLayerItems(map, b.list, b.symbols);
    // The shapefile's own key: a line layer of source 6 named by its base name.
    const tLayerKey shapefile(1, 6, QStringLiteral("roads"), false);
    // The backdrop names this layer by the full path "C:\cache\roads.SHP". It is found under
    // "roads" only because folder and extension, in capitals here, are dropped for source kind 6.
    tLayerItem* cached = map.Find(shapefile);
    ASSERT_NE(cached, nullptr);
    // The addresses are compared, not the values: the item refers to the table's own entry, so one
    // edit serves the shapefile and its cache.
    EXPECT_EQ(&cached->GetStyle(), table.GetEntry(shapefile, true));

    CLayerStyleTable clones;
    map.CloneStylesInto(clones);
    EXPECT_EQ(clones.GetCount(), 5u);
    // A clone is an object of its own, so changing it leaves the entry in use alone.
    EXPECT_NE(clones.Find(shapefile), &cached->GetStyle());
    map.CloneStylesInto(clones);  // keys already there: nothing added
    EXPECT_EQ(clones.GetCount(), 5u);
}

}  // namespace

namespace {

/// The program's string table, for the names of unknown feature types.
class DisplayListLayerItems : public ::testing::Test
{
protected:
    // The resource folder is set for each test and removed again in TearDown, so that it does not
    // reach other tests of the same process. An earlier value is not put back.
    void SetUp() override
    {
        qputenv("VELMOR_RESOURCE_DIR", qgetenv("VELMOR_SOURCE_DIR") + "/src/resources/data");
        ASSERT_TRUE(m_modules.Load(CtResourceModules::kProgram, QStringLiteral("WDVelRes.dll"),
                                   &CtModuleState::Application()));
    }
    void TearDown() override { qunsetenv("VELMOR_RESOURCE_DIR"); }

    // Built before SetUp runs and destroyed after TearDown in reverse order, so the services exist
    // for as long as the modules do.
    CtLibraryServices m_services;
    CtResourceModules m_modules;
};

TEST_F(DisplayListLayerItems, TwoDrawingsShareALayersEntryAndHideTogether)
{
    CLayerStyleTable table;
    tDisplayList first;
    tDisplayList second;
    auto* walls1 = new tLayer(QStringLiteral("Walls"));
    auto* walls2 = new tLayer(QStringLiteral("Walls"));
    first.AddLayer(walls1);
    second.AddLayer(walls2);
    tLayerItemMap map1(table);
    tLayerItemMap map2(table);
    dxf_kind::AddLayerItems(map1, first);
    dxf_kind::AddLayerItems(map2, second);
    // Both layers give the same kind word and name, hence one key and one entry, though each list
    // has its own layer and each map its own item.
    EXPECT_EQ(table.GetCount(), 1u);
    // The layer carries its kind word as user value: 3 + 64 = 67.
    EXPECT_EQ(walls1->GetUserValue(), static_cast<std::int32_t>(Word(3, 2)));

    const std::unique_ptr<CLayerStyleTable> edited = table.Copy();
    edited->SetMode(CLayerStyleTable::kEachLayer);
    tLayerStyle& entry = *edited->Find(tLayerKey(Word(3, 2), "Walls"));
    entry.visible = false;
    entry.changed = true;
    // The shared table takes the edit once, then each map brings it to its own layer. ApplyFrom
    // passes over entries not marked as changed, so the mark set above is needed.
    table.ApplyFrom(*edited);
    EXPECT_TRUE(map1.Apply(*edited));
    EXPECT_TRUE(map2.Apply(*edited));
    // A hidden layer is one with an empty port mask.
    EXPECT_EQ(walls1->GetPortMask(), 0);
    EXPECT_EQ(walls2->GetPortMask(), 0);
    first.RemoveAllLayers();
    second.RemoveAllLayers();
}

// FeatureLayer returns the layer and hands the item back through its last argument. The type
// number decides what is made: 1 gives a symbol, 3 a line with a fill, 999 a line layer under a
// general name, and 7 a layer without an item.
TEST_F(DisplayListLayerItems, FeatureTypesGetLayersAndStylesByTheirGeometry)
{
    CLayerStyleTable table;
    tDisplayList list;
    tLayerItemMap map(table);
    tDisplayListItem* item = nullptr;

    tLayer* wells = data_file_kind::FeatureLayer(map, list, QStringLiteral("Well"), 1, {}, &item);
    ASSERT_NE(item, nullptr);
    EXPECT_NE(item->GetSymbolStyle(), nullptr);
    // A second request for the same name and type finds the layer already there instead of adding
    // another.
    EXPECT_EQ(data_file_kind::FeatureLayer(map, list, QStringLiteral("Well"), 1, {}, &item), wells);

    static_cast<void>(
        data_file_kind::FeatureLayer(map, list, QStringLiteral("Lake"), 3, {}, &item));
    ASSERT_NE(item, nullptr);
    EXPECT_NE(item->GetLineStyle(), nullptr);
    // A new area entry is outlined, not filled.
    ASSERT_NE(item->GetFillStyle(), nullptr);
    // Type 41 is the fill style that kNoFill makes; it is present but paints nothing.
    EXPECT_EQ(item->GetFillStyle()->GetType(), 41);

    tLayer* unknown =
        data_file_kind::FeatureLayer(map, list, QStringLiteral("Odd"), 999, {}, &item);
    ASSERT_NE(item, nullptr);
    const tLayerKey& key = item->GetStyle().GetKey();
    // The name "Odd" is dropped: key and layer both take the text of string 6877.
    EXPECT_EQ(key.GetName(), LoadResString(6877));
    EXPECT_EQ(unknown->GetName(), LoadResString(6877));
    EXPECT_EQ(key.GetLayerKind(), 1);
    EXPECT_EQ(key.GetFlags(), tLayerKey::kNotInLibrary);

    tLayer* other = data_file_kind::FeatureLayer(map, list, QStringLiteral("Note"), 7, {}, &item);
    // The pointer still held the item of the unknown type, so null here shows that the call clears
    // it and does not just leave it alone.
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(data_file_kind::FeatureLayer(map, list, QStringLiteral("Note"), 7, {}, &item), other);
    // The items are those of "Well", "Lake" and the unknown type; repeated calls and "Note" add
    // none.
    EXPECT_EQ(map.GetCount(), 3u);

    tLayer* image = image_kind::AddLayerItem(map, list, QStringLiteral("/maps/Ortho.tif"), 11);
    EXPECT_EQ(image->GetName(), u"Ortho"_qs);
    // The name is the path without folder and extension. Unlike an image layer inside a backdrop,
    // an image of its own does get an item.
    EXPECT_NE(map.Find(tLayerKey(4, 11, u"Ortho"_qs, false)), nullptr);
    list.RemoveAllLayers();
}

}  // namespace

namespace {

using velmor::test::Doubles;
using velmor::test::Ints;
using velmor::test::PolyContent;
using velmor::test::ShpBuilder;

TEST(ShapefileLayerItems, TheImportedLayerJoinsItsItemAndEntry)
{
    // The entry exists before the file is imported, so the import must find it by its key and
    // honour its flag rather than start a new one.
    CLayerStyleTable table;
    // Lines of "roads" hidden by their entry before the import.
    table.GetEntry(tLayerKey(1, 6, u"roads"_qs, false), true)->visible = false;
    table.SetMode(CLayerStyleTable::kEachLayer);

    struct Case
    {
        const char* file;
        std::int32_t shapeType;
        std::string content;
        // The layer kind expected: 0 for points and 1 for lines. The polygons of "lakes.shp" also
        // come in as a line layer, not as an area.
        int layerKind;
        bool shown;
    };
    const std::string point = Ints({1}) + Doubles({3, 4});
    const Case cases[] = {
        {"wells.shp", 1, point, 0, true},
        {"roads.shp", 3, PolyContent(3, {0}, {0, 0, 5, 5}, {}), 1, false},
        {"lakes.shp", 5, PolyContent(5, {0}, {0, 0, 5, 0, 5, 5, 0, 0}, {}), 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString dir = velmor::test::MakeTempDir();
        const QString path = dir + u'/' + QString::fromLatin1(c.file);
        const std::string bytes = ShpBuilder(c.shapeType).Record(c.content).Bytes();
        velmor::test::WriteFile(path,
                                QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));

        tDisplayList list;
        tLayerItemMap map(table);
        tShapefileBackgroundImporter importer(path, nullptr, nullptr, &list,
                                              QFileInfo(path).completeBaseName(), 1.0, 0, 0, true);
        tPointStyle* pointStyle = nullptr;
        tLineStyleBase* lineStyle = nullptr;
        // The order matters. The item comes first, because it supplies the style the importer
        // draws with; the styles are set before ReadAll; and the layer, which the item is still
        // waiting for, is attached after the reading.
        shapefile_kind::AddLayerItem(map, list, path, importer.GetKind(), {}, &pointStyle,
                                     &lineStyle);
        EXPECT_EQ(pointStyle != nullptr, c.layerKind == 0);
        EXPECT_EQ(lineStyle != nullptr, c.layerKind == 1);
        importer.SetPointStyle(pointStyle);
        importer.SetLineStyle(lineStyle);
        ASSERT_EQ(importer.ReadAll(), 0);
        map.AttachWaitingLayer(importer.GetLayer());

        ASSERT_NE(importer.GetLayer(), nullptr);
        const tLayerKey key(c.layerKind, 6, QFileInfo(path).completeBaseName(), false);
        EXPECT_EQ(importer.GetLayer()->GetUserValue(),
                  static_cast<std::int32_t>(key.GetKindWord()));
        auto* item = dynamic_cast<tDisplayListItem*>(map.Find(key));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetLayer(), importer.GetLayer());
        // Only "roads" is hidden, by the entry made at the top, and layer and item must agree on
        // it.
        EXPECT_EQ(importer.GetLayer()->GetPortMask() != 0, c.shown);
        EXPECT_EQ(item->IsVisible(), c.shown);
        EXPECT_EQ(list.GetItemCount(), 1u);
        list.RemoveAllItems();
        list.RemoveAllLayers();
    }
    // The table is shared by the three files. "roads" used the entry made beforehand, so there are
    // three entries and not four.
    EXPECT_EQ(table.GetCount(), 3u);
}

TEST(ShapefileLayerItems, MeasuredShapesAndAMissingLayerChangeNothing)
{
    CLayerStyleTable table;
    tDisplayList list;
    tLayerItemMap map(table);
    tPointStyle* pointStyle = nullptr;
    tLineStyleBase* lineStyle = nullptr;
    // For these kinds no item is made and both style pointers stay null. Kind 0, used further
    // down, is one that does get an item.
    for (const int kind : {8, 9, 12, -1}) {
        shapefile_kind::AddLayerItem(map, list, u"/x/m.shp"_qs, kind, {}, &pointStyle, &lineStyle);
        EXPECT_EQ(pointStyle, nullptr);
        EXPECT_EQ(lineStyle, nullptr);
    }
    EXPECT_EQ(map.GetCount(), 0u);
    map.AttachWaitingLayer(nullptr);  // no layer, no item: nothing
    shapefile_kind::AddLayerItem(map, list, u"/x/p.shp"_qs, 0, {}, &pointStyle, &lineStyle);
    map.AttachWaitingLayer(nullptr);  // an empty file makes no layer
    // The item made for kind 0 stays in the map although no layer ever came for it.
    EXPECT_EQ(map.GetCount(), 1u);
}

}  // namespace
