#include "graphics/geometry/Viewport.h"
#include "graphics/paint/Color.h"
#include "graphics/paint/Port.h"
#include "graphics/paint/PortView.h"
#include "mapview/layout/GridMarks.h"
#include "mapview/layout/PlotLayout.h"
#include "platform/gdi/SysColors.h"
#include "platform/kernel/Unset.h"

#include <QRegion>

#include <algorithm>
#include <cmath>
#include <numbers>

// The latitude/longitude graticule of a projected system: grey crosses at
// its intersections and grey ticks where it meets the map frame, labelled
// on the left (latitude) and bottom (longitude) edges.

namespace {

constexpr int kPaletteGrey = 3;
constexpr double kOneDegree = 0.017453292519943295;
constexpr double kPi = std::numbers::pi;

bool IsUsable(double value)
{
    return std::isfinite(value) && IsSet(value);
}

/// Where the segment a-b crosses x = edge, when it does.
bool CrossX(const QPointF& a, const QPointF& b, double edge, QPointF& at)
{
    if ((a.x() - edge) * (b.x() - edge) > 0.0 || a.x() == b.x()) {
        return false;
    }
    const double t = (edge - a.x()) / (b.x() - a.x());
    at = {edge, a.y() + t * (b.y() - a.y())};
    return true;
}

bool CrossY(const QPointF& a, const QPointF& b, double edge, QPointF& at)
{
    if ((a.y() - edge) * (b.y() - edge) > 0.0 || a.y() == b.y()) {
        return false;
    }
    const double t = (edge - a.y()) / (b.y() - a.y());
    at = {a.x() + t * (b.x() - a.x()), edge};
    return true;
}

}  // namespace

