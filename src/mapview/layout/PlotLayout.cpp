/*
 * Computes what a printed map needs before anything is drawn. The template supplies the frame on
 * the sheet, the map window is the overlap of the view's full and visible extents, and from these
 * two follow the scale, the plot extents and finally the intervals. Each step reads members that
 * earlier steps left behind, and no setter or step runs the next one, so after a change the caller
 * must run the dependent steps again in the constructor's order. Unset numbers and empty extents
 * stand for "no value": a step that needs one leaves its own result unset, and Check turns the
 * first gap into a code.
 */
#include "mapview/layout/PlotLayout.h"

#include "comui/coord/PositionConverter.h"
#include "core/files/FileLocations.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/UnitsSettings.h"
#include "mapview/ArtistView.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/MapState.h"
#include "mapview/MapWindowGeometry.h"
#include "mapview/layout/LayoutTemplate.h"
#include "mapview/layout/NiceNumbers.h"
#include "platform/gdi/Font.h"
#include "platform/kernel/PrinterSheet.h"
#include "platform/kernel/Services.h"
#include "platform/kernel/Unset.h"

#include <algorithm>
#include <cmath>

using namespace layout_template;

namespace {

/// "The layout template for this paper could not be found ..."
constexpr int kMessageNoTemplate = 2918;
/// "No printer ..."
constexpr int kMessageNoPrinter = 2919;

const QPointF kUnsetPoint{kUnset, kUnset};

// Both tests are needed: the unset marker 1e308 is itself a finite number, while a failed
// computation can give infinity or NaN.
bool IsUsable(double value)
{
    return std::isfinite(value) && IsSet(value);
}

/// Empty, or without data: the view's full extents of no artist are the
/// unset corners.
bool IsNone(const tExtents& e)
{
    return e.IsEmpty() || !IsUsable(e.x1) || !IsUsable(e.y1) || !IsUsable(e.x2) || !IsUsable(e.y2);
}

// The sign is kept: extents whose corners are crossed give a negative width, which callers reject
// with a "greater than 0" test.
double Width(const tExtents& e)
{
    return e.x2 - e.x1;
}

double Height(const tExtents& e)
{
    return e.y2 - e.y1;
}

}  // namespace

// The order of the calls matters: the scale needs the template's frame and the map window, the
// plot extents need the scale, and the intervals need the scale and, for a projected system, the
// plot extents. The map window set in the initialiser list is only a start value that FitMapWindow
// replaces.
tPlotLayout::tPlotLayout(tBufferedArtistView& view,
                         tCommonSettings& settings,
                         tDisplayFormats& formats)
    : m_view(view)
    , m_settings(settings)
    , m_formats(formats)
    , m_scale(kUnset)
    , m_mapWindow(view.GetViewExtents())
    , m_gridInterval(kUnset)
    , m_latLongInterval(kUnset)
{
    if (const tMapState* state = GetMapState()) {
        // The values go in by position, so they must follow the member order of tSwitches, where
        // the graticule's crosses come before its ticks. Without a map state the defaults of
        // tSwitches stay.
        m_switches = {state->GetGridTicks(), state->GetGridCrosses(), state->GetGraticuleCrosses(),
                      state->GetGraticuleTicks()};
    }
    // A failed load has said why; Check then refuses the layout.
    static_cast<void>(LoadTemplate());
    FitMapWindow();
    ComputeScale();
    ComputePlotExtents();
    ComputeIntervals();
}

tPlotLayout::~tPlotLayout() = default;

// --- The template

bool tPlotLayout::ReadTemplatePath(const QString& path)
{
    if (path.isEmpty() || ReadLayoutName(path).isEmpty()) {
        m_templatePath.clear();
        return false;
    }
    m_templatePath = path;
    return true;
}

bool tPlotLayout::LoadTemplate()
{
    // Cleared first, so that every early return leaves the layout refused by Check. The values in
    // m_template are replaced only on success; after a failed reload the old ones are still there,
    // and this flag is what tells them apart from current ones.
    m_templateLoaded = false;
    const plat::PrinterSheet* printer = plat::Services::Find<plat::PrinterSheet>();
    const QSizeF sheet = printer != nullptr ? printer->GetSheetSize() : QSizeF(0.0, 0.0);
    // Written as a negated "greater than" so that NaN is refused too; a missing printer service
    // arrives here as a sheet of 0 by 0.
    if (!(sheet.width() > 0.0) || !(sheet.height() > 0.0)) {
        (void)CMessage::Error(LoadResString(kMessageNoPrinter)).Show();
        return false;
    }
    const QString folder = m_settings.GetFileLocations().GetConfigurationDirectory();
    if (!ReadTemplatePath(FindLayoutTemplate(sheet.width(), sheet.height(), folder))) {
        (void)CMessage::Error(LoadResString(kMessageNoTemplate)).Show();
        return false;
    }
    m_templateLoaded = true;
    ReadTemplate();
    return true;
}

