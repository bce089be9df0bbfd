// Writes the seeds of the symbol file, feature library and fast backdrop
// file targets with the program's own writers:
//   VELMOR_RESOURCE_DIR=src/resources/data build/fuzz/fuzz_make_seeds fuzz/corpus
// (build it with: cmake --build build --target fuzz_make_seeds).
#include "comui/ModuleState.h"
#include "comui/ResourceModules.h"
#include "comui/app/LibraryServices.h"
#include "core/settings/CommonServices.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/fastbackdrop/FastBackdropWriter.h"
#include "graphics/items/CircleItem.h"
#include "graphics/items/LineStringItems.h"
#include "graphics/items/PointItems.h"
#include "graphics/items/PolylineItem.h"
#include "graphics/items/SegmentItems.h"
#include "graphics/items/TextItems.h"
#include "graphics/paint/FillStyle43.h"
#include "graphics/paint/LineStyle.h"
#include "graphics/paint/MarkerStyle.h"
#include "mapview/symbology/FeatureLibrary.h"
#include "mapview/symbology/NamedLinearFeature.h"
#include "mapview/symbology/NamedPointFeature.h"
#include "platform/gdi/Dib.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Returns true only if the file opened, took every byte and closed without error. An empty vector
// gives an empty file and still counts as written.
bool Write(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // Mode "wb" replaces an existing file but creates no folders, so the target's folder must
    // already be there.
    std::FILE* out = std::fopen(path.c_str(), "wb");
    const bool written =
        out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose comes before the test of written, so an opened file is closed even after a short
    // write. Its result counts because buffered bytes may reach the disk only at closing.
    return (out == nullptr || std::fclose(out) == 0) && written;
}

/// A small 4-bit file whose 12 colours are used in stripes.
std::vector<std::uint8_t> SmallSymbols()
{
    // At 4 bits a pixel, 37 pixels take 18.5 bytes, so a bitmap row ends in half a byte and is
    // padded to 20. QImage has no 4-bit format, hence one index per byte here.
    QImage image(37, 11, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 12; ++i) {
        table.push_back(qRgb(20 * i, 255 - 20 * i, 10 * i));
    }
    // The table must be set before the pixels: setPixel refuses an index that the colour table
    // doesn't hold.
    image.setColorTable(table);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The stripes run diagonally: pixel (36, 10) gets 46 % 12 = 10. The remainder stays
            // below 12, within the table and within 4 bits.
            image.setPixel(x, y, static_cast<uint>((x + y) % 12));
        }
    }
    return plat::EncodeBitmapFile(plat::GdiBitmap{image, 4, true});
}

std::vector<std::uint8_t> LibraryWithStyles()
{
    CFeatureLibrary library;
    auto road = std::make_unique<tNamedLinearFeature>();
    road->SetName(QStringLiteral("Road"));
    road->SetLineWidth(3);
    road->SetColour(tColor(255, 0, 0));
    // The pointer is given away here, so every setter has to run before this call.
    library.GetStyles().PushBack(std::move(road));
    auto pole = std::make_unique<tNamedPointFeature>();
    pole->SetName(QStringLiteral("Pole"));
    pole->SetSymbolNumber(41);
    pole->SetFlagA(true);
    library.GetStyles().PushBack(std::move(pole));
    // A second linear feature differs from the first in its flags, while its width and colour stay
    // as constructed.
    auto track = std::make_unique<tNamedLinearFeature>();
    track->SetName(QStringLiteral("Track"));
    track->SetVisible(0);
    track->SetJoinPositions(false);
    library.GetStyles().PushBack(std::move(track));
    library.SetShowMode(0);
    return library.Write().value_or(std::vector<std::uint8_t>());
}

