#include "comui/coord/PositionConverter.h"
#include "comui/fields/DistanceField.h"
#include "comui/fields/Units.h"
#include "core/formats/DisplayFormats.h"
#include "core/messages/FormatMessage.h"
#include "core/messages/ResString.h"
#include "core/messages/StatusBarText.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/UnitsSettings.h"
#include "core/text/ScaleField.h"
#include "core/text/ValueFormats.h"
#include "data/selection/SelectionManager.h"
#include "mapview/MapWindowGeometry.h"
#include "mapview/ui/MapDocument.h"
#include "mapview/ui/MapView.h"
#include "mapview/ui/MapViewWindow.h"
#include "platform/kernel/Services.h"
#include "platform/kernel/Unset.h"

#include <algorithm>
#include <cmath>

// The view of the Map view: zoom, the map state's view, the caption, the
// selected point followed, a change of coordinate system and the pointer's
// position.

using map_view::CentreToDisplay;
using map_view::CurrentSystem;
using map_view::IsGeographicSystem;
using map_view::IsSetPoint;
using map_view::NullText;
using map_view::Settings;

namespace {

/// A display point of one system as display coordinates of the current
/// system; unset when either side cannot take it.
QPointF ConvertDisplayPoint(const CtCoordinateSystem& from, const QPointF& point)
{
    if (!IsSetPoint(point)) {
        return {kUnset, kUnset};
    }
    CtPositionConverter converter(from);
    const CtPosition::Form form =
        from.IsGeographic() ? CtPosition::Form::SystemLatLongHeight : CtPosition::Form::Grid;
    if (!converter.Set(form, point.y(), point.x(), 0.0)) {
        return {kUnset, kUnset};
    }
    const tPoint3 display =
        Settings().GetCoordSysSettings().PositionToDisplay(&converter.GetPosition());
    if (!IsSet(display.x) || !IsSet(display.y)) {
        return {kUnset, kUnset};
    }
    return {display.x, display.y};
}

}  // namespace

// --- The view and the map state

bool CMapView::HasClientArea() const
{
    return !m_window->GetClientSize().isEmpty();
}

tMapWindowGeometry CMapView::MakeMapWindowGeometry() const
{
    return tMapWindowGeometry(m_view->GetViewExtents(), m_view->GetViewDeviceExtents(),
                              IsGeographicSystem(), CurrentSystem());
}

void CMapView::ZoomToFullExtents()
{
    tExtents extents = m_view->GetFullExtents(false);
    if (IsEmptyExtents(extents)) {
        extents = m_dataExtents;
    }
    if (IsEmptyExtents(extents)) {
        return;
    }
    m_view->ZoomToExtents(extents);
}

void CMapView::OnViewChanged()
{
    // The user's view from now on: no earlier fit comes back.
    m_fitBeforeShown.reset();
    if (m_mapState != nullptr) {
        m_mapState->SavePrevious();
    }
}

void CMapView::ZoomPrevious()
{
    if (m_mapState == nullptr) {
        return;
    }
    m_mapState->SwapWithPrevious();
    tMapWindowGeometry geometry = MakeMapWindowGeometry();
    (void)geometry.SetCentre(CentreToDisplay(m_mapState->GetCentre()));
    (void)geometry.SetScale(m_mapState->GetScale());
    ZoomToGeometry(geometry);
}

void CMapView::OnViewApplied()
{
    if (!m_hasMapData) {
        return;
    }
    CheckFollow();
    UpdateMapState();
    UpdateCaption();
}

void CMapView::ZoomToGeometry(const tMapWindowGeometry& geometry)
{
    if (!geometry.IsValid()) {
        return;
    }
    tExtents extents = geometry.GetModelRect();
    if (IsGeographicSystem()) {
        // The geometry's rectangle has the client's proportions in model
        // units; the view compresses longitudes by the factor of the
        // latitude, so the rectangle shrinks by it about its centre to keep
        // the geometry's width (and scale) across the client.
        const QPointF centre = extents.Centre();
        const double factor = GeographicXScale(centre.y());
        const double halfWidth = (extents.x2 - extents.x1) * 0.5 * factor;
        const double halfHeight = (extents.y2 - extents.y1) * 0.5 * factor;
        extents.Set(centre.x() - halfWidth, centre.y() - halfHeight, centre.x() + halfWidth,
                    centre.y() + halfHeight);
    }
    m_view->ZoomToExtentsAtAngle(extents, 0.0, false);
}

void CMapView::ShowFirstView()
{
    tMapWindowGeometry geometry = MakeMapWindowGeometry();
    const tMapState::tCentre& centre = m_mapState->GetCentre();
    if (IsSet(centre[0]) && IsSet(centre[1])) {
        (void)geometry.SetCentre(CentreToDisplay(centre));
    }
    if (IsSet(m_mapState->GetScale())) {
        (void)geometry.SetScale(m_mapState->GetScale());
    }
    ZoomToGeometry(geometry);
}

