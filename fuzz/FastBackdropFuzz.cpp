// Feeds bytes to the fast backdrop header and primitives: the first 766
// bytes as a header, then primitives of the ten kinds whose fields are taken
// from the rest of the bytes as they come (coordinates, angles, radii,
// colour, width, fill and marker bytes of any value; texts empty), each drawn into a
// small bitmap port through a window and a view offset taken from the
// bytes, converted and written back. No input may crash, and no value may
// reach an integer conversion out of range (the sanitizers watch).
#include "graphics/fastbackdrop/FastBackdropFile.h"
#include "graphics/fastbackdrop/FastBackdropPrimitives.h"
#include "graphics/paint/Bitmap.h"
#include "graphics/paint/BitmapPort.h"
#include "graphics/paint/PortView.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace {

/// Takes values from the bytes in order; 0 once they are used up.
class tTaker
{
public:
    explicit tTaker(std::span<const std::uint8_t> bytes)
        : m_bytes(bytes)
    {}
    [[nodiscard]] bool Empty() const { return m_at >= m_bytes.size(); }
    template <class T>
    T Take()
    {
        T value{};
        if (m_at + sizeof(T) <= m_bytes.size()) {
            std::memcpy(&value, m_bytes.data() + m_at, sizeof(T));
        }
        m_at += sizeof(T);
        return value;
    }
    std::uint8_t Byte() { return Take<std::uint8_t>(); }
    QPointF Point()
    {
        const auto x = Take<double>();
        return {x, Take<double>()};
    }
    tExtents Extent()
    {
        tExtents e;
        e.x1 = Take<double>();
        e.y1 = Take<double>();
        e.x2 = Take<double>();
        e.y2 = Take<double>();
        return e;
    }
    tFbkPen Pen()
    {
        const std::uint8_t colour = Byte();
        const std::uint8_t width = Byte() % 8;  // wide pens only slow the run
        return {colour, width, Byte()};
    }
    std::vector<QPointF> Points()
    {
        std::vector<QPointF> points(Byte() % 8);
        for (QPointF& p : points) {
            p = Point();
        }
        return points;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

std::unique_ptr<tFBKPrimitive> Make(tTaker& in)
{
    const std::uint8_t layer = in.Byte();
    switch (in.Byte() % 10) {
    case 0:
        return std::make_unique<tFBKPoint>(layer, in.Byte(), in.Point());
    case 1: {
        const tFbkPen pen = in.Pen();
        const QPointF first = in.Point();
        return std::make_unique<tFBKSegment>(layer, pen, first, in.Point());
    }
    case 2: {
        const tFbkPen pen = in.Pen();
        tFbkArcGeometry arc;
        arc.start = in.Point();
        arc.end = in.Point();
        arc.centre = in.Point();
        arc.radius = in.Take<float>();
        arc.startAngle = in.Take<float>();
        arc.endAngle = in.Take<float>();
        arc.extent = in.Extent();
        arc.direction = in.Byte();
        return std::make_unique<tFBKArc>(layer, pen, arc);
    }
    case 3: {
        const tFbkPen pen = in.Pen();
        const QPointF centre = in.Point();
        return std::make_unique<tFBKCircle>(layer, pen, centre, in.Take<double>());
    }
    case 4: {
        const tFbkPen pen = in.Pen();
        const tExtents extent = in.Extent();
        return std::make_unique<tFBKPolyline>(layer, pen, extent, in.Points());
    }
    case 5: {
        const tFbkPen pen = in.Pen();
        const tFbkFillBytes fill{in.Byte(), in.Byte(), in.Byte()};
        const tExtents extent = in.Extent();
        return std::make_unique<tFBKFilledPolyline>(layer, pen, fill, extent, in.Points());
    }
    case 6: {
        tFbkTextFields text;
        text.colour = in.Byte();
        text.transparent = in.Byte();
        text.angle = in.Take<float>();
        text.height = in.Take<float>();
        text.anchor = in.Point();
        text.extent = in.Extent();
        // The characters stay empty: drawing them needs fonts, and so a GUI
        // application whose font caches live as long as the process.
        return std::make_unique<tFBKText>(layer, text);
    }
    case 7: {
        const std::uint8_t symbol = in.Byte();
        const QPointF anchor = in.Point();
        return std::make_unique<tFBKSymbol>(layer, symbol, anchor, in.Extent());
    }
    case 8: {
        const tFbkPen pen = in.Pen();
        const tFbkMarkerBytes marker{in.Byte(), in.Byte(), in.Byte(), in.Byte()};
        const tExtents extent = in.Extent();
        return std::make_unique<tFBKPolygon>(layer, pen, marker, extent, in.Points());
    }
    default: {
        const tFbkPen pen = in.Pen();
        const tFbkFillBytes fill{in.Byte(), in.Byte(), in.Byte()};
        const tFbkMarkerBytes marker{in.Byte(), in.Byte(), in.Byte(), in.Byte()};
        const tExtents extent = in.Extent();
        return std::make_unique<tFBKArea>(layer, pen, fill, marker, extent, in.Points());
    }
    }
}

/// A 64 × 48 bitmap port seen in pixel units with y upward.
struct Target
{
    Target()
    {
        if (!bitmap.CreateCompatible(64, 48, dc)) {
            std::abort();
        }
        dc.SelectBitmap(bitmap.GetHandle());
        auto* bitmapPort = new tBitmapPort;
        bitmapPort->SetDCs(&dc, nullptr);
        port = tRefHandle<tPort>(bitmapPort);
        view = std::make_unique<tPortView>(port);
    }
    void Offset(double dx, double dy)
    {
        tMatrix device;
        device.Scale(1.0, -1.0, 1.0);
        device.Translate(dx, 48.0 + dy, 0.0);
        view->GetViewport()->SetDevice(device);
    }

    plat::DeviceContext dc;
    tBitmap bitmap;
    tRefHandle<tPort> port;
    std::unique_ptr<tPortView> view;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    tFbkHeader header;
    const tFbkStatus status = header.Decode(bytes);
    if (status != kFbkStatusOk && status != kFbkStatusNewerVersion
        && status != kFbkStatusBadSignature && status != kFbkStatusBadRecord) {
        std::abort();
    }
    tTaker in(bytes.subspan(std::min(size, kFbkHeaderSize)));
    static Target target;
    tFbkLayerVisibility visibility{};
    visibility.fill(1);
    const tFbkDrawContext context{&visibility, nullptr, nullptr, nullptr, 1.0};
    for (int count = 0; !in.Empty() && count < 64; ++count) {
        std::unique_ptr<tFBKPrimitive> primitive = Make(in);
        const double dx = in.Take<double>();
        target.Offset(dx, in.Take<double>());
        tExtents window = in.Extent();
        window.Normalize(0);
        target.port->BeginDraw();
        primitive->Draw(*target.view, window, context);
        target.port->EndDraw();
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        (void)primitive->WriteRecord(out, true, true, visibility);
        const double factor = in.Take<double>();
        (void)primitive->Transform([factor](QPointF& p) {
            p *= factor;
            return std::isfinite(p.x()) && std::isfinite(p.y());
        });
        (void)primitive->GetLeft();
        (void)primitive->GetRight();
    }
    return 0;
}