// Expects m_templatePath to be set already. Each helper below resets its target before reading, so
// no value of a previously loaded template survives, and the result of the read can be ignored: an
// absent entry is no error here.
void tPlotLayout::ReadTemplate()
{
    const QString& path = m_templatePath;
    tTemplate& t = m_template;
    tFontSpec font(0, QString());
    t.rasterFont.reset();
    if (ReadIniFont(path, "Planform", "Raster Font", font)) {
        t.rasterFont = font;
    }
    const auto rect = [&path](const char* section, const char* key, tExtents& out) {
        out = tExtents(1);
        static_cast<void>(ReadIniRect(path, section, key, out));
    };
    const auto point = [&path](const char* section, const char* key, QPointF& out) {
        out = kUnsetPoint;
        static_cast<void>(ReadIniPoint(path, section, key, out));
    };
    const auto number = [&path](const char* key, double& out, double fallback) {
        out = fallback;
        static_cast<void>(ReadIniDouble(path, "Plan Window", key, out));
    };
    const auto text = [&path](const char* section, const char* key, QString& out) {
        out.clear();
        static_cast<void>(ReadIniString(path, section, key, out));
    };
    rect("Plan Window", "Best Fit", t.bestFit);
    number("Grid Tick Radius", t.gridTickRadius, kUnset);
    number("Grid Cut Radius", t.gridCutRadius, kUnset);
    text("Plan Window", "Grid Left Labels", t.gridLeftLabels);
    text("Plan Window", "Grid Right Labels", t.gridRightLabels);
    text("Plan Window", "Grid Bottom Labels", t.gridBottomLabels);
    text("Plan Window", "Grid Top Labels", t.gridTopLabels);
    // ComputeIntervals divides by this value, which is why it falls back to 2 and not to unset
    // like the radii.
    number("Grid Divisions", t.gridDivisions, 2.0);
    // No divisions, or a count that divides nothing, is not given.
    if (!(t.gridDivisions > 0.0) || !std::isfinite(t.gridDivisions)) {
        t.gridDivisions = 2.0;
    }
    rect("Frame", "Border 1", t.border1);
    rect("Frame", "Border 2", t.border2);
    rect("Frame", "Title", t.titleBox);
    rect("Frame", "North Arrow", t.northArrowBox);
    rect("Frame", "Scale", t.scaleBox);
    point("Frame", "File Label", t.fileLabelAt);
    point("Frame", "File Value", t.fileValueAt);
    point("Frame", "Date Label", t.dateLabelAt);
    point("Frame", "Date Value", t.dateValueAt);
    point("Frame", "Application", t.applicationAt);
    rect("Frame", "Logo", t.logoBox);
    point("Coord System", "Cursor", t.cursor);
    text("PWMF", "Filename", t.pictureFile);
    rect("PWMF", "Extents", t.pictureExtents);
}

// The scale, the map window and the intervals stay as they were; only the plot extents follow the
// new frame. With a larger frame at the same scale they cover more ground.
bool tPlotLayout::Reload()
{
    const bool loaded = LoadTemplate();
    ComputePlotExtents();
    return loaded;
}

// --- The coordinate system

const CtCoordinateSystem* tPlotLayout::System() const
{
    return m_settings.GetCoordSysSettings().GetCurrentSystem();
}

bool tPlotLayout::IsGeographic() const
{
    return m_settings.GetCoordSysSettings().IsGeographic();
}

// The converter takes and returns the y value first, so easting and northing swap places in the
// call. The outputs count only when the result is true.
bool tPlotLayout::GridToLatLong(double easting,
                                double northing,
                                double& latitude,
                                double& longitude) const
{
    const CtCoordinateSystem* system = System();
    if (system == nullptr || !IsUsable(easting) || !IsUsable(northing)) {
        return false;
    }
    CtPositionConverter converter(*system);
    double height = 0.0;
    return converter.Set(CtPosition::Form::Grid, northing, easting, 0.0)
           && converter.Get(CtPosition::Form::SystemLatLongHeight, latitude, longitude, height)
           && IsUsable(latitude) && IsUsable(longitude);
}

