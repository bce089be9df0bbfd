#include "mapview/artists/TransparentBitmapStyle.h"

#include "graphics/geometry/Clip.h"
#include "graphics/paint/Bitmap.h"
#include "graphics/paint/PortView.h"
#include "mapview/PrintPort.h"
#include "mapview/symbology/SymbolDrawing.h"
#include "platform/gdi/ColorRef.h"
#include "platform/gdi/DeviceContext.h"

#include <algorithm>
#include <cmath>

namespace {

/// The device edge of a scaled pixel edge: rounded half up, so that
/// neighbouring pixels share their edges and leave no gap.
int Edge(double value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

}  // namespace

tTransparentBitmapStyle::tTransparentBitmapStyle()
    : m_runs(std::make_shared<tSymbolRuns>())
{}

std::unique_ptr<tStyle> tTransparentBitmapStyle::Clone() const
{
    // The copy shares the run list.
    return std::make_unique<tTransparentBitmapStyle>(*this);
}

void tTransparentBitmapStyle::SetSymbolBitmap(const tBitmap* bitmap)
{
    SetBitmap(bitmap);
    // The clones keep the runs of the bitmap they still draw.
    m_runs = std::make_shared<tSymbolRuns>();
}

const std::vector<tSymbolSegment>& tTransparentBitmapStyle::Runs()
{
    // Map, time line and backgrounds draw clones of one style on their own
    // threads at once: the first of them traces, the others wait for it.
    tSymbolRuns& runs = *m_runs;
    std::call_once(runs.built, [&] {
        if (const tBitmap* bitmap = GetBitmap()) {
            TraceSymbolSegments(runs.segments, *bitmap, GetColor());
        }
    });
    return runs.segments;
}

void tTransparentBitmapStyle::Draw(double x, double y, double z)
{
    tPortView* view = GetPortView();
    if (view == nullptr) {
        return;
    }
    tPort* const port = view->PeekPort();
    if (!port) {
        return;
    }
    const std::optional<tPrintScale> scale = GetPrintScale(*port);
    const int technology = port->GetTechnology();
    if (!scale || technology == plat::kDtRasDisplay) {
        tBitmapSymbolStyle::Draw(x, y, z);
        return;
    }
    if (!IsVisible() || GetBitmap() == nullptr) {
        return;
    }
    const QPointF device = view->PeekViewport()->GetFull().TransformPoint3D(x, y, z);
    plat::POINT pixel;
    if (!PointToPixel(device.x(), device.y(), pixel, kPixelMax, kPixelMin)) {
        return;
    }
    const QPoint hot = GetOffset();
    const double left = pixel.x - (hot.x() + 0.5) * scale->x;
    const double top = pixel.y - (hot.y() + 0.5) * scale->y;
    if (technology == plat::kDtPlotter) {
        DrawPlotted(*port, left, top, scale->x, scale->y);
    } else {
        DrawPrinted(*port, left, top, scale->x, scale->y);
    }
}

void tTransparentBitmapStyle::DrawPrinted(tPort& port,
                                          double left,
                                          double top,
                                          double sx,
                                          double sy)
{
    const plat::BitmapHandle& handle = GetBitmap()->GetHandle();
    if (!handle) {
        return;
    }
    const QImage& image = handle->image;
    const QRgb key = plat::ColorRefToQRgb(GetColor().ToColorRef()) & 0x00FFFFFFU;
    (void)port.SetPenWidth(1);
    const int width = std::min(GetBitmapWidth(), image.width());
    const int height = std::min(GetBitmapHeight(), image.height());
    for (int row = 0; row < height; ++row) {
        const int t = Edge(top + row * sy);
        const int b = std::max(t + 1, Edge(top + (row + 1) * sy));
        for (int column = 0; column < width; ++column) {
            const QRgb rgb = image.pixel(column, row) & 0x00FFFFFFU;
            if (rgb == key) {
                continue;
            }
            const int l = Edge(left + column * sx);
            const int r = std::max(l + 1, Edge(left + (column + 1) * sx));
            const tColor colour = tColor::FromColorRef(plat::QRgbToColorRef(rgb));
            (void)port.SetPenColor(colour);
            (void)port.SetFillColor(colour);
            port.Rectangle(l, t, r, b);
        }
    }
}

void tTransparentBitmapStyle::DrawPlotted(tPort& port,
                                          double left,
                                          double top,
                                          double sx,
                                          double sy)
{
    const int width = std::max(1, Edge(sx));
    (void)port.SetPenWidth(width);
    // The centre of a scaled symbol pixel.
    const auto centre = [&](int column, int row) {
        return plat::POINT{Edge(left + (column + 0.5) * sx - 0.5),
                           Edge(top + (row + 0.5) * sy - 0.5)};
    };
    for (const tSymbolSegment& run : Runs()) {
        (void)port.SetPenColor(run.colour);
        const plat::POINT from = centre(run.x1, run.y1);
        const plat::POINT to = centre(run.x2, run.y2);
        port.MoveTo(from.x, from.y);
        (void)port.LineTo(to.x, to.y);
        // A line leaves its last pixel out, and a run of one pixel draws no
        // line: the last pixel, as wide as the pen.
        if (width > 1) {
            (void)port.SetFillColor(run.colour);
            port.Dot(to.x, to.y, width);
        } else {
            port.SetPenPixel(to.x, to.y);
        }
    }
}
