/*
 * Measures a line clicked out on the map and shows its length, direction and area as idle text.
 * tMeasureTool snaps each press to a point and passes it both to tRubberBand, which draws the
 * line, and to the position statistics, whose results go to tMeasureStatus for formatting. Pointer
 * moves only shift the band's floating end and, after the first point, the readout. The band is on
 * the view from the first press until Cancel. In the other direction, tMeasureStatus resets the
 * tool when the coordinate system changes.
 */
#include "mapview/MeasureTool.h"

#include "comui/coord/PositionStatistics.h"
#include "comui/fields/AreaField.h"
#include "comui/fields/DistanceField.h"
#include "core/formats/BearingField.h"
#include "core/formats/DisplayFormats.h"
#include "core/messages/ResString.h"
#include "core/messages/StatusBarText.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/UnitsSettings.h"
#include "graphics/geometry/Clip.h"
#include "graphics/paint/PortView.h"
#include "mapview/ArtistLayer.h"
#include "mapview/ArtistManagerBase.h"
#include "mapview/ArtistView.h"
#include "mapview/XorStrokes.h"
#include "platform/kernel/Services.h"
#include "platform/user/InputMessages.h"

#include <utility>

namespace {

// Labels of the readout's parts.
constexpr int kDistanceLabel = 8028;
constexpr int kDirectionLabel = 8029;
constexpr int kAreaLabel = 8030;

/// Statistics of positions on the ellipsoid.
constexpr int kEllipsoidStatistics = 1;

tCommonSettings& Settings()
{
    return plat::Services::Get<tCommonSettings>();
}

/// The bounding pixels of a segment, both ends included.
QRect PixelsOf(const QPoint& a, const QPoint& b)
{
    return QRect(a, b).normalized();
}

}  // namespace

// --- tRubberBand

tRubberBand::tRubberBand(tArtistView& view)
    : m_view(view)
{
    SetDirectDraw(true);
}

std::optional<std::pair<QPoint, QPoint>> tRubberBand::SegmentToDevice(const tPortView* layer,
                                                                      const QPointF& a,
                                                                      const QPointF& b) const
{
    // Unset coordinates can arrive here because points are stored as they come; such a segment is
    // skipped in drawing and in invalidation alike.
    if (layer == nullptr || !IsSet(a.x()) || !IsSet(a.y()) || !IsSet(b.x()) || !IsSet(b.y())) {
        return std::nullopt;
    }
    const tMatrix& full = layer->GetViewport()->GetFull();
    const QPointF from = full.TransformPoint(a.x(), a.y());
    const QPointF to = full.TransformPoint(b.x(), b.y());
    plat::POINT first;
    plat::POINT second;
    // Clipped while still in doubles: at a close zoom an end far outside the window can lie beyond
    // what a pixel coordinate can hold. A line that misses the square altogether gives no segment.
    if (!ClipLineToSquare(from.x(), from.y(), to.x(), to.y(), first, second, kPixelMax,
                          kPixelMin)) {
        return std::nullopt;
    }
    return std::make_pair(QPoint(first.x, first.y), QPoint(second.x, second.y));
}

QRect tRubberBand::SegmentRect(const QPointF& a, const QPointF& b) const
{
    // Uses the layer the view has for the band, so the band must be on the view for its pixels to
    // be found. Without a segment the answer is an empty rectangle, which Show ignores.
    const auto segment = SegmentToDevice(m_view.FindLayer(this), a, b);
    return segment ? PixelsOf(segment->first, segment->second) : QRect();
}

QRect tRubberBand::FloatingRect() const
{
    return m_floatingShown ? SegmentRect(m_lastPoint, m_floatingPoint) : QRect();
}

// Only asks for a repaint; the strokes themselves come from DrawDirect. The rectangle is cut to
// the client area first, so a segment wholly outside the window causes no paint.
void tRubberBand::Show(const QRect& rect) const
{
    const QSize client = m_view.GetWindow().GetClientSize();
    const QRect shown = rect.intersected(QRect(QPoint(0, 0), client));
    if (!shown.isEmpty()) {
        m_view.GetWindow().InvalidateOverlay(shown);
    }
}