// The reverse of GridToLatLong, with the same order of y before x and the same rule for the
// outputs.
bool tPlotLayout::LatLongToGrid(double latitude,
                                double longitude,
                                double& easting,
                                double& northing) const
{
    const CtCoordinateSystem* system = System();
    if (system == nullptr || !IsUsable(latitude) || !IsUsable(longitude)) {
        return false;
    }
    CtPositionConverter converter(*system);
    double height = 0.0;
    return converter.Set(CtPosition::Form::SystemLatLongHeight, latitude, longitude, 0.0)
           && converter.Get(CtPosition::Form::Grid, northing, easting, height) && IsUsable(easting)
           && IsUsable(northing);
}

// The point goes in and comes out in the same form; the trip through the converter serves to find
// points that the system does not accept. The output is written only on success.
bool tPlotLayout::ModelToGrid(const QPointF& model, QPointF& grid) const
{
    const CtCoordinateSystem* system = System();
    if (system == nullptr) {
        return false;
    }
    CtPositionConverter converter(*system);
    double northing = 0.0;
    double easting = 0.0;
    double height = 0.0;
    if (!converter.Set(CtPosition::Form::Grid, model.y(), model.x(), 0.0)
        || !converter.Get(CtPosition::Form::Grid, northing, easting, height) || !IsUsable(easting)
        || !IsUsable(northing)) {
        return false;
    }
    grid = {easting, northing};
    return true;
}

// One factor serves the whole window, taken at the latitude of its centre. It changes when the
// window moves north or south, so page heights of a geographic map change with it even at the same
// scale.
double tPlotLayout::GeographicFactor() const
{
    if (!IsGeographic() || m_mapWindow.IsEmpty()) {
        return 1.0;
    }
    return GeographicXScale(m_mapWindow.Centre().y());
}

double tPlotLayout::GroundWidthOfWindow() const
{
    return tMapWindowGeometry::GroundWidth(m_mapWindow, System());
}

// --- The computations

void tPlotLayout::FitMapWindow()
{
    // If one of the two extents has no data the other is used alone; if both lack data, the test
    // further down empties the window.
    const tExtents full = m_view.GetFullExtents(false);
    const tExtents visible = m_view.GetViewExtents();
    tExtents window(1);
    if (IsNone(full)) {
        window = visible;
    } else if (IsNone(visible)) {
        window = full;
    } else {
        // The overlap of both extents: the larger of the lower corners and the smaller of the
        // upper ones. For x ranges 0 to 100 and 60 to 200 this gives 60 to 100. Ranges that do not
        // meet, such as 0 to 100 and 150 to 200, give 150 to 100, a negative width that the next
        // test turns into an empty window.
        window.Set(std::max(full.x1, visible.x1), std::max(full.y1, visible.y1),
                   std::min(full.x2, visible.x2), std::min(full.y2, visible.y2));
    }
    if (IsNone(window) || !(Width(window) > 0.0) || !(Height(window) > 0.0)) {
        window = tExtents(1);
    }
    m_mapWindow = window;
}

void tPlotLayout::ComputeScale()
{
    m_scale = kUnset;
    if (m_mapWindow.IsEmpty() || !(Width(m_mapWindow) > 0.0) || !(Height(m_mapWindow) > 0.0)
        || m_template.bestFit.IsEmpty()) {
        return;
    }
    const double sx = Width(m_template.bestFit) / Width(m_mapWindow);
    const double sy = Height(m_template.bestFit) / (Height(m_mapWindow) * GeographicFactor());
    // The tighter direction decides. For a projected system, a frame of 0.2 by 0.1 and a window of
    // 2000 by 2000 give 0.0001 and 0.00005, and 0.00005 is taken.
    m_scale = std::min(sx, sy);
    if (!IsUsable(m_scale) || !(m_scale > 0.0)) {
        m_scale = kUnset;
        return;
    }
    const int scaleFormat = m_settings.GetDisplayStyle().GetScaleFormat();
    // A projected scale is the ratio itself, so it can be capped directly: 3 becomes 1, or 1/12
    // with scale format 1. A geographic scale is a page length per radian and is normally far
    // above 1, so it must not be capped here.
    if (!IsGeographic() && m_scale > 1.0) {
        m_scale = scaleFormat == 1 ? 1.0 / 12.0 : 1.0;
    }
    // Rounding works on the ratio of page to ground and not on m_scale, because the two differ in
    // a geographic system; SetScaleRatio converts the rounded ratio back.
    SetScaleRatio(nice_numbers::RoundScaleRatio(GetScaleRatio(), scaleFormat));
}