void CMapView::OnZoomToExtents(const tExtents& extents)
{
    if (m_window->isVisible()) {
        m_fitBeforeShown.reset();
    } else {
        m_fitBeforeShown = extents;
    }
}

void CMapView::OnViewSized()
{
    // Until data come, the first view follows the size the window takes
    // when it shows.
    if (m_firstViewPending && !m_hasMapData && HasClientArea() && m_mapState != nullptr) {
        m_view->TakeWindowDevice();
        ShowFirstView();
    }
    UpdateMargins();
    // Data fitted while the window was made (before it showed at the size
    // its placement gives it) are fitted again to each size it takes until
    // it shows. A shown window keeps its view instead.
    if (m_window->isVisible()) {
        m_fitBeforeShown.reset();
    } else if (m_fitBeforeShown && HasClientArea()) {
        m_view->PlainZoomToExtents(*m_fitBeforeShown);
    }
    if (m_hasMapData) {
        UpdateMapState();
        UpdateCaption();
    }
}

void CMapView::OnWindowShown()
{
    if (!m_fitBeforeShown || !HasClientArea()) {
        return;
    }
    const tExtents extents = *m_fitBeforeShown;
    m_fitBeforeShown.reset();
    m_view->PlainZoomToExtents(extents);
}

void CMapView::UpdateMargins()
{
    const QSize client = m_window->GetClientSize();
    if (client.isEmpty() || m_mapState == nullptr) {
        return;
    }
    const double smaller = std::min(client.width(), client.height());
    // Truncated, with a hair added so that a share that is whole on paper
    // (0.05 of 300) stays whole in binary.
    const int margin = static_cast<int>(
        std::floor((1.0 - m_mapState->GetKeepInViewFactor()) * smaller * 0.5 + 8.0 + 1e-9));
    m_view->SetMargins(margin, margin);
}

void CMapView::UpdateMapState()
{
    // A window without area has no scale: the map state keeps the last.
    if (!HasClientArea() || m_mapState == nullptr) {
        return;
    }
    const tMapWindowGeometry geometry = MakeMapWindowGeometry();
    m_mapState->SetScale(geometry.GetScale());
    m_mapState->SetGroundWidth(geometry.GetGroundWidth());
    // The centre of what the view shows, as a position of the current
    // system: the model centre, since in a geographic system the world's
    // x is shifted and compressed about it.
    const QPointF centre = m_view->GetViewExtents().Centre();
    if (IsSetPoint(centre)) {
        m_mapState->SetCentre({centre.y(), centre.x(), 0.0});
    }
}

void CMapView::UpdateCaption()
{
    QString text;
    const double scale = m_mapState != nullptr ? m_mapState->GetScale() : kUnset;
    if (!m_hasMapData || (IsSet(scale) && std::abs(scale) < 1e-7)) {
        text = LoadResString(kNoDataCaption);
    } else {
        if (!HasClientArea()) {
            return;
        }
        const QString scaleText = m_scaleField ? m_scaleField->FormatValue(tScaleValue(1.0, scale))
                                               : QString::number(scale);
        text = FormatMessage(LoadResString(kCaptionMessage),
                             {scaleText, FormatGroundWidth(m_mapState->GetGroundWidth())});
    }
    if (QWidget* frame = parentWidget()) {
        frame->setWindowTitle(text);
    }
}

QString CMapView::FormatGroundWidth(double metres) const
{
    if (!IsSet(metres) || !std::isfinite(metres) || !m_widthFormatter) {
        return NullText();
    }
    const double shown = std::abs(metres * m_widthUnitFactor);
    int decimals = 3;
    if (shown >= 1000.0) {
        decimals = 0;
    } else if (shown >= 100.0) {
        decimals = 1;
    } else if (shown >= 10.0) {
        decimals = 2;
    }
    m_widthFormatter->SetDecimals(decimals);
    return m_widthFormatter->FormatValue(metres);
}

void CMapView::MakeWidthFormatter()
{
    tDisplayFormats& formats = plat::Services::Get<tDisplayFormats>();
    m_widthFormatter = formats.CreateDistanceField();
    // The caption chooses the decimals itself.
    m_widthFormatter->SetSignificantDigits(false);
    m_widthUnitFactor = CtUnits::ToUnit(CtUnits::Family::Length, m_widthFormatter->GetUnits(), 1.0);
    m_scaleField = formats.CreateScaleField();
}

// --- Following the selected point

QPointF CMapView::SelectedDisplayPoint() const
{
    const tMapDocument* document = Document();
    if (document == nullptr) {
        return {kUnset, kUnset};
    }
    const tPoint3 point = Settings().GetCoordSysSettings().PositionToDisplay(
        document->GetSelectionManager().GetSelectedPoint());
    return {point.x, point.y};
}