void tRubberBand::AddPoint(const QPointF& point, bool draw)
{
    m_points.push_back(point);
    // Both rectangles are taken before m_lastPoint and m_floatingShown change, as they depend on
    // the old values: the floating line to be removed starts at the previous point, and so does
    // the new fixed segment.
    const QRect floating = FloatingRect();
    const QRect segment = m_points.size() >= 2 ? SegmentRect(m_lastPoint, point) : QRect();
    m_lastPoint = point;
    m_floatingShown = false;
    if (draw) {
        Show(floating);
        Show(segment);
    }
}

void tRubberBand::SetFloating(const QPointF& point, bool draw)
{
    // The floating line starts at the last fixed point, so without one there is nothing to draw
    // from.
    if (m_points.empty()) {
        return;
    }
    const QRect before = FloatingRect();
    m_floatingPoint = point;
    m_floatingShown = true;
    if (draw) {
        // The old place is repainted as well as the new one, otherwise the previous floating line
        // would stay on the window.
        Show(before);
        Show(FloatingRect());
    }
}

void tRubberBand::Clear(bool draw)
{
    // The covered pixels are collected before the points go, since they cannot be worked out
    // afterwards. Empty rectangles add nothing to the union.
    QRect covered = FloatingRect();
    for (std::size_t i = 1; i < m_points.size(); ++i) {
        covered |= SegmentRect(m_points[i - 1], m_points[i]);
    }
    m_points.clear();
    m_floatingShown = false;
    m_lastPoint = QPointF(kUnset, kUnset);
    if (draw) {
        Show(covered);
    }
}

// Converts the stored model points again at each draw, so the band follows a zoom or pan without
// being told. With a single point only the floating line can appear.
void tRubberBand::DrawDirect(tPortView* layer,
                             const tExtents& /*rect*/,
                             bool /*erase*/,
                             plat::DeviceContext* dc)
{
    if (dc == nullptr || layer == nullptr || m_points.empty()) {
        return;
    }
    const tXorColours colours = tXorColours::FromWindowColour();
    for (std::size_t i = 1; i < m_points.size(); ++i) {
        if (const auto segment = SegmentToDevice(layer, m_points[i - 1], m_points[i])) {
            XorDottedLine(*dc, segment->first, segment->second, false, colours);
        }
    }
    if (m_floatingShown) {
        if (const auto segment = SegmentToDevice(layer, m_lastPoint, m_floatingPoint)) {
            XorDottedLine(*dc, segment->first, segment->second, true, colours);
        }
    }
}

tExtents tRubberBand::GetExtents(tPortView* /*layer*/, int /*mode*/)
{
    // Answers empty extents however many points the band holds, so its reach cannot be learned
    // from here.
    return tExtents(1);
}

// --- tMeasureStatus

tMeasureStatus::tMeasureStatus(tMeasureTool& tool, tIdleTextWriter writer)
    : m_tool(tool)
    , m_writer(std::move(writer))
{
    // The fields must exist before a settings change or the tool's first UpdateStatus formats with
    // them. No text is written here; that first UpdateStatus does it.
    MakeFormatters();
    tCommonSettings& settings = Settings();
    m_unitsSubscription =
        settings.GetUnitsSettings().SubscribeScoped(this, &tMeasureStatus::OnUnitsChanged);
    m_styleSubscription =
        settings.GetDisplayStyle().SubscribeScoped(this, &tMeasureStatus::OnDisplayStyleChanged);
    m_systemSubscription = settings.GetCoordSysSettings().SubscribeScoped(
        this, &tMeasureStatus::OnCoordinateSystemChanged);
}

tMeasureStatus::~tMeasureStatus() = default;

// Replaces all three fields, taking them from the display formats when that service is found and
// plain ones otherwise. Text already built does not change, so callers must have it formatted
// again.
void tMeasureStatus::MakeFormatters()
{
    tDisplayFormats* formats = plat::Services::Find<tDisplayFormats>();
    if (formats == nullptr) {
        m_distanceField = std::make_unique<CtDistanceField>();
        m_angleField = std::make_unique<tBearingField>();
        m_areaField = std::make_unique<CtAreaField>();
    } else {
        m_distanceField = formats->CreateDistanceField();
        m_angleField = formats->CreateBearingField();
        m_areaField = formats->CreateAreaField();
    }
    (void)m_angleField->SetAngleFormat(CtAngleField::kDegreesMinutesSeconds);
    // Applied to either kind of field, so the direction reads in whole seconds whatever the
    // display formats chose.
    m_angleField->SetDecimals(0);
}