double tPlotLayout::GetScaleRatio() const
{
    if (!IsUsable(m_scale) || m_mapWindow.IsEmpty()) {
        return kUnset;
    }
    if (!IsGeographic()) {
        return m_scale;
    }
    const double ground = GroundWidthOfWindow();
    if (!IsUsable(ground) || !(ground > 0.0)) {
        return kUnset;
    }
    // Page width over ground width. With a scale of 20 per radian, a window 0.01 radian wide and
    // 50000 m of ground, this is 0.2 / 50000 = 0.000004, or 1:250000.
    return m_scale * Width(m_mapWindow) / ground;
}

void tPlotLayout::SetScaleRatio(double ratio)
{
    // A ratio that is not a positive number would mirror or collapse the
    // map: it unsets the scale.
    if (!IsUsable(ratio) || !(ratio > 0.0)) {
        m_scale = kUnset;
        return;
    }
    if (!IsGeographic()) {
        m_scale = ratio;
        return;
    }
    const double ground = GroundWidthOfWindow();
    const double width = m_mapWindow.IsEmpty() ? 0.0 : Width(m_mapWindow);
    // Exact inverse of GetScaleRatio: 0.000004 * 50000 / 0.01 gives the scale of 20 again. The
    // result depends on the current map window, so the same ratio means another m_scale once the
    // window has changed.
    m_scale = IsUsable(ground) && width > 0.0 ? ratio * ground / width : kUnset;
    if (!IsUsable(m_scale) || !(m_scale > 0.0)) {
        m_scale = kUnset;
    }
}

QPointF tPlotLayout::GetMapSizeOnPage() const
{
    if (!IsUsable(m_scale) || m_mapWindow.IsEmpty()) {
        return kUnsetPoint;
    }
    // Must agree with the scaling in MapToPage. With a scale of 10 and a factor of 0.5, a window
    // of 0.02 by 0.01 radian measures 0.2 by 0.2 on the page.
    return {Width(m_mapWindow) * m_scale, Height(m_mapWindow) * m_scale / GeographicFactor()};
}

QPointF tPlotLayout::GetMapFrameSize() const
{
    // The flag is tested as well as the frame, since a failed reload leaves the previous
    // template's frame in place.
    if (!m_templateLoaded || m_template.bestFit.IsEmpty()) {
        return kUnsetPoint;
    }
    return {Width(m_template.bestFit), Height(m_template.bestFit)};
}

bool tPlotLayout::GetMapToPageTransform(tMatrix& transform, tExtents& frame)
{
    return MapToPage(transform, frame);
}

bool tPlotLayout::MapToPage(tMatrix& transform, tExtents& frame) const
{
    if (m_mapWindow.IsEmpty() || !IsUsable(m_scale) || m_template.bestFit.IsEmpty()) {
        return false;
    }
    const QPointF map = m_mapWindow.Centre();
    const QPointF page = m_template.bestFit.Centre();
    // The window's centre is moved to the origin, scaled there and then moved to the frame's
    // centre, so the two centres coincide whatever the scale. With centres (5000, 3000) and (0.1,
    // 0.15) and a projected scale of 0.0001, the point (5500, 3000) becomes (500, 0), then (0.05,
    // 0), then (0.15, 0.15).
    tMatrix m;
    m.SetIdentity();
    m.Translate(-map.x(), -map.y(), 0.0);
    m.Scale(m_scale, m_scale / GeographicFactor(), 1.0);
    m.Translate(page.x(), page.y(), 0.0);
    transform = m;
    frame = m_template.bestFit;
    return true;
}