bool CMapView::KeepPointInView(const QPointF& point, bool recentre)
{
    if (!HasClientArea() || m_mapState == nullptr) {
        return false;
    }
    tMapWindowGeometry geometry = MakeMapWindowGeometry();
    const bool inside = geometry.IsInCentralPart(point, m_mapState->GetKeepInViewFactor());
    if (!recentre || inside) {
        return !inside;
    }
    if (!geometry.SetCentre(point)) {
        return false;
    }
    ZoomToGeometry(geometry);
    return true;
}

void CMapView::FollowSelection()
{
    if (m_mapState == nullptr || m_mapState->GetFollowMode() != tMapState::kFollow
        || !m_hasMapData) {
        return;
    }
    const QPointF point = SelectedDisplayPoint();
    if (IsSetPoint(point)) {
        (void)KeepPointInView(point, true);
    }
}

void CMapView::CheckFollow()
{
    if (m_mapState == nullptr || m_mapState->GetFollowMode() != tMapState::kFollow) {
        return;
    }
    const QPointF point = SelectedDisplayPoint();
    if (!IsSetPoint(point)) {
        return;
    }
    if (KeepPointInView(point, false)) {
        m_mapState->SetFollowMode(tMapState::kFree);
        m_mapState->Notify(tMapState::kViewChanged);
    }
}

// --- The coordinate system

bool CMapView::OnCoordinateSystemChanged()
{
    const CtCoordinateSystem* current = CurrentSystem();
    if (current == nullptr || *current == m_system) {
        return true;
    }
    const CtCoordinateSystem previous = m_system;
    m_system = *current;
    // A fit still owed is of the old system's coordinates.
    m_fitBeforeShown.reset();
    ApplyVisibleWidthLimits();
    bool result = true;
    if (m_hasMapData && m_mapState != nullptr) {
        const tExtents old = m_view->GetViewExtents();
        const QPointF first = ConvertDisplayPoint(previous, QPointF(old.x1, old.y1));
        const QPointF second = ConvertDisplayPoint(previous, QPointF(old.x2, old.y2));
        if (!IsSetPoint(first) || !IsSetPoint(second)) {
            result = false;
        } else {
            tExtents corners(1);
            corners.SetCorners(first, second);
            tMapWindowGeometry geometry(corners, m_view->GetViewDeviceExtents(),
                                        current->IsGeographic(), current);
            // A centre the new system cannot show leaves the geometry where
            // the corners put it; the scale is kept either way.
            (void)geometry.SetCentre(
                ConvertDisplayPoint(previous, CentreToDisplay(m_mapState->GetCentre())));
            (void)geometry.SetScale(m_mapState->GetScale());
            ZoomToGeometry(geometry);
        }
    }
    if (m_mapState != nullptr) {
        m_mapState->ClearPrevious();
    }
    return result;
}

// --- The pointer's position

void CMapView::MakePointerFormatters()
{
    tDisplayFormats& formats = plat::Services::Get<tDisplayFormats>();
    m_latitudeField = formats.CreateLatitudeField();
    m_longitudeField = formats.CreateLongitudeField();
    m_eastingField = formats.CreateCoordinateField();
    m_northingField = formats.CreateCoordinateField2();
    for (CtDistanceField* field : {m_eastingField.get(), m_northingField.get()}) {
        field->SetSignificantDigits(false);
        field->SetDecimals(3);
    }
}

void CMapView::OnPointerMove(const QPoint& client)
{
    if (!m_hasMapData) {
        return;
    }
    m_pointer = m_view->DeviceToModel(client.x(), client.y());
    UpdatePointerText();
}

void CMapView::UpdatePointerText()
{
    if (!IsSetPoint(m_pointer)) {
        return;
    }
    const tCommonSettings& settings = Settings();
    const tCoordSysSettings& system = settings.GetCoordSysSettings();
    // A point outside the system's domain has no position to show. The
    // height plays no part in the text (0 takes with any altitude reference).
    const CtPosition position =
        system.DisplayToPosition(tPoint3(m_pointer.x(), m_pointer.y(), 0.0),
                                 settings.GetUnitsSettings().GetAltitudeReference());
    QString text;
    if (!position.IsSet()) {
        text = settings.GetDisplayStyle().GetNullString();
    } else if (system.IsGeographic()) {
        text = m_latitudeField->FormatValue(m_pointer.y()) + QStringLiteral("  ")
               + m_longitudeField->FormatValue(m_pointer.x());
    } else {
        const tPoint3 grid = system.PositionToDisplay(&position);
        if (!IsSet(grid.x) || !IsSet(grid.y)) {
            text = settings.GetDisplayStyle().GetNullString();
        } else {
            const QString easting = m_eastingField->FormatValue(grid.x);
            const QString northing = m_northingField->FormatValue(grid.y);
            text = settings.GetDisplayStyle().IsCoordinateOrderSwapped()
                       ? northing + QStringLiteral("  ") + easting
                       : easting + QStringLiteral("  ") + northing;
        }
    }
    m_pointerText = text;
    if (tStatusBarText* bar = tStatusBarText::Find()) {
        bar->ShowTimedText(m_window, text);
    }
}