void tMeasureStatus::Set(double distance, double direction, const CtPosition& position, double area)
{
    m_distance = distance;
    m_direction = direction;
    m_position = position;
    // An unset area leaves the last one standing; FloatTo relies on this to change only distance,
    // direction and position.
    if (IsSet(area)) {
        m_area = area;
    }
    UpdateText();
}

void tMeasureStatus::UpdateText()
{
    // The direction is relative to the user's north at the reference
    // position.
    tPoint3 reference(kUnset, kUnset, kUnset);
    double latitude = kUnset;
    double longitude = kUnset;
    double height = kUnset;
    // The reference is filled only when the conversion succeeds, so a failure leaves all three
    // parts unset rather than some of them.
    if (m_position.GetLatLongHeight(latitude, longitude, height)) {
        reference = tPoint3(latitude, longitude, height);
    }
    QString direction;
    if (IsSet(m_direction)) {
        m_angleField->SetPosition(reference);
        m_angleField->SetValue(m_direction);
        direction = m_angleField->GetText();
    } else {
        direction = Settings().GetDisplayStyle().GetNullString();
    }
    QString text = LoadResString(kDistanceLabel) + u' ' + m_distanceField->FormatValue(m_distance)
                   + QStringLiteral(", ") + LoadResString(kDirectionLabel) + u' ' + direction;
    // An area of zero or an unset one drops the third part, leaving distance and direction.
    if (IsSet(m_area) && m_area > 0.0) {
        text += QStringLiteral(", ") + LoadResString(kAreaLabel) + u' '
                + m_areaField->FormatValue(m_area);
    }
    m_text = text;
    Write();
}

void tMeasureStatus::Write() const
{
    // A writer given at construction takes the place of the status bar. With neither, the text
    // just stays in m_text.
    if (m_writer) {
        m_writer(m_text);
    } else if (tStatusBarText* bar = tStatusBarText::Find()) {
        bar->SetIdleText(m_text);
    }
}

void tMeasureStatus::OnUnitsChanged(std::uint16_t /*bits*/)
{
    // New units change only how the stored numbers are written; the measurement goes on with its
    // points.
    MakeFormatters();
    UpdateText();
}

void tMeasureStatus::OnDisplayStyleChanged(std::uint16_t /*bits*/)
{
    MakeFormatters();
    UpdateText();
}

void tMeasureStatus::OnCoordinateSystemChanged(std::uint8_t /*kind*/)
{
    // The order matters twice. Reset formats a readout, so the new fields must be there first; and
    // it writes that readout through Set, so the text can be emptied only afterwards.
    MakeFormatters();
    m_tool.Reset();
    m_text.clear();
    Write();
}

// --- tMeasureTool

tMeasureTool::tMeasureTool(tArtistView& view,
                           tArtistManagerBase& artistManager,
                           tIdleTextWriter writer)
    : tMapTool(view)
    , m_artistManager(artistManager)
    , m_rubberBand(std::make_unique<tRubberBand>(view))
{
    // UpdateStatus reads the statistics and writes through the status, so both must be made before
    // it is called.
    MakeStatistics();
    m_status = std::make_unique<tMeasureStatus>(*this, std::move(writer));
    UpdateStatus();
}

tMeasureTool::~tMeasureTool()
{
    // The view was given a bare pointer to the band, which this tool owns. It has to be taken off
    // here, because the base destructor runs when the band is already gone.
    tMeasureTool::Cancel();
}

void tMeasureTool::MakeStatistics()
{
    const CtCoordinateSystem system = Settings().GetCoordSysSettings().GetHolder();
    // A new object each time, which both forgets the points added so far and picks up the
    // coordinate system now in the settings.
    m_statistics = std::make_unique<CtPositionStatistics>(kEllipsoidStatistics, system);
}

CtPosition tMeasureTool::ToPosition(const QPointF& point)
{
    // An unset point becomes an empty position instead of being converted.
    if (!IsSet(point.x()) || !IsSet(point.y())) {
        return {};
    }
    const tCommonSettings& settings = Settings();
    return settings.GetCoordSysSettings().DisplayToPosition(
        tPoint3(point.x(), point.y(), 0.0), settings.GetUnitsSettings().GetAltitudeReference());
}

