/*
 * Works out where grid and graticule lines cross a map sheet and draws crosses or labelled ticks
 * there. tGridAxisValues computes the line positions of both axes once, and its Apply methods hand
 * the points to a drawer one by one. The drawer turns each point into a pixel through tGridDevice
 * and strokes it on the port; a tick drawer also gives the point to its label formatter before it
 * asks for text. Drawers refer to the device and formatter without owning them, so both must
 * outlive them. FindGraticuleLines stands apart and yields only starts and counts.
 */
#include "mapview/layout/GridMarks.h"

#include "comui/fields/AngleField.h"
#include "comui/fields/DistanceField.h"
#include "comui/fields/Units.h"
#include "core/formats/DisplayFormats.h"
#include "core/messages/ResString.h"
#include "core/text/ValueFormats.h"
#include "graphics/geometry/Clip.h"
#include "graphics/paint/Port.h"
#include "platform/kernel/Unset.h"

#include <QRect>

#include <algorithm>
#include <cmath>

namespace {

/// "N", the northing's (and the north arrow's) letter.
constexpr int kTextNorthing = 6818;
/// "E", the easting's letter.
constexpr int kTextEasting = 6820;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr std::int32_t kPixelMax = 32766;
constexpr std::int32_t kPixelMin = -32767;

bool IsUsable(double value)
{
    return std::isfinite(value) && IsSet(value);
}

// The pair (-1, -1) marks a point that has no pixel. The drawers test for both values together, so
// a point with just one coordinate at -1 is still drawn.
plat::POINT Pixel(const tMatrix& matrix, double x, double y)
{
    const QPointF device = matrix.TransformPoint(x, y);
    plat::POINT pixel{};
    if (!PointToPixel(device.x(), device.y(), pixel, kPixelMax, kPixelMin)) {
        return {-1, -1};
    }
    return pixel;
}

/// Whether value is a whole number within a relative 1e-9.
bool IsWhole(double value)
{
    // The tolerance grows with the value but stays at least 1e-9: 5000000 may be off by 0.005, 0.3
    // by 1e-9. Without it, rounding left by a unit conversion would count as a fraction.
    return std::abs(value - std::round(value)) <= 1e-9 * std::max(1.0, std::abs(value));
}

}  // namespace

// --- Device

plat::POINT tGridDevice::Page(double x, double y) const
{
    return Pixel(pageToDevice, x, y);
}

plat::POINT tGridDevice::Model(double x, double y) const
{
    return Pixel(modelToDevice, x, y);
}

