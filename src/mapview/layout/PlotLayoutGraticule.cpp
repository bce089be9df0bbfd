#include "graphics/geometry/Viewport.h"
#include "graphics/paint/Color.h"
#include "graphics/paint/Port.h"
#include "graphics/paint/PortView.h"
#include "mapview/layout/GridMarks.h"
#include "mapview/layout/PlotLayout.h"
#include "platform/kernel/Unset.h"

#include <QRegion>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

// The latitude/longitude graticule of a projected system: grey crosses at
// its intersections and grey ticks where it meets the map frame, labelled
// on the left (latitude) and bottom (longitude) edges.

namespace {

constexpr int kPaletteGrey = 3;
/// The system colour of window text (tColor::FromSysColor).
constexpr int kSysWindowText = 3;
constexpr double kPi = std::numbers::pi;
/// Metres of ground a radian of latitude, near enough to find the
/// meridian's direction a cross's size away.
constexpr double kMetresPerRadian = 6367000.0;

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

/// Draws the marks of the graticule's intersections, row by row.
class tGraticuleMarks
{
public:
    using ToGrid = std::function<bool(double lat, double lon, double& x, double& y)>;

    struct tSetup
    {
        const tGridDevice& device;
        tExtents plot;  // grid coordinates, corners ordered
        double pixelsPerModel;
        int radius;
        double tickModel;
        QRegion frameRegion;
        QRegion labelRegion;
        bool crosses;
        bool ticks;
    };

    tGraticuleMarks(const tSetup& setup, tMarkLabelFormatter& labels, ToGrid toGrid)
        : m_s(setup)
        , m_labels(labels)
        , m_toGrid(std::move(toGrid))
    {}

    /// Every row; stops at an intersection that does not convert.
    void Draw(const tGraticuleLines& lines, double step)
    {
        m_above.assign(static_cast<std::size_t>(lines.meridians), {});
        m_aboveInside.assign(static_cast<std::size_t>(lines.meridians), false);
        for (int row = 0; row < lines.parallels; ++row) {
            if (!Row(row, lines.latStart - row * step, lines, step)) {
                return;
            }
        }
    }

private:
    bool Row(int row, double lat, const tGraticuleLines& lines, double step)
    {
        QPointF previous;
        bool previousIn = false;
        for (int column = 0; column < lines.meridians; ++column) {
            const double lon = lines.lonStart - column * step;
            double x = 0.0;
            double y = 0.0;
            if (!m_toGrid(lat, lon, x, y)) {
                return false;
            }
            const QPointF here(x, y);
            const bool in = m_s.plot.ContainsPoint(x, y);
            if (m_s.crosses) {
                Cross(here, lat, lon);
            }
            const auto c = static_cast<std::size_t>(column);
            if (m_s.ticks && m_s.tickModel > 0.0) {
                if (column > 0 && in != previousIn) {
                    AlongParallel(previous, here, in ? here : previous, lat, lon);
                }
                if (row > 0 && in != m_aboveInside[c]) {
                    AlongMeridian(m_above[c], here, in ? here : m_above[c], lat, lon);
                }
            }
            previous = here;
            previousIn = in;
            m_above[c] = here;
            m_aboveInside[c] = in;
        }
        return true;
    }

    /// Four arms from the intersection, one along the meridian.
    void Cross(const QPointF& here, double lat, double lon)
    {
        if (m_s.radius <= 0 || !(m_s.pixelsPerModel > 0.0) || !(std::abs(lat) < kPi / 2.0)) {
            return;
        }
        const double dLat = m_s.radius / m_s.pixelsPerModel / kMetresPerRadian;
        double xn = 0.0;
        double yn = 0.0;
        if (std::abs(lat) + dLat >= kPi / 2.0 || !m_toGrid(lat + dLat, lon, xn, yn)) {
            return;
        }
        const plat::POINT p = m_s.device.Model(here.x(), here.y());
        const plat::POINT n = m_s.device.Model(xn, yn);
        const double dx = n.x - p.x;
        const double dy = n.y - p.y;
        const double length = std::hypot(dx, dy);
        if (length >= 2.0) {
            m_direction = {dx / length, dy / length};
        }
        const int ax = static_cast<int>(std::lround(m_direction.x() * m_s.radius));
        const int ay = static_cast<int>(std::lround(m_direction.y() * m_s.radius));
        const std::pair<int, int> arms[] = {{ax, ay}, {-ay, ax}, {-ax, -ay}, {ay, -ax}};
        for (const auto& [sx, sy] : arms) {
            m_s.device.port.MoveTo(p.x, p.y);
            (void)m_s.device.port.LineTo(p.x + sx, p.y + sy);
        }
    }

    /// A parallel leaves the frame: the left edge (labelled with the
    /// latitude), the right edge, then the top and bottom edges.
    void AlongParallel(const QPointF& a,
                       const QPointF& b,
                       const QPointF& inner,
                       double lat,
                       double lon)
    {
        QPointF at;
        if (Vertical(a, b, m_s.plot.x1, at)) {
            Tick(at, inner, kLatitudeLabel, lat, lon);
        } else if (Vertical(a, b, m_s.plot.x2, at) || Horizontal(a, b, m_s.plot.y2, at)
                   || Horizontal(a, b, m_s.plot.y1, at)) {
            Tick(at, inner, kNoLabel, lat, lon);
        }
    }