// Finds the area that the whole frame shows by taking two of its corners back through the inverse
// transform; two are enough because the transform only shifts and scales. The area can exceed the
// map window: at 0.0001 a frame 0.2 wide shows 2000 units even if the window is 1500 wide. Every
// failure leaves the extents empty.
void tPlotLayout::ComputePlotExtents()
{
    m_plotExtents = tExtents(1);
    tMatrix toPage;
    tExtents frame(1);
    if (!m_templateLoaded || !MapToPage(toPage, frame) || !toPage.IsInvertible()) {
        return;
    }
    const tMatrix toModel = toPage.Inverse();
    const QPointF a = toModel.TransformPoint(frame.x1, frame.y1);
    const QPointF b = toModel.TransformPoint(frame.x2, frame.y2);
    if (!IsUsable(a.x()) || !IsUsable(a.y()) || !IsUsable(b.x()) || !IsUsable(b.y())) {
        return;
    }
    if (IsGeographic()) {
        // Model coordinates are longitude (x) and latitude (y) in radians here and need no
        // conversion.
        m_plotExtents.Set(a.x(), a.y(), b.x(), b.y());
        return;
    }
    // Model coordinates of a projected system are its easting and northing;
    // a corner the projection cannot take leaves the extents empty.
    QPointF gridA;
    QPointF gridB;
    if (ModelToGrid(a, gridA) && ModelToGrid(b, gridB)) {
        m_plotExtents.Set(gridA.x(), gridA.y(), gridB.x(), gridB.y());
    }
}

void tPlotLayout::ComputeIntervals()
{
    m_gridInterval = kUnset;
    m_latLongInterval = kUnset;
    if (!IsUsable(m_scale) || m_template.bestFit.IsEmpty()) {
        return;
    }
    const double shorter =
        std::min(std::abs(Width(m_template.bestFit)), std::abs(Height(m_template.bestFit)));
    // Frame length over scale gives the ground length, which is then split into divisions: 0.2 /
    // 0.0001 / 2 = 1000 before rounding to a nice value. In a geographic system the scale is per
    // radian, so the result is an angle.
    const double interval = shorter / m_scale / m_template.gridDivisions;
    if (!IsUsable(interval) || !(interval > 0.0)) {
        return;
    }
    double latLong = kUnset;
    if (IsGeographic()) {
        latLong = interval;
    } else if (!m_plotExtents.IsEmpty()) {
        double lat1 = 0.0;
        double lat2 = 0.0;
        double lon = 0.0;
        // Measures one grid interval as an angle by stepping north from the upper-left corner and
        // comparing latitudes; 1000 m come to roughly 0.00016 radian. The longitude is not used.
        // If either point does not convert, the angle interval stays unset while the grid interval
        // is still set.
        if (GridToLatLong(m_plotExtents.x1, m_plotExtents.y2, lat1, lon)
            && GridToLatLong(m_plotExtents.x1, m_plotExtents.y2 + interval, lat2, lon)) {
            latLong = std::abs(lat2 - lat1);
        }
    }
    m_gridInterval = nice_numbers::NiceGridInterval(
        interval, m_settings.GetUnitsSettings().GetCoordinateUnits());
    if (IsUsable(latLong)) {
        m_latLongInterval =
            nice_numbers::NiceAngleInterval(latLong, m_settings.GetDisplayStyle().GetAngleFormat());
    }
}

// Without a system the result is a default position; with one but without a usable corner it is an
// unset position that still belongs to the system.
CtPosition tPlotLayout::CornerPosition(double x, double y) const
{
    const CtCoordinateSystem* system = System();
    if (system == nullptr) {
        return {};
    }
    if (m_plotExtents.IsEmpty()) {
        return CtPosition(*system);
    }
    CtPositionConverter converter(*system);
    // Both forms take the y value (latitude or northing) first.
    const CtPosition::Form form =
        IsGeographic() ? CtPosition::Form::SystemLatLongHeight : CtPosition::Form::Grid;
    if (!converter.Set(form, y, x, 0.0)) {
        return CtPosition(*system);
    }
    return converter.GetPosition();
}

CtPosition tPlotLayout::GetLowerLeftPosition() const
{
    return CornerPosition(m_plotExtents.x1, m_plotExtents.y1);
}

CtPosition tPlotLayout::GetUpperRightPosition() const
{
    return CornerPosition(m_plotExtents.x2, m_plotExtents.y2);
}