/// A fast backdrop file of every record kind the items write, on two
/// layers, with owner data.
std::vector<std::uint8_t> FastBackdropKinds()
{
    tDisplayList list;
    auto* roads = new tLayer(QStringLiteral("roads"));
    auto* water = new tLayer(QStringLiteral("water"));
    list.AddLayer(roads);
    list.AddLayer(water);
    tLineStyle line;
    line.SetColor(tColor(0, 255, 0));
    line.SetWidth(2);
    tMarkerStyle marker;
    marker.SetColor(tColor(255, 0, 0));
    tFillStyle43 hatch;
    hatch.SetColor(tColor(0, 0, 255));
    hatch.SetHatch(3);
    tTextStyle text;
    text.SetCoordinateSpace(tTextStyle::kWorldSpace);
    text.SetHeight(2.0);
    // The layer is set before the item joins the list, so the list never receives an item without
    // one.
    const auto add = [&](tItem* item, tLayer* layer) {
        item->SetLayer(layer);
        list.AddItem(item, false);
    };
    add(new tMarkerItem(1, 2, 0, &marker), roads);
    add(new tLineSegmentItem(QPointF(3, 0), QPointF(2, 1), &line), roads);
    // The first two points each lie 1 away from (10, 0), so the three agree on one radius.
    add(new tArcItem(QPointF(11, 0), QPointF(10, 1), QPointF(10, 0), true, &line), water);
    add(new tCircleItem(20, 5, 0, 2, &line), water);
    add(new tPolylineItem(std::make_unique<tPointVector>(
                              tPointVector{{30, 0, 0}, {31, 3, 0}, {33, 1, 0}, {35, 4, 0}}),
                          &line, nullptr),
        roads);
    add(new tAreaItem(std::make_unique<tPoint2Vector>(tPoint2Vector{{40, 0}, {44, 4}, {48, 0}}),
                      &line, &hatch, &marker),
        water);
    add(new tMarkedLineStringItem(
            std::make_unique<tPoint2Vector>(tPoint2Vector{{50, 0}, {51, 1}, {52, 0}}), &line,
            &marker),
        roads);
    // Ł and ź lie outside Latin-1, so this text cannot be stored with one Latin-1 byte per letter.
    add(new tAnchoredTextItem({60, 2, 0}, QStringLiteral("Łódź"), &text), water);
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    {
        // The inner scope destroys the writer before the buffer's bytes are taken.
        tFastBackdropWriter writer(out, list, nullptr, false, true);
        writer.SetOwnerData("owner");
        writer.SetDescription(QStringLiteral("seed"));
        (void)writer.Write();
    }
    // Items go first because they were given pointers to the layers. Both are removed while the
    // styles still exist: locals are destroyed in reverse order, so the styles would otherwise go
    // before the list.
    list.RemoveAllItems();
    list.RemoveAllLayers();
    const QByteArray& bytes = out.data();
    // The bytes are copied out, since the reference points into the buffer, which ends with this
    // function.
    return {bytes.begin(), bytes.end()};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds <corpus folder>\n");
        return 2;
    }
    // Neither services object is named again; they are kept alive until main returns, around all
    // the library and item work below.
    const CtLibraryServices services;
    const tCommonServices commonServices;
    CtResourceModules modules;
    if (!modules.Load(CtResourceModules::kProgram, QStringLiteral("WDVelRes.dll"),
                      &CtModuleState::Application())) {
        std::fprintf(stderr, "fuzz_make_seeds: the string table is missing\n");
        return 1;
    }
    const std::string corpus = argv[1];
    const std::vector<std::uint8_t> fresh =
        CFeatureLibrary().Write().value_or(std::vector<std::uint8_t>());
    // The chain stops at the first failure: later seeds are neither built nor written, and files
    // already written stay. The three subfolders must exist under the corpus folder.
    const bool written = Write(corpus + "/symbol_file/small-12-colours.bmp", SmallSymbols())
                         && Write(corpus + "/feature_library/fresh", fresh)
                         && Write(corpus + "/feature_library/named-styles", LibraryWithStyles())
                         && Write(corpus + "/fast_backdrop_file/every-kind", FastBackdropKinds());
    return written ? 0 : 1;
}