    /// A meridian leaves the frame: the top edge, the bottom edge (labelled
    /// with the longitude), then the left and right edges.
    void AlongMeridian(const QPointF& a,
                       const QPointF& b,
                       const QPointF& inner,
                       double lat,
                       double lon)
    {
        QPointF at;
        // A crossing of the top edge comes before one of the bottom edge.
        const bool top = Horizontal(a, b, m_s.plot.y2, at);
        if (!top && Horizontal(a, b, m_s.plot.y1, at)) {
            Tick(at, inner, kLongitudeLabel, lat, lon);
        } else if (top || Vertical(a, b, m_s.plot.x1, at) || Vertical(a, b, m_s.plot.x2, at)) {
            Tick(at, inner, kNoLabel, lat, lon);
        }
    }

    /// Where the segment crosses the vertical edge at x within the frame.
    [[nodiscard]] bool Vertical(const QPointF& a, const QPointF& b, double x, QPointF& at) const
    {
        return CrossX(a, b, x, at) && at.y() >= m_s.plot.y1 && at.y() <= m_s.plot.y2;
    }
    /// Where the segment crosses the horizontal edge at y within the frame.
    [[nodiscard]] bool Horizontal(const QPointF& a, const QPointF& b, double y, QPointF& at) const
    {
        return CrossY(a, b, y, at) && at.x() >= m_s.plot.x1 && at.x() <= m_s.plot.x2;
    }

    enum Label
    {
        kNoLabel,
        kLatitudeLabel,
        kLongitudeLabel,
    };

    /// A tick at the crossing toward the inside point, and its label
    /// clipped to Border 1.
    void Tick(const QPointF& at, const QPointF& inner, Label label, double lat, double lon)
    {
        const double length = std::hypot(inner.x() - at.x(), inner.y() - at.y());
        if (!(length > 0.0)) {
            return;
        }
        tPort& port = m_s.device.port;
        const QPointF end = at + (inner - at) * (m_s.tickModel / length);
        const plat::POINT p = m_s.device.Model(at.x(), at.y());
        const plat::POINT q = m_s.device.Model(end.x(), end.y());
        port.MoveTo(p.x, p.y);
        (void)port.LineTo(q.x, q.y);
        if (label != kNoLabel) {
            port.SetClipRegion(m_s.labelRegion.isEmpty() ? std::optional<QRegion>()
                                                         : std::optional<QRegion>(m_s.labelRegion));
            m_labels.SetPoint({lon, lat});
            port.MoveTo(p.x, p.y);
            if (label == kLatitudeLabel) {
                port.SetTextAlignment(2, 1);
                port.DrawText(m_labels.SecondText());
            } else {
                port.SetTextAlignment(1, 0);
                port.DrawText(m_labels.FirstText());
            }
            port.SetClipRegion(m_s.frameRegion);
        }
    }

    const tSetup& m_s;
    tMarkLabelFormatter& m_labels;
    ToGrid m_toGrid;
    std::vector<QPointF> m_above;
    std::vector<bool> m_aboveInside;
    QPointF m_direction{0.0, -1.0};
};

}  // namespace

void tPlotLayout::DrawGraticule(tPortView& sheet,
                                const tMatrix& pageToDevice,
                                const tMatrix& modelToDevice)
{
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
    // The layout's limits, with room for the lines beyond the ends.
    tGraticuleLines lines;
    if (!FindGraticuleLines(minLat, maxLat, minLon, maxLon, step, kMaxMeridians + 3.0,
                            kMaxGridLines + 3.0, lines)) {
        return;
    }

    tPort& port = *sheet.PeekPort();
    const tGridDevice device{port, pageToDevice, modelToDevice};
    // The tick length in model units, through the model-to-device scale.
    const QPointF d0 = modelToDevice.TransformPoint(0.0, 0.0);
    const QPointF d1 = modelToDevice.TransformPoint(1.0, 0.0);
    const double pixelsPerModel = std::hypot(d1.x() - d0.x(), d1.y() - d0.y());
    const double tickPixels =
        IsUsable(m_template.gridTickRadius) ? device.PageLength(m_template.gridTickRadius) : 0.0;
    tMatrix toPage;
    tExtents frame(1);
    static_cast<void>(MapToPage(toPage, frame));
    tExtents plot = e;
    plot.Normalize(0);
    const tGraticuleMarks::tSetup setup{
        device,
        plot,
        pixelsPerModel,
        static_cast<int>(std::clamp(
            IsUsable(m_template.gridCutRadius) ? device.PageLength(m_template.gridCutRadius) : 0.0,
            0.0, 10000.0)),
        pixelsPerModel > 0.0 ? tickPixels / pixelsPerModel : 0.0,
        device.FrameRegion(frame),
        m_template.border1.IsEmpty() ? QRegion() : device.FrameRegion(m_template.border1),
        m_switches.graticuleCrosses,
        m_switches.graticuleTicks};

    const std::optional<QRegion> clip = port.GetClipRegion();
    port.SetClipRegion(setup.frameRegion);
    port.SetPenColor(tColor::FromPalette(kPaletteGrey));
    port.SetTextColor(tColor::FromPalette(kPaletteGrey));
    tFontSpec small = *m_layoutFont;
    small.SetPointSize(std::max(1, m_layoutFont->GetPointSize() * 3 / 4));
    port.SetFont(&small);
    tLatLongLabelFormatter labels(m_formats, step);
    tGraticuleMarks marks(setup, labels, [this](double lat, double lon, double& x, double& y) {
        return LatLongToGrid(lat, lon, x, y);
    });
    marks.Draw(lines, step);

    port.SetClipRegion(clip);
    port.SetPenColor(tColor::FromPalette(0));
    port.SetTextColor(tColor::FromSysColor(kSysWindowText));
    port.SetFont(&*m_layoutFont);
}
