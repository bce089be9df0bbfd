// Feeds bytes to the placeable-metafile player: load, then play into a
// 64 × 64 image stretched over the picture's frame.
#include "mapview/PrintPort.h"
#include "mapview/layout/PlaceableMetafile.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiBitmap.h"

#include <QGuiApplication>
#include <QTransform>

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Texts are drawn too: fonts need a GUI application, on the offscreen
    // platform, for the life of the process.
    static int s_argc = 1;
    static char s_name[] = "fuzz_placeable_metafile";
    static char* s_argv[] = {s_name, nullptr};
    static const bool s_platform = qputenv("QT_QPA_PLATFORM", "offscreen");
    static const QGuiApplication s_application(s_argc, s_argv);
    (void)s_platform;
    tPlaceableMetafile picture;
    if (!picture.LoadBytes(std::span(data, size))) {
        return 0;
    }
    plat::DeviceContext dc;
    dc.SelectBitmap(plat::CreateCompatibleBitmap(64, 64));
    (void)picture.Play(dc, MetafileMapping(picture.GetFrame(), {0, 0, 64, 64}, false));
    return 0;
}
