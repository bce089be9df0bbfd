/*
 * Draws a whole plot layout on one sheet and supplies the frame and grid part itself. Draw
 * prepares the port and the layout font, then calls the item methods in a fixed order. They share
 * m_layoutFont: DrawStateAndFont fills it, and a method that sets a scaled copy on the port puts
 * the layout font back before it returns. DrawGrid maps the frame back into model coordinates to
 * find the grid values, and leaves the graticule of a projected system to DrawGraticule.
 */
#include "comui/fields/AngleField.h"
#include "comui/fields/DistanceField.h"
#include "comui/fields/Units.h"
#include "core/formats/DisplayFormats.h"
#include "core/messages/ResString.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/ProgramSettings.h"
#include "core/settings/UnitsSettings.h"
#include "core/text/ValueFormats.h"
#include "graphics/geometry/Clip.h"
#include "graphics/geometry/Viewport.h"
#include "graphics/paint/Color.h"
#include "graphics/paint/Port.h"
#include "graphics/paint/PortView.h"
#include "mapview/MapPrintContext.h"
#include "mapview/layout/GridMarks.h"
#include "mapview/layout/PlotLayout.h"
#include "platform/gdi/Font.h"
#include "platform/kernel/Unset.h"

#include <QRegion>

#include <algorithm>
#include <cmath>

// Drawing the layout onto the sheet: the drawing state and the layout font,
// the map frame, the grid and the graticule. Page points (metres on the
// sheet) reach the device through the viewport's view-to-device transform,
// model points through its full transform; both in printer pixels.

namespace {

/// The system colour of window text (tColor::FromSysColor).
constexpr int kSysWindowText = 3;

// NaN and infinity are turned away along with the unset value, so a number that passes can be
// compared and scaled.
bool IsUsable(double value)
{
    return std::isfinite(value) && IsSet(value);
}

}  // namespace

void tPlotLayout::DrawStateAndFont(tPortView& sheet)
{
    tPort* port = sheet.PeekPort();
    port->SetPenColor(tColor::FromPalette(0));
    port->SetXorMode(false);
    (void)port->SetPenWidth(0);
    (void)port->SetPenStyle(0);
    (void)port->SetFillColor(tColor::FromPalette(0));
    port->SetTextColor(tColor::FromSysColor(kSysWindowText));
    port->SetTransparent(true);

    // The first source that applies wins: a print font with a height other than 0, then the
    // template's raster font, then the system font.
    std::optional<tFontSpec> font;
    const plat::LogFont& printFont = m_settings.GetProgramSettings().GetPrintFont();
    if (printFont.height != 0) {
        font = tFontSpec::FromFont(*plat::CreateFontIndirect(printFont));
    } else if (m_template.rasterFont) {
        font = m_template.rasterFont;
    } else {
        font = tFontSpec::FromFont(*plat::GetStockSystemFont());
    }
    int points = font->GetPointSize();
    // A font may carry only a height, which can be negative, so its magnitude serves as the size.
    if (points == 0) {
        points = std::abs(font->GetHeight());
    }
    double factor = 1.0;
    // The cast is unchecked: a context set on the sheet has to be a tMapPrintContext. Without one
    // the factor stays 1.
    if (const auto* context = static_cast<const tMapPrintContext*>(sheet.GetContext())) {
        factor = context->printFactor;
    }
    const double scaled = points * factor;
    // Clamping before the cast keeps the value within int, and the cast drops the fraction: 10
    // points at a factor of 1.25 become 12, while 12 points at 0.1 give 1.2 and are raised to 2.
    points = IsUsable(scaled) ? static_cast<int>(std::clamp(scaled, 2.0, 10000.0)) : 2;
    font->SetPointSize(std::max(points, 2));
    m_layoutFont = font;
    // The port gets the address of the member, not of the local, so the pointer still refers to a
    // living font after this method returns.
    port->SetFont(&*m_layoutFont);
}

void tPlotLayout::Draw(tPortView& sheet)
{
    tPort* port = sheet.PeekPort();
    if (port == nullptr || sheet.PeekViewport() == nullptr) {
        return;
    }
    // A port that is already drawing belongs to the caller's session, so only a session begun here
    // is ended here.
    const bool begun = !port->IsDrawing();
    if (begun) {
        port->BeginDraw();
    }
    // This has to come first: the title, the coordinate system block and the grid marks are
    // skipped or lack their font while m_layoutFont is empty.
    DrawStateAndFont(sheet);
    DrawBorders(sheet);
    DrawTitle(sheet);
    DrawNorthArrow(sheet);
    DrawCoordinateSystemBlock(sheet);
    DrawScaleBar(sheet);
    DrawLabels(sheet);
    DrawGrid(sheet);
    DrawPicture(sheet);
    DrawApplicationAndLogo(sheet);
    if (begun) {
        port->EndDraw();
    }
}

namespace {

/// A copy of the layout font at a fraction of its size (at least 1 point).
tFontSpec ScaledFont(const tFontSpec& font, int numerator, int denominator)
{
    tFontSpec copy = font;
    // Integer arithmetic, multiplied before it is divided: 10 points at 3/4 give 7, and 1 point
    // gives 0, which is raised to 1.
    copy.SetPointSize(std::max(1, font.GetPointSize() * numerator / denominator));
    return copy;
}

}  // namespace