void tPlotLayout::DrawGraticule(tPortView& sheet,
                                const tMatrix& pageToDevice,
                                const tMatrix& modelToDevice)
{
    tPort& port = *sheet.PeekPort();
    const tExtents& e = m_plotExtents;
    const double step = m_latLongInterval;
    if (e.IsEmpty() || !IsUsable(step) || !(step > 0.0) || !m_layoutFont) {
        return;
    }
    double minLat = kUnset;
    double maxLat = -kUnset;
    double minLon = kUnset;
    double maxLon = -kUnset;
    const QPointF corners[4] = {{e.x1, e.y1}, {e.x2, e.y1}, {e.x1, e.y2}, {e.x2, e.y2}};
    for (const QPointF& corner : corners) {
        double lat = 0.0;
        double lon = 0.0;
        if (!GridToLatLong(corner.x(), corner.y(), lat, lon) || std::abs(lat) > kPi / 2.0) {
            return;
        }
        minLat = std::min(minLat, lat);
        maxLat = std::max(maxLat, lat);
        minLon = std::min(minLon, lon);
        maxLon = std::max(maxLon, lon);
    }
    double lonStart = std::floor(maxLon / step) * step + step;
    double meridians = std::floor(maxLon / step) - std::ceil(minLon / step) + 3.0;
    double latStart = std::floor(maxLat / step) * step + step;
    double parallels = std::floor(maxLat / step) - std::ceil(minLat / step) + 3.0;
    if (step >= kOneDegree && (maxLat - minLat > kPi / 4.0 || maxLon - minLon > kPi / 4.0)) {
        lonStart = 2.0 * kPi;
        meridians = std::floor(2.0 * kPi / step) + 2.0;
        latStart = kPi / 2.0;
        parallels = std::floor(kPi / step);
    }
    // The same limit as the layout's check, with room for the ends.
    if (!(meridians > 0.0) || !(parallels > 0.0) || meridians > kMaxMeridians + 3.0
        || parallels > kMaxGridLines + 3.0) {
        return;
    }

    const tGridDevice device{port, pageToDevice, modelToDevice};
    const int radius = static_cast<int>(std::clamp(
        IsUsable(m_template.gridCutRadius) ? device.PageLength(m_template.gridCutRadius) : 0.0, 0.0,
        10000.0));
    const double tickPixels =
        IsUsable(m_template.gridTickRadius) ? device.PageLength(m_template.gridTickRadius) : 0.0;
    // The tick length in model units, through the model-to-device scale.
    const QPointF d0 = modelToDevice.TransformPoint(0.0, 0.0);
    const QPointF d1 = modelToDevice.TransformPoint(1.0, 0.0);
    const double pixelsPerModel = std::hypot(d1.x() - d0.x(), d1.y() - d0.y());
    const double tickModel = pixelsPerModel > 0.0 ? tickPixels / pixelsPerModel : 0.0;

    const std::optional<QRegion> clip = port.GetClipRegion();
    tMatrix toPage;
    tExtents frame(1);
    static_cast<void>(GetMapToPageTransform(toPage, frame));
    const QRegion frameRegion = device.FrameRegion(frame);
    const QRegion labelRegion =
        m_template.border1.IsEmpty() ? QRegion() : device.FrameRegion(m_template.border1);
    port.SetClipRegion(frameRegion);
    port.SetPenColor(tColor::FromPalette(kPaletteGrey));
    port.SetTextColor(tColor::FromPalette(kPaletteGrey));
    const tFontSpec small = [this] {
        tFontSpec copy = *m_layoutFont;
        copy.SetPointSize(std::max(1, m_layoutFont->GetPointSize() * 3 / 4));
        return copy;
    }();
    port.SetFont(&small);
    tLatLongLabelFormatter labels(m_formats, step);

    // A tick at a frame crossing along the segment toward the inside point;
    // labels (clipped to Border 1) on the left and bottom edges.
    const auto tick = [&](const QPointF& at, const QPointF& inside, int labelKind, double lat,
                          double lon) {
        const double length = std::hypot(inside.x() - at.x(), inside.y() - at.y());
        if (!(length > 0.0)) {
            return;
        }
        const QPointF end = at + (inside - at) * (tickModel / length);
        port.SetClipRegion(std::nullopt);
        const plat::POINT p = device.Model(at.x(), at.y());
        const plat::POINT q = device.Model(end.x(), end.y());
        port.MoveTo(p.x, p.y);
        (void)port.LineTo(q.x, q.y);
        if (labelKind != 0) {
            if (!labelRegion.isEmpty()) {
                port.SetClipRegion(labelRegion);
            }
            labels.SetPoint({lon, lat});
            port.MoveTo(p.x, p.y);
            if (labelKind == 1) {
                port.SetTextAlignment(2, 1);
                port.DrawText(labels.SecondText());
            } else {
                port.SetTextAlignment(1, 0);
                port.DrawText(labels.FirstText());
            }
        }
        port.SetClipRegion(frameRegion);
    };
    const auto inside = [&e](const QPointF& p) {
        return p.x() >= std::min(e.x1, e.x2) && p.x() <= std::max(e.x1, e.x2)
               && p.y() >= std::min(e.y1, e.y2) && p.y() <= std::max(e.y1, e.y2);
    };
    const double left = std::min(e.x1, e.x2);
    const double right = std::max(e.x1, e.x2);
    const double bottom = std::min(e.y1, e.y2);
    const double top = std::max(e.y1, e.y2);

    const int columns = static_cast<int>(meridians);
    std::vector<QPointF> previousRow(static_cast<std::size_t>(columns));
    std::vector<bool> previousInside(static_cast<std::size_t>(columns), false);
    QPointF direction(0.0, 1.0);
    bool stopped = false;
    for (int row = 0; row < static_cast<int>(parallels) && !stopped; ++row) {
        const double lat = latStart - row * step;
        QPointF previous;
        bool previousIn = false;
        for (int column = 0; column < columns; ++column) {
            const double lon = lonStart - column * step;
            double x = 0.0;
            double y = 0.0;
            if (!LatLongToGrid(lat, lon, x, y)) {
                stopped = true;
                break;
            }
            const QPointF here(x, y);
            const bool in = inside(here);
            // The meridian's direction: a cross half-size north on the sheet.
            double xn = 0.0;
            double yn = 0.0;
            const double dLat = pixelsPerModel > 0.0 && radius > 0
                                    ? std::abs(radius / pixelsPerModel) / 111000.0 * kOneDegree
                                    : 0.0;
            const bool found = dLat > 0.0 && std::abs(lat) + dLat < kPi / 2.0
                               && LatLongToGrid(lat + dLat, lon, xn, yn);
            if (m_switches.graticuleCrosses && std::abs(lat) < kPi / 2.0 && found) {
                const plat::POINT p = device.Model(x, y);
                const plat::POINT n = device.Model(xn, yn);
                const double dx = n.x - p.x;
                const double dy = n.y - p.y;
                const double length = std::hypot(dx, dy);
                if (length >= 2.0) {
                    direction = {dx / length, dy / length};
                }
                const int ax = static_cast<int>(std::lround(direction.x() * radius));
                const int ay = static_cast<int>(std::lround(direction.y() * radius));
                for (const auto& [sx, sy] : {std::pair{ax, ay}, std::pair{-ay, ax},
                                             std::pair{-ax, -ay}, std::pair{ay, -ax}}) {
                    port.MoveTo(p.x, p.y);
                    (void)port.LineTo(p.x + sx, p.y + sy);
                }
            }
            if (m_switches.graticuleTicks && tickModel > 0.0) {
                QPointF at;
                if (column > 0 && in != previousIn) {
                    const QPointF& innerPoint = in ? here : previous;
                    if (CrossX(previous, here, left, at) && at.y() >= bottom && at.y() <= top) {
                        tick(at, innerPoint, 1, lat, lon);
                    } else if (CrossX(previous, here, right, at) && at.y() >= bottom
                               && at.y() <= top) {
                        tick(at, innerPoint, 0, lat, lon);
                    } else if ((CrossY(previous, here, top, at)
                                || CrossY(previous, here, bottom, at))
                               && at.x() >= left && at.x() <= right) {
                        tick(at, innerPoint, 0, lat, lon);
                    }
                }
                const auto c = static_cast<std::size_t>(column);
                if (row > 0 && in != previousInside[c]) {
                    const QPointF& above = previousRow[c];
                    const QPointF& innerPoint = in ? here : above;
                    if (CrossY(above, here, top, at) && at.x() >= left && at.x() <= right) {
                        tick(at, innerPoint, 0, lat, lon);
                    } else if (CrossY(above, here, bottom, at) && at.x() >= left
                               && at.x() <= right) {
                        tick(at, innerPoint, 2, lat, lon);
                    } else if ((CrossX(above, here, left, at) || CrossX(above, here, right, at))
                               && at.y() >= bottom && at.y() <= top) {
                        tick(at, innerPoint, 0, lat, lon);
                    }
                }
            }
            previous = here;
            previousIn = in;
            previousRow[static_cast<std::size_t>(column)] = here;
            previousInside[static_cast<std::size_t>(column)] = in;
        }
    }
    port.SetClipRegion(clip);
    port.SetPenColor(tColor::FromPalette(0));
    port.SetTextColor(tColor::FromSysColor(plat::kColorWindowText));
    port.SetFont(&*m_layoutFont);
}
