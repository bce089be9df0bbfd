// Feeds bytes to the fast backdrop reader as a whole file: read into a
// backdrop list, drawn (texts included) into a 64 × 64 bitmap port over the file's extent and
// a window taken from the header, written back by the writer and that file
// read again. No input may crash or reach an integer conversion out of
// range; the file written back must read back whole, with every primitive.
#include "graphics/fastbackdrop/BackdropDisplayList.h"
#include "graphics/fastbackdrop/FastBackdropReader.h"
#include "graphics/fastbackdrop/FastBackdropWriter.h"
#include "graphics/paint/Bitmap.h"
#include "graphics/paint/BitmapPort.h"
#include "graphics/paint/PortView.h"

#include <QBuffer>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

/// A 64 × 64 bitmap port seen in pixel units with y upward.
struct Target
{
    Target()
    {
        if (!bitmap.CreateCompatible(64, 64, dc)) {
            std::abort();
        }
        dc.SelectBitmap(bitmap.GetHandle());
        auto* bitmapPort = new tBitmapPort;
        bitmapPort->SetDCs(&dc, nullptr);
        port = tRefHandle<tPort>(bitmapPort);
        view = std::make_unique<tPortView>(port);
    }

    plat::DeviceContext dc;
    tBitmap bitmap;
    tRefHandle<tPort> port;
    std::unique_ptr<tPortView> view;
};

/// Maps the extent onto the port when it is a usable rectangle.
void ViewExtent(Target& target, const tExtents& extent)
{
    const double width = extent.x2 - extent.x1;
    const double height = extent.y2 - extent.y1;
    if (!(width > 1e-9 && height > 1e-9 && width < 1e12 && height < 1e12)) {
        return;
    }
    tMatrix device;
    device.Translate(-extent.x1, -extent.y1, 0.0);
    device.Scale(64.0 / width, -64.0 / height, 1.0);
    device.Translate(0.0, 64.0, 0.0);
    target.view->GetViewport()->SetDevice(device);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Texts are drawn too: fonts need a GUI application, on the offscreen
    // platform, for the life of the process.
    static int s_argc = 1;
    static char s_name[] = "fuzz_fast_backdrop_file";
    static char* s_argv[] = {s_name, nullptr};
    static const bool s_platform = qputenv("QT_QPA_PLATFORM", "offscreen");
    static const QGuiApplication s_application(s_argc, s_argv);
    (void)s_platform;
    static Target target;
    QBuffer in;
    in.setData(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    in.open(QIODevice::ReadOnly);
    tBackdropDisplayList list;
    tFastBackdropReader reader(in, list);
    if (reader.ReadHeader() == kFbkStatusBadSignature) {
        return 0;
    }
    (void)reader.ReadRecords();
    tExtents window = reader.GetExtent();
    window.Normalize(0);
    ViewExtent(target, window);
    list.DrawPortNow(target.view.get(), window);

    QBuffer out;
    out.open(QIODevice::ReadWrite);
    {
        tFastBackdropWriter writer(out, list, nullptr, false, true);
        const std::uint32_t written = writer.Write();
        if (written != kFbkStatusOk && written != kFbkStatusNothingSelected) {
            std::abort();
        }
    }
    out.seek(0);
    tBackdropDisplayList again;
    tFastBackdropReader second(out, again);
    const std::uint32_t header = second.ReadHeader();
    const std::uint32_t records = second.ReadRecords();
    if ((header != kFbkStatusOk && header != kFbkStatusNewerVersion) || records != kFbkStatusOk
        || again.GetObjectCount() != list.GetObjectCount()) {
        std::abort();
    }
    return 0;
}