// Shifts the window without resizing it. If both corners were changed, the upper-right one wins
// and the other is ignored. The plot extents are not updated here, so ComputePlotExtents must
// follow; a second call with the same corners before that would shift the window again.
void tPlotLayout::MoveByCorners(const QPointF& lowerLeft, const QPointF& upperRight)
{
    if (m_plotExtents.IsEmpty() || m_mapWindow.IsEmpty()) {
        return;
    }
    // Smaller differences count as unchanged. The angle is in radians, and 1e-10 is less than a
    // millimetre on the ground.
    const double tolerance = IsGeographic() ? 1e-10 : 0.01;
    const auto moved = [tolerance](const QPointF& given, double x, double y) {
        return std::abs(given.x() - x) >= tolerance || std::abs(given.y() - y) >= tolerance;
    };
    QPointF change;
    if (moved(upperRight, m_plotExtents.x2, m_plotExtents.y2)) {
        change = {upperRight.x() - m_plotExtents.x2, upperRight.y() - m_plotExtents.y2};
    } else if (moved(lowerLeft, m_plotExtents.x1, m_plotExtents.y1)) {
        change = {lowerLeft.x() - m_plotExtents.x1, lowerLeft.y() - m_plotExtents.y1};
    } else {
        return;
    }
    // This also stops a corner given as unset: 1e308 less an ordinary coordinate is still 1e308 in
    // a double.
    if (!IsUsable(change.x()) || !IsUsable(change.y())) {
        return;
    }
    m_mapWindow.Set(m_mapWindow.x1 + change.x(), m_mapWindow.y1 + change.y(),
                    m_mapWindow.x2 + change.x(), m_mapWindow.y2 + change.y());
}

// The order decides which reason is reported, and later tests rely on earlier ones: the divisions
// by the intervals are reached only after both have proved usable and above 0. The window is
// tested again because SetMapWindow stores what it is given.
int tPlotLayout::Check() const
{
    if (!m_templateLoaded) {
        return kCheckNoTemplate;
    }
    if (m_mapWindow.IsEmpty()) {
        return kCheckNoMapWindow;
    }
    if (!(m_mapWindow.x1 < m_mapWindow.x2)) {
        return kCheckMapWindowX;
    }
    if (!(m_mapWindow.y1 < m_mapWindow.y2)) {
        return kCheckMapWindowY;
    }
    if (!IsUsable(m_scale) || !(m_scale > 0.0)) {
        return kCheckNoScale;
    }
    // Both intervals are required even when the graticule switches are off, so a failed angle
    // computation alone refuses the layout.
    if (!IsUsable(m_gridInterval) || !IsUsable(m_latLongInterval)) {
        return kCheckNoInterval;
    }
    if (!(m_gridInterval > 0.0) || !(m_latLongInterval > 0.0)) {
        return kCheckIntervalNotPositive;
    }
    if (m_switches.gridTicks || m_switches.gridCrosses) {
        const double longer = std::max(Width(m_mapWindow), Height(m_mapWindow));
        // A window 60000 long with an interval of 100 gives 600 lines and is refused; exactly 500
        // still passes.
        if (longer / m_gridInterval > kMaxGridLines) {
            return kCheckTooManyGridLines;
        }
    }
    if ((m_switches.graticuleCrosses || m_switches.graticuleTicks) && !m_plotExtents.IsEmpty()) {
        double lat1 = 0.0;
        double lon1 = 0.0;
        double lat2 = 0.0;
        double lon2 = 0.0;
        // Meridians are counted along the upper edge only. If a corner does not convert, the count
        // is skipped and the layout passes this test.
        if (GridToLatLong(m_plotExtents.x1, m_plotExtents.y2, lat1, lon1)
            && GridToLatLong(m_plotExtents.x2, m_plotExtents.y2, lat2, lon2)
            && std::abs(lon2 - lon1) / m_latLongInterval > kMaxMeridians) {
            return kCheckTooManyMeridians;
        }
    }
    return kCheckOk;
}

// Does nothing without a map state. The constructor does not take the title from that state, so
// SetTitle has to come first or the caption is overwritten with an empty one.
void tPlotLayout::StoreSettings() const
{
    tMapState* state = GetMapState();
    if (state == nullptr) {
        return;
    }
    state->SetCaption(m_title);
    state->SetGridTicks(m_switches.gridTicks);
    state->SetGridCrosses(m_switches.gridCrosses);
    state->SetGraticuleCrosses(m_switches.graticuleCrosses);
    state->SetGraticuleTicks(m_switches.graticuleTicks);
}