QPointF tMeasureTool::Snap(int x, int y)
{
    return m_artistManager.SnapToData(View().PickExtents(x, y), View());
}

void tMeasureTool::OnButtonDown(unsigned /*flags*/, int x, int y)
{
    if (!IsCaptured()) {
        // The first press of a measurement: the band goes onto the view,
        // and the tool keeps its gesture without holding the pointer.
        View().AddArtist(m_rubberBand.get(), 0);
        BeginCapture();
        // Has to follow BeginCapture, which makes the window hold the pointer. IsCaptured stays
        // true, and that is how later presses know that the band is already on the view.
        View().GetWindow().SetPointerCapture(false);
        // In the system of now, which may have come after the tool.
        MakeStatistics();
        m_measuring = true;
    } else if (!m_measuring) {
        // The last line was ended by a double-click: a new one.
        Reset();
        // Set after Reset, which clears it.
        m_measuring = true;
    }
    AddMeasurePoint(Snap(x, y));
}

void tMeasureTool::AddMeasurePoint(const QPointF& point)
{
    // The band invalidates only when the count answered is 0, so under an outer update lock it
    // changes without asking for a paint. Each lock here needs its unlock.
    const bool draw = View().LockUpdateCount() == 0;
    m_rubberBand->AddPoint(point, draw);
    View().UnlockUpdateCount();
    ++m_pointCount;
    m_lastPosition = ToPosition(point);
    (void)m_statistics->Add(m_lastPosition);
    UpdateStatus();
}

void tMeasureTool::OnMove(unsigned /*flags*/, int x, int y)
{
    FloatTo(Snap(x, y));
}

void tMeasureTool::FloatTo(const QPointF& point)
{
    // After a double-click, or before the first press, moves leave the band and readout alone.
    if (!m_measuring || m_pointCount <= 0) {
        return;
    }
    const bool draw = View().LockUpdateCount() == 0;
    m_rubberBand->SetFloating(point, draw);
    View().UnlockUpdateCount();
    // With one point the readout runs live from that point to the pointer. From the second point
    // on it keeps the totals of the fixed points, and only the floating line moves.
    if (m_pointCount == 1) {
        double distance = kUnset;
        double direction = kUnset;
        if (!CtPositionStatistics::Measure(m_lastPosition, ToPosition(point), distance,
                                           direction)) {
            // Both are put back to unset, so that nothing a failed measurement may have written is
            // shown.
            distance = kUnset;
            direction = kUnset;
        }
        m_status->Set(distance, direction, m_lastPosition, kUnset);
    }
}

void tMeasureTool::OnDoubleClick(unsigned /*flags*/, int /*x*/, int /*y*/)
{
    // Adds no point and keeps the capture, so the finished line and its readout stay until the
    // next press starts a new one or Cancel removes them.
    m_measuring = false;
}

bool tMeasureTool::OnKeyDown(unsigned key, unsigned /*repeat*/, unsigned /*flags*/)
{
    if (key != plat::VK_ESCAPE) {
        return false;
    }
    // Escape counts as consumed even when nothing is being measured and Cancel returns at once.
    Cancel();
    return true;
}

void tMeasureTool::Cancel()
{
    if (!IsCaptured()) {
        return;
    }
    // Comes before RemoveArtist, because clearing the band looks up its layer in the view to find
    // the pixels to repaint.
    Reset();
    EndCapture();
    View().RemoveArtist(m_rubberBand.get());
}

// Empties the measurement but leaves the capture and the band on the view, so the next press can
// start again without adding it a second time.
void tMeasureTool::Reset()
{
    const bool draw = View().LockUpdateCount() == 0;
    m_rubberBand->Clear(draw);
    View().UnlockUpdateCount();
    m_pointCount = 0;
    m_lastPosition = CtPosition();
    MakeStatistics();
    m_measuring = false;
    // Last, so that the readout is built from the new, empty statistics.
    UpdateStatus();
}

void tMeasureTool::UpdateStatus()
{
    // The constructor makes the status after the statistics; a call before it exists does nothing.
    if (!m_status) {
        return;
    }
    const CtPosition reference = m_statistics->GetReferencePosition();
    m_status->Set(m_statistics->GetLength(), m_statistics->GetDirection(), reference,
                  m_statistics->GetArea());
}