void tPlotLayout::DrawGrid(tPortView& sheet)
{
    tPort* port = sheet.PeekPort();
    tViewport* viewport = sheet.PeekViewport();
    tMatrix toPage;
    tExtents frame(1);
    // The order of the tests matters: MapToPage fills toPage and frame before the matrix is asked
    // whether it can be inverted. The grid interval must be positive for a geographic system too,
    // although its marks are spaced by m_latLongInterval.
    if (port == nullptr || viewport == nullptr || !m_templateLoaded || !IsUsable(m_gridInterval)
        || !(m_gridInterval > 0.0) || !MapToPage(toPage, frame) || !toPage.IsInvertible()) {
        return;
    }
    const bool geographic = IsGeographic();
    const double interval = geographic ? m_latLongInterval : m_gridInterval;
    if (!IsUsable(interval) || !(interval > 0.0)) {
        return;
    }
    const tMatrix pageToDevice = viewport->GetViewDevice();
    const tMatrix modelToDevice = viewport->GetFull();
    const tGridDevice device{*port, pageToDevice, modelToDevice};

    // The frame's corners in model coordinates.
    const tMatrix toModel = toPage.Inverse();
    const QPointF m1 = toModel.TransformPoint(frame.x1, frame.y1);
    const QPointF m2 = toModel.TransformPoint(frame.x2, frame.y2);
    tExtents modelFrame;
    modelFrame.Set(m1.x(), m1.y(), m2.x(), m2.y());
    const tGridAxisValues values(modelFrame, m_plotExtents, interval);

    // The map frame.
    const plat::POINT a = device.Page(frame.x1, frame.y1);
    const plat::POINT b = device.Page(frame.x2, frame.y2);
    // The path starts and ends at the same corner, which closes the frame. It is drawn whether or
    // not any marks are switched on.
    port->MoveTo(a.x, b.y);
    (void)port->LineTo(a.x, a.y);
    (void)port->LineTo(b.x, a.y);
    (void)port->LineTo(b.x, b.y);
    (void)port->LineTo(a.x, b.y);

    // In a geographic system the grid lines are themselves latitudes and longitudes, so there the
    // graticule switches turn on the ticks and crosses below instead.
    if (!geographic && (m_switches.graticuleCrosses || m_switches.graticuleTicks)) {
        DrawGraticule(sheet, pageToDevice, modelToDevice);
    }

    const tTemplate& t = m_template;
    const bool ticks =
        geographic ? m_switches.graticuleTicks || m_switches.gridTicks : m_switches.gridTicks;
    if (ticks && IsUsable(t.gridTickRadius) && m_layoutFont) {
        const tFontSpec small = ScaledFont(*m_layoutFont, 3, 4);
        // The port now points at a local font, so the layout font must be set again before this
        // block ends.
        port->SetFont(&small);
        std::unique_ptr<tMarkLabelFormatter> formatter;
        if (geographic) {
            formatter = std::make_unique<tLatLongLabelFormatter>(m_formats, m_latLongInterval);
        } else {
            formatter = std::make_unique<tGridLabelFormatter>(
                m_formats, m_settings.GetUnitsSettings().GetCoordinateUnits(), m_gridInterval);
        }
        const double length = t.gridTickRadius;
        const auto edge = [&](tTickDrawer::Edge side, bool labelled) {
            // A null formatter makes a drawer of plain ticks without labels.
            tTickDrawer drawer(device, side, length, labelled ? formatter.get() : nullptr);
            return drawer;
        };
        {
            tTickDrawer drawer = edge(tTickDrawer::kLeft, !t.gridLeftLabels.isEmpty());
            values.ApplyAlongLeft(drawer);
        }
        {
            tTickDrawer drawer = edge(tTickDrawer::kRight, !t.gridRightLabels.isEmpty());
            values.ApplyAlongRight(drawer);
        }
        {
            // A geographic system has its bottom edge labelled whatever the template says, and its
            // top edge not at all; the left and right edges follow the template in both cases.
            tTickDrawer drawer =
                edge(tTickDrawer::kBottom, geographic || !t.gridBottomLabels.isEmpty());
            values.ApplyAlongBottom(drawer);
        }
        {
            tTickDrawer drawer = edge(tTickDrawer::kTop, !geographic && !t.gridTopLabels.isEmpty());
            values.ApplyAlongTop(drawer);
        }
        port->SetFont(&*m_layoutFont);
    }

    const bool crosses =
        geographic ? m_switches.graticuleCrosses || m_switches.gridCrosses : m_switches.gridCrosses;
    if (crosses && IsUsable(t.gridCutRadius)) {
        // Crosses near the edge have arms that would reach past the frame, so drawing is clipped
        // to it. The earlier clip, which may be none, is put back afterwards.
        const std::optional<QRegion> clip = port->GetClipRegion();
        port->SetClipRegion(device.FrameRegion(frame));
        tCrossDrawer drawer(device, t.gridCutRadius);
        values.ApplyAtIntersections(drawer);
        port->SetClipRegion(clip);
    }
}
