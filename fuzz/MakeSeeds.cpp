// Writes the seeds of the symbol file and feature library targets with the
// program's own writers:
//   VELMOR_RESOURCE_DIR=src/resources/data build/fuzz/fuzz_make_seeds fuzz/corpus
// (build it with: cmake --build build --target fuzz_make_seeds).
#include "comui/ModuleState.h"
#include "comui/ResourceModules.h"
#include "comui/app/LibraryServices.h"
#include "core/settings/CommonServices.h"
#include "mapview/symbology/FeatureLibrary.h"
#include "mapview/symbology/NamedLinearFeature.h"
#include "mapview/symbology/NamedPointFeature.h"
#include "platform/gdi/Dib.h"

#include <QCoreApplication>
#include <QImage>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

bool Write(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    const bool written =
        out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return (out == nullptr || std::fclose(out) == 0) && written;
}

/// A small 4-bit file whose 12 colours are used in stripes.
std::vector<std::uint8_t> SmallSymbols()
{
    QImage image(37, 11, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 12; ++i) {
        table.push_back(qRgb(20 * i, 255 - 20 * i, 10 * i));
    }
    image.setColorTable(table);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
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
    library.GetStyles().PushBack(std::move(road));
    auto pole = std::make_unique<tNamedPointFeature>();
    pole->SetName(QStringLiteral("Pole"));
    pole->SetSymbolNumber(41);
    pole->SetFlagA(true);
    library.GetStyles().PushBack(std::move(pole));
    auto track = std::make_unique<tNamedLinearFeature>();
    track->SetName(QStringLiteral("Track"));
    track->SetVisible(0);
    track->SetJoinPositions(false);
    library.GetStyles().PushBack(std::move(track));
    library.SetShowMode(0);
    return library.Write().value_or(std::vector<std::uint8_t>());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds <corpus folder>\n");
        return 2;
    }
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
    const bool written = Write(corpus + "/symbol_file/small-12-colours.bmp", SmallSymbols())
                         && Write(corpus + "/feature_library/fresh", fresh)
                         && Write(corpus + "/feature_library/named-styles", LibraryWithStyles());
    return written ? 0 : 1;
}