// Subtracting the transformed origin cancels the matrix's offset, and hypot keeps the length right
// when a turned sheet makes a step along x move both pixel coordinates.
double tGridDevice::PageLength(double metres) const
{
    const QPointF a = pageToDevice.TransformPoint(0.0, 0.0);
    const QPointF b = pageToDevice.TransformPoint(metres, 0.0);
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

QRegion tGridDevice::FrameRegion(const tExtents& page) const
{
    const plat::POINT a = Page(page.x1, page.y1);
    const plat::POINT b = Page(page.x2, page.y2);
    return QRegion(QRect(QPoint(std::min(a.x, b.x), std::min(a.y, b.y)),
                         QPoint(std::max(a.x, b.x), std::max(a.y, b.y))));
}

// --- Label formatters

tGridLabelFormatter::tGridLabelFormatter(tDisplayFormats& formats,
                                         int coordinateUnit,
                                         double intervalMetres)
    : m_field(formats.CreateUnitField(coordinateUnit))
{
    const double inUnits = CtUnits::ToUnit(CtUnits::Family::Length, coordinateUnit, intervalMetres);
    m_field->SetDecimals(DecimalsFor(inUnits, 4));
}

tGridLabelFormatter::~tGridLabelFormatter() = default;

int tGridLabelFormatter::DecimalsFor(double value, int most)
{
    if (!IsUsable(value)) {
        return 0;
    }
    double scaled = value;
    // Shifts the value one digit left until it is whole: a 250 metre interval shown in kilometres
    // runs 0.25, 2.5, 25 and stops at 2 decimals. A third never gets whole and returns most.
    for (int decimals = 0; decimals < most; ++decimals) {
        if (IsWhole(scaled)) {
            return decimals;
        }
        scaled *= 10.0;
    }
    return most;
}

QString tGridLabelFormatter::FirstText() const
{
    // Both texts share this field, so the value is set anew right before each read; the method is
    // const but changes the field it points to.
    m_field->SetValue(m_point.x());
    return LoadResString(kTextEasting) + m_field->GetText();
}

QString tGridLabelFormatter::SecondText() const
{
    m_field->SetValue(m_point.y());
    return LoadResString(kTextNorthing) + m_field->GetText();
}

tLatLongLabelFormatter::tLatLongLabelFormatter(tDisplayFormats& formats, double intervalRadians)
    : m_latitude(formats.CreateLatitudeField())
    , m_longitude(formats.CreateLongitudeField())
{
    int format = m_latitude->GetAngleFormat();
    const double degrees = intervalRadians * kDegreesPerRadian;
    if (IsUsable(degrees)) {
        // The two tests run in this order so that seconds can drop two steps: an interval of 1
        // degree goes to minutes and then to degrees, while one of 15 minutes stops at degrees and
        // minutes.
        if (format == CtAngleField::kDegreesMinutesSeconds && IsWhole(degrees * 60.0)) {
            format = CtAngleField::kDegreesMinutes;
        }
        if (format == CtAngleField::kDegreesMinutes && IsWhole(degrees)) {
            format = CtAngleField::kDecimalDegrees;
        }
    }
    int decimals = 0;
    // Decimals are counted in the smallest part shown, after the reduction above: an interval of
    // half a second gives 0.5 and thus one decimal.
    switch (format) {
    case CtAngleField::kDegreesMinutesSeconds:
        decimals = tGridLabelFormatter::DecimalsFor(degrees * 3600.0, 3);
        break;
    case CtAngleField::kDegreesMinutes:
        decimals = tGridLabelFormatter::DecimalsFor(degrees * 60.0, 5);
        break;
    default:
        decimals = tGridLabelFormatter::DecimalsFor(degrees, 7);
        break;
    }
    for (CtAngleField* field : {static_cast<CtAngleField*>(m_latitude.get()),
                                static_cast<CtAngleField*>(m_longitude.get())}) {
        (void)field->SetAngleFormat(format);
        field->SetDecimals(decimals);
    }
}

tLatLongLabelFormatter::~tLatLongLabelFormatter() = default;

QString tLatLongLabelFormatter::FirstText() const
{
    return m_longitude->FormatValue(m_point.x());
}

QString tLatLongLabelFormatter::SecondText() const
{
    return m_latitude->FormatValue(m_point.y());
}

int tLatLongLabelFormatter::GetAngleFormat() const
{
    return m_latitude->GetAngleFormat();
}

int tLatLongLabelFormatter::GetDecimals() const
{
    return m_latitude->GetDecimals();
}

// --- Mark drawers

tCrossDrawer::tCrossDrawer(const tGridDevice& device, double halfSize)
    : m_device(device)
    , m_radius(static_cast<int>(std::clamp(device.PageLength(halfSize), 0.0, 10000.0)))
{}

void tCrossDrawer::DrawAt(const QPointF& model)
{
    const plat::POINT p = m_device.Model(model.x(), model.y());
    if (p.x == -1 && p.y == -1) {
        return;
    }
    m_device.port.MoveTo(p.x, p.y - m_radius);
    (void)m_device.port.LineTo(p.x, p.y + m_radius);
    m_device.port.MoveTo(p.x - m_radius, p.y);
    (void)m_device.port.LineTo(p.x + m_radius, p.y);
}

tTickDrawer::tTickDrawer(const tGridDevice& device,
                         Edge edge,
                         double length,
                         tMarkLabelFormatter* labels)
    : m_device(device)
    , m_edge(edge)
    , m_labels(labels)
{
    const int pixels = static_cast<int>(std::clamp(device.PageLength(length), 0.0, 10000.0));
    // Device y grows downward: inward from the bottom edge is up.
    switch (edge) {
    case kLeft:
        m_dx = pixels;
        break;
    case kRight:
        m_dx = -pixels;
        break;
    case kBottom:
        m_dy = -pixels;
        break;
    case kTop:
        m_dy = pixels;
        break;
    }
}

void tTickDrawer::DrawAt(const QPointF& model)
{
    const plat::POINT p = m_device.Model(model.x(), model.y());
    if (p.x == -1 && p.y == -1) {
        return;
    }
    tPort& port = m_device.port;
    port.MoveTo(p.x + m_dx, p.y + m_dy);
    (void)port.LineTo(p.x, p.y);
    if (m_labels == nullptr) {
        return;
    }
    m_labels->SetPoint(model);
    // The position returns to the frame point, as DrawText is given no coordinates of its own.
    // Points along the left and right edges differ in y and take the second text, the others the
    // first.
    port.MoveTo(p.x, p.y);
    switch (m_edge) {
    case kLeft:
        port.SetTextAlignment(2, 1);
        port.DrawText(m_labels->SecondText());
        break;
    case kRight:
        port.SetTextAlignment(0, 1);
        port.DrawText(m_labels->SecondText());
        break;
    case kBottom:
        port.SetTextAlignment(1, 0);
        port.DrawText(m_labels->FirstText());
        break;
    case kTop:
        port.SetTextAlignment(1, 3);
        port.DrawText(m_labels->FirstText());
        break;
    }
}

// --- Axis values

std::vector<double> tGridAxisValues::AxisValues(double m1,
                                                double m2,
                                                double e1,
                                                double e2,
                                                double interval)
{
    std::vector<double> values;
    // Equal extents are refused with the unset values because the slope below would divide by
    // zero.
    if (!IsUsable(m1) || !IsUsable(m2) || !IsUsable(e1) || !IsUsable(e2) || !IsUsable(interval)
        || !(interval > 0.0) || e1 == e2) {
        return values;
    }
    const double h = (m2 - m1) / (e2 - e1);
    const double a = m1 - e1 * h;
    const bool ascending = e1 < e2;
    // These count intervals and lie inside the extents. For extents 1050 to 1420 and interval 100
    // they are 11 and 14; with a model range of 0 to 370, h is 1, a is -1050 and the values are
    // 50, 150, 250 and 350.
    const double first = ascending ? std::ceil(e1 / interval) : std::floor(e1 / interval);
    const double last = ascending ? std::floor(e2 / interval) : std::ceil(e2 / interval);
    const double count = (ascending ? last - first : first - last) + 1.0;
    // With no multiple inside, the count is 0: extents 110 to 190 and interval 100 give first 2
    // and last 1. Too many lines leave the list empty rather than cut short.
    if (!std::isfinite(count) || count <= 0.0 || count > kMaxValues) {
        return values;
    }
    const double step = ascending ? 1.0 : -1.0;
    // t steps through whole numbers and each value is computed from it, so rounding errors do not
    // add up along the axis.
    for (double t = first; ascending ? t <= last : t >= last; t += step) {
        values.push_back(a + h * (interval * t));
    }
    return values;
}

tGridAxisValues::tGridAxisValues(const tExtents& modelFrame,
                                 const tExtents& extents,
                                 double interval)
    : m_frame(modelFrame)
{
    // With either rectangle empty both lists stay empty and the Apply methods draw nothing;
    // otherwise each axis succeeds or fails on its own.
    if (modelFrame.IsEmpty() || extents.IsEmpty()) {
        return;
    }
    m_x = AxisValues(modelFrame.x1, modelFrame.x2, extents.x1, extents.x2, interval);
    m_y = AxisValues(modelFrame.y1, modelFrame.y2, extents.y1, extents.y2, interval);
}

void tGridAxisValues::ApplyAlongBottom(tGridMarkDrawer& drawer) const
{
    for (const double x : m_x) {
        drawer.DrawAt({x, m_frame.y1});
    }
}

void tGridAxisValues::ApplyAlongTop(tGridMarkDrawer& drawer) const
{
    for (const double x : m_x) {
        drawer.DrawAt({x, m_frame.y2});
    }
}

void tGridAxisValues::ApplyAlongLeft(tGridMarkDrawer& drawer) const
{
    for (const double y : m_y) {
        drawer.DrawAt({m_frame.x1, y});
    }
}

void tGridAxisValues::ApplyAlongRight(tGridMarkDrawer& drawer) const
{
    for (const double y : m_y) {
        drawer.DrawAt({m_frame.x2, y});
    }
}

void tGridAxisValues::ApplyAtIntersections(tGridMarkDrawer& drawer) const
{
    for (const double y : m_y) {
        for (const double x : m_x) {
            drawer.DrawAt({x, y});
        }
    }
}

// --- Graticule lines

bool FindGraticuleLines(double minLat,
                        double maxLat,
                        double minLon,
                        double maxLon,
                        double step,
                        double maxMeridians,
                        double maxParallels,
                        tGraticuleLines& lines)
{
    constexpr double kOneDegree = 0.017453292519943295;
    constexpr double kPi = 3.14159265358979323846;
    if (!IsUsable(step) || !(step > 0.0)) {
        return false;
    }
    // Lines are counted from the greatest down. With step 10, longitudes 12 to 37 start at 40 and
    // give 3 - 2 + 3 = 4 meridians: 40, 30, 20 and 10.
    double lonStart = std::floor(maxLon / step) * step + step;
    double meridians = std::floor(maxLon / step) - std::ceil(minLon / step) + 3.0;
    double latStart = std::floor(maxLat / step) * step + step;
    double parallels = std::floor(maxLat / step) - std::ceil(minLat / step) + 3.0;
    // A wide view with a coarse step ignores the bounds and starts at a full turn and the north
    // pole. A step of 0.5 radians gives 12 + 2 = 14 meridians and 6 parallels.
    if (step >= kOneDegree && (maxLat - minLat > kPi / 4.0 || maxLon - minLon > kPi / 4.0)) {
        lonStart = 2.0 * kPi;
        meridians = std::floor(2.0 * kPi / step) + 2.0;
        latStart = kPi / 2.0;
        parallels = std::floor(kPi / step);
    }
    // The negated comparisons also refuse NaN that comes from the bounds. The tests run before the
    // casts to int, and lines is untouched on false.
    if (!(meridians > 0.0) || !(parallels > 0.0) || meridians > maxMeridians
        || parallels > maxParallels) {
        return false;
    }
    lines = {lonStart, latStart, static_cast<int>(meridians), static_cast<int>(parallels)};
    return true;
}
