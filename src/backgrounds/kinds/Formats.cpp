#include "backgrounds/BackgroundKinds.h"
#include "backgrounds/kinds/BackdropKind.h"
#include "backgrounds/kinds/DataFileKind.h"
#include "backgrounds/kinds/DxfKind.h"
#include "backgrounds/kinds/ImageKind.h"
#include "backgrounds/kinds/InternetKind.h"
#include "backgrounds/kinds/ShapefileKind.h"

#include <array>

/// The formats, each registering its own kinds: a new format is its file
/// here in kinds/ and one line of this list. Called once, when the kinds
/// are first asked for (never from a static object's start-up), and named
/// here so that the linker keeps every format's file of the library.
void background_kind::RegisterFormats(tRegistry& registry)
{
    constexpr std::array kFormats = {
        &data_file_kind::Register,  // RVX data files
        &dxf_kind::Register,        // DXF drawings
        &shapefile_kind::Register,  // shape files
        &backdrop_kind::Register,   // Dudu Dedezare files
        &image_kind::Register,      // images (BMP, TIFF, MrSID, JPEG)
        &internet_kind::Register,   // internet maps
    };
    for (const auto registerFormat : kFormats) {
        registerFormat(registry);
    }
}
