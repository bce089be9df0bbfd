/*
 * Draws the items that surround the map, each from a box or point of the template given in page
 * metres. Each method checks that its place is given, builds a tGridDevice for the sheet, converts
 * the corners to printer pixels and lays out the rest in integers. An item whose place is missing
 * is skipped without affecting the others. The methods rely on Draw having checked the port and
 * viewport and on DrawStateAndFont having set the colours and m_layoutFont. Those that change the
 * font restore it, but the text alignment is left as it was last set, so each sets its own before
 * drawing text.
 */
#include "comui/coord/CoordinateSystem.h"
#include "comui/fields/DateTimeField.h"
#include "comui/fields/DistanceField.h"
#include "comui/files/Path.h"
#include "core/formats/DisplayFormats.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/TimeManager.h"
#include "core/settings/UnitsSettings.h"
#include "core/text/LengthUnitList.h"
#include "core/text/ScaleField.h"
#include "core/values/ScaleValue.h"
#include "graphics/geometry/Viewport.h"
#include "graphics/paint/Port.h"
#include "graphics/paint/PortView.h"
#include "mapview/PrintPort.h"
#include "mapview/layout/GridMarks.h"
#include "mapview/layout/NiceNumbers.h"
#include "mapview/layout/PlaceableMetafile.h"
#include "mapview/layout/PlotLayout.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/kernel/Unset.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>

// The items around the map: borders, title, north arrow, the file and date
// labels, the picture, the application label and the logo. Page points
// reach the device through the viewport's view-to-device transform;
// lengths in device pixels are integers, divided toward zero.

namespace {

/// "N", the letter of the north arrow (the same as the grid's northings).
constexpr int kTextNorth = 6818;
constexpr int kTextFileLabel = 2915;
constexpr int kTextDateLabel = 2916;
/// "Scale %1" and the zero mark of the scale bar.
constexpr int kTextScale = 2913;
constexpr int kTextZero = 2914;
/// The line of a geographic system in the coordinate-system block.
constexpr int kTextGeographic = 6750;
/// Shrink steps of the coordinate-system block: from any size the font
/// reaches 1 point sooner.
constexpr int kMaxShrinkSteps = 64;
/// The metafile resources: the logo, the plotter's logo, the label.
constexpr int kResourceLogo = 168;
constexpr int kResourcePlotterLogo = 169;
constexpr int kResourceLabel = 170;

// A NaN or an infinity counts as not given, just like the unset value; the tests of boxes and
// points below rest on this.
bool IsUsable(double value)
{
    return std::isfinite(value) && IsSet(value);
}

/// The segments i of a scale bar, from `start` on the sheet, each `onPage`
/// long, n of them, that reach onto the device's page: i in [first, last).
/// However wide the template's box, no more than fit across the page.
std::pair<double, double> SegmentsOnPage(tPort& port,
                                         const tGridDevice& device,
                                         double start,
                                         double onPage,
                                         double n)
{
    const plat::DeviceContext* dc = port.GetHDC();
    // An empty range tells the caller to draw no segments.
    if (dc == nullptr || !(n > 0.0)) {
        return {0.0, 0.0};
    }
    // Device x counts from the printable area, so the sheet's own edge lies at minus the physical
    // offset: an offset of 100 and a width of 5000 span -100 to 4900. Taking the larger width
    // covers a device that reports a physical width of 0.
    const double left = -dc->GetDeviceCaps(plat::kCapPhysicalOffsetX);
    const double right = left
                         + std::max(dc->GetDeviceCaps(plat::kCapPhysicalWidth),
                                    dc->GetDeviceCaps(plat::kCapHorzRes));
    const double x0 = device.pageToDevice.TransformPoint(start, 0.0).x();
    // The step keeps its sign, and is negative if the transform mirrors x. A step of 0 would
    // divide by zero below.
    const double step = device.pageToDevice.TransformPoint(start + onPage, 0.0).x() - x0;
    if (!std::isfinite(x0) || !std::isfinite(step) || step == 0.0) {
        return {0.0, 0.0};
    }
    // Solves x0 + i * step for the two page edges. With x0 = 100, step = 200 and a page from 0 to
    // 1000, a is -0.5 and b is 4.5.
    const double a = (left - x0) / step;
    const double b = (right - x0) / step;
    // Whole numbers a double counts in steps of one; and never more segments
    // than the page has pixels across.
    constexpr double kExact = 9007199254740992.0;  // 2^53
    // One spare segment is taken at each end against rounding. For a = -0.5, b = 4.5 and n = 10,
    // first is -2 raised to 0 and last is 6. The minimum and maximum also serve a negative step,
    // where a and b change places.
    const double first = std::clamp(std::floor(std::min(a, b)) - 1.0, 0.0, std::min(n, kExact));
    // The lower bound cannot exceed the upper one, as clamp requires, because first is already
    // held to n and to 2^53.
    const double last = std::clamp(std::ceil(std::max(a, b)) + 1.0, first,
                                   std::min({n, kExact, first + (right - left) + 3.0}));
    return {first, last};
}

bool IsGiven(const tExtents& e)
{
    // All four coordinates must be usable, unlike a point, which needs only one.
    return !e.IsEmpty() && IsUsable(e.x1) && IsUsable(e.y1) && IsUsable(e.x2) && IsUsable(e.y2);
}

/// A point is given when one of its coordinates is; an unset one is 0.
bool IsGiven(const QPointF& p)
{
    return IsUsable(p.x()) || IsUsable(p.y());
}

// Call this after IsGiven: a point with neither coordinate set would otherwise turn into the
// page's origin. With only x set to 0.05 the result is (0.05, 0).
QPointF Usable(const QPointF& p)
{
    return {IsUsable(p.x()) ? p.x() : 0.0, IsUsable(p.y()) ? p.y() : 0.0};
}

// The port and the viewport are dereferenced without a test, so Draw must have checked them. The
// model transform is left at its default, so use only the page conversions of this device.
tGridDevice Device(tPortView& sheet)
{
    return {*sheet.PeekPort(), sheet.PeekViewport()->GetViewDevice(), tMatrix()};
}

/// Plays the picture into the device rectangle (corners in any order).
void PlayInto(tPort& port, const tPlaceableMetafile& picture, plat::RECT rect, bool keepAspect)
{
    plat::DeviceContext* dc = port.GetHDC();
    if (dc == nullptr) {
        return;
    }
    // Page y grows upward and device y downward, so corners that are in order on the page can
    // arrive here upside down.
    if (rect.right < rect.left) {
        std::swap(rect.left, rect.right);
    }
    if (rect.bottom < rect.top) {
        std::swap(rect.top, rect.bottom);
    }
    // The result is dropped on purpose of the layout: a picture that does not play leaves the
    // remaining items to be drawn.
    static_cast<void>(picture.Play(*dc, MetafileMapping(picture.GetFrame(), rect, keepAspect)));
}

}  // namespace

void tPlotLayout::DrawBorders(tPortView& sheet)
{
    tPort* port = sheet.PeekPort();
    const tGridDevice device = Device(sheet);
    const auto outline = [&](const tExtents& e) {
        const plat::POINT a = device.Page(e.x1, e.y1);
        const plat::POINT b = device.Page(e.x2, e.y2);
        // The path returns to the corner it started from, so the outline closes whichever way
        // round the box was given.
        port->MoveTo(a.x, b.y);
        static_cast<void>(port->LineTo(a.x, a.y));
        static_cast<void>(port->LineTo(b.x, a.y));
        static_cast<void>(port->LineTo(b.x, b.y));
        static_cast<void>(port->LineTo(a.x, b.y));
    };
    if (m_templateLoaded && IsGiven(m_template.border1)) {
        outline(m_template.border1);
    }
    // Border 2 is drawn whenever it is given.
    if (IsGiven(m_template.border2)) {
        outline(m_template.border2);
    }
}

// Sets the title at twice the layout font's size, centred in its box and starting at the top edge.
// Only the box's sides and top are used, so a long title can run below it.
void tPlotLayout::DrawTitle(tPortView& sheet)
{
    if (!m_templateLoaded || !IsGiven(m_template.titleBox) || m_title.isEmpty() || !m_layoutFont) {
        return;
    }
    tPort* port = sheet.PeekPort();
    const tGridDevice device = Device(sheet);
    const plat::POINT a = device.Page(m_template.titleBox.x1, m_template.titleBox.y1);
    const plat::POINT b = device.Page(m_template.titleBox.x2, m_template.titleBox.y2);
    // The corners are sorted in pixels because the box may be given in any order and the y axis
    // turns over between page and device.
    const int left = std::min(a.x, b.x);
    const int right = std::max(a.x, b.x);
    const int top = std::min(a.y, b.y);
    // A copy is enlarged, since later items still need m_layoutFont at its own size.
    tFontSpec big = *m_layoutFont;
    big.SetPointSize(m_layoutFont->GetPointSize() * 2);
    port->SetFont(&big);
    port->SetTextAlignment(1, 0);
    if (auto* print = dynamic_cast<tPrintPort*>(port)) {
        print->ApplyTextAlignment();
        print->DrawWrappedText(m_title, left, top, right);
    } else {
        // A port that cannot wrap: one line from the box's top centre.
        port->MoveTo(left + (right - left) / 2, top);
        port->DrawText(m_title);
    }
    // The enlarged font is a local, so the port must not keep pointing at it.
    port->SetFont(&*m_layoutFont);
}

// The letter hangs from the box's top edge and the shaft runs from below it to the bottom edge.
// For a box from (100, 900) to (180, 100) in pixels, cx is 140, w8 is 10 and the tip lies at 900 -
// 500 = 400.
void tPlotLayout::DrawNorthArrow(tPortView& sheet)
{
    if (!m_templateLoaded || !IsGiven(m_template.northArrowBox)) {
        return;
    }
    tPort* port = sheet.PeekPort();
    const tGridDevice device = Device(sheet);
    const plat::POINT a = device.Page(m_template.northArrowBox.x1, m_template.northArrowBox.y1);
    const plat::POINT b = device.Page(m_template.northArrowBox.x2, m_template.northArrowBox.y2);
    const int cx = (a.x + b.x) / 2;
    const int w8 = (b.x - a.x) / 8;
    const int tip = a.y + (b.y - a.y) * 5 / 8;
    port->MoveTo(cx, b.y);
    port->SetTextAlignment(1, 0);
    port->DrawText(LoadResString(kTextNorth));
    port->MoveTo(cx, tip);
    static_cast<void>(port->LineTo(cx, a.y));
    // Both barbs start an eighth of the box's width to the side and one pixel more than that below
    // the tip: with w8 = 10 and the tip at 400, at y = 411.
    port->MoveTo(cx - w8, tip + 1 + w8);
    static_cast<void>(port->LineTo(cx, tip));
    port->MoveTo(cx + w8, tip + 1 + w8);
    static_cast<void>(port->LineTo(cx, tip));
}

void tPlotLayout::DrawCoordinateSystemBlock(tPortView& sheet)
{
    const CtCoordinateSystem* system = System();
    tPort* port = sheet.PeekPort();
    // The device context is required here, because it measures the text and gives the line height.
    if (!m_templateLoaded || !IsGiven(m_template.cursor) || system == nullptr || !m_layoutFont
        || port->GetHDC() == nullptr) {
        return;
    }
    QStringList lines;
    // Only the system's own name is left out when empty. The lines added after it keep their place
    // even if their text is empty.
    if (!system->GetName().isEmpty()) {
        lines << system->GetName();
    }
    if (system->IsGeographic()) {
        lines << LoadResString(kTextGeographic);
    } else {
        lines << system->GetSystemName() << system->GetZoneName();
    }
    lines << system->GetDatumName();

    const tGridDevice device = Device(sheet);
    const QPointF cursor = Usable(m_template.cursor);
    const plat::POINT p = device.Page(cursor.x(), cursor.y());
    // The right margin: between the map frame's right edge and border 2's.
    bool fit = false;
    int frameRight = 0;
    int borderRight = 0;
    if (IsGiven(m_template.bestFit) && IsGiven(m_template.border2)) {
        const tExtents& f = m_template.bestFit;
        const tExtents& b = m_template.border2;
        frameRight = device.Page(std::max(f.x1, f.x2), f.y1).x;
        borderRight = device.Page(std::max(b.x1, b.x2), b.y1).x;
        fit = frameRight < p.x && p.x < borderRight;
    }
    port->SetTextAlignment(1, 0);
    tFontSpec font = *m_layoutFont;
    // Measures with the font now set on the port, so SetFont has to come before each call. The
    // rectangle starts at 0, which makes r.right the line's width: 300 pixels centred on 1000 span
    // 850 to 1150, and both ends must lie within the margins.
    const auto fits = [&] {
        plat::DeviceContext& dc = *port->GetHDC();
        for (const QString& line : lines) {
            plat::RECT r{0, 0, 0, 0};
            static_cast<void>(dc.DrawText(line, r, plat::kDtCalcRect | plat::kDtSingleLine));
            const int left = p.x - r.right / 2;
            if (left < frameRight || left + r.right > borderRight) {
                return false;
            }
        }
        return true;
    };
    port->SetFont(&font);
    int size = font.GetPointSize();
    // From 10 points the sizes run 8, 6, 4, 3, 2, 1. The loop stops at the first size that fits,
    // and at 1 point whether it fits or not.
    for (int step = 0; fit && step < kMaxShrinkSteps && size > 1 && !fits(); ++step) {
        // Four fifths of the last size, never below 1 point.
        size = std::max(1, size * 4 / 5);
        font = *m_layoutFont;
        font.SetPointSize(size);
        port->SetFont(&font);
    }
    // Read after the shrinking, so that the spacing follows the size finally chosen.
    const int lineStep = port->GetHDC()->GetTextMetrics().height;
    for (int i = 0; i < lines.size(); ++i) {
        port->MoveTo(p.x, p.y + i * lineStep);
        port->DrawText(lines[i]);
    }
    port->SetFont(&*m_layoutFont);
}

// Draws the bar from whole segments of a round ground length, then the scale and the unit. Without
// a usable ratio the bar is left out, but the texts above and below are still drawn.
void tPlotLayout::DrawScaleBar(tPortView& sheet)
{
    if (!m_templateLoaded || !IsGiven(m_template.scaleBox)) {
        return;
    }
    tPort* port = sheet.PeekPort();
    const tGridDevice device = Device(sheet);
    const tExtents& box = m_template.scaleBox;
    const plat::POINT a = device.Page(box.x1, box.y1);
    const plat::POINT b = device.Page(box.x2, box.y2);
    const double ratio = GetScaleRatio();
    const int unit = m_settings.GetUnitsSettings().GetDistanceUnits();
    // The ratio is sheet length over ground length, so 0.01 / ratio is the ground covered by one
    // centimetre of paper: at 1:10000 that is 100 metres, from which the round interval is chosen.
    const double segment = IsUsable(ratio) && ratio > 0.0
                               ? nice_numbers::NiceScaleBarInterval(0.01 / ratio, unit)
                               : kUnset;
    if (IsUsable(segment) && segment > 0.0) {
        const bool plotter = port->GetTechnology() == plat::kDtPlotter;
        // The height is negative when y2 is the upper edge. With a.y = 800 and b.y = 0, h is -800,
        // mid is 400, q is 500 and low is 600: q halves the bar between mid and low.
        const int h = b.y - a.y;
        const int mid = a.y + h / 2;
        const int q = a.y + 3 * h / 8;
        const int low = 2 * q - mid;
        const double onPage = segment * ratio;
        const double width = box.x2 - box.x1;
        // Only whole segments are used and the remainder is shared between the two ends. A box
        // 0.11 wide with segments of 0.025 holds 4 and starts 0.005 in. A box narrower than one
        // segment gives n = 0.
        const double n = std::max(std::trunc(width / onPage), 0.0);
        const double start = box.x1 + (width - n * onPage) / 2.0;
        // Each edge is computed from its index and not by adding rounded widths, so neighbouring
        // segments share the same pixel and no error builds up along the bar.
        const auto xAt = [&](double i) {
            return device.Page(start + i * onPage, box.y1).x;
        };
        // Only the segments that reach onto the page are drawn, however wide
        // the box.
        const auto [first, last] = SegmentsOnPage(*port, device, start, onPage, n);
        // The loop counts in integers while i stays a double, since first may be far beyond the
        // range of int.
        const auto count = static_cast<std::int64_t>(last - first);
        for (std::int64_t k = 0; k < count; ++k) {
            const double i = first + static_cast<double>(k);
            const int x0 = xAt(i);
            const int x1 = xAt(i + 1);
            // Parity comes from the segment's own index, not from k, so the pattern does not shift
            // when the first segments are off the page.
            const bool even = std::fmod(i, 2.0) == 0.0;
            if (plotter) {
                port->MoveTo(x0, low);
                static_cast<void>(port->LineTo(x0, mid));
                // A plotter draws a line in place of a filled block, a third of the way in from
                // either side. With low = 600 and mid = 400, even segments get y = 534 and odd
                // ones 466.
                const int y = even ? low + (mid - low) / 3 : mid - (mid - low) / 3;
                port->MoveTo(x0, y);
                static_cast<void>(port->LineTo(x1, y));
            } else {
                // Even segments fill the half between q and mid, odd ones the half between low and
                // q, which gives a chequered bar.
                const int top = even ? q : low;
                const int bottom = even ? mid : q;
                port->FillPolygonRegion({{x0, top}, {x1, top}, {x1, bottom}, {x0, bottom}}, false);
            }
        }
        // The outline and the end labels use the bar's full length, not just the segments that
        // reach the page.
        const int x0 = xAt(0);
        const int x1 = xAt(n);
        if (plotter) {
            port->MoveTo(x0, low);
            static_cast<void>(port->LineTo(x1, low));
            port->MoveTo(x0, mid);
            static_cast<void>(port->LineTo(x1, mid));
            port->MoveTo(x1, low);
            static_cast<void>(port->LineTo(x1, mid));
        } else {
            port->ClosedPolyline({{x0, low}, {x1 - 1, low}, {x1 - 1, mid - 1}, {x0, mid - 1}});
        }
        port->SetTextAlignment(0, 3);
        port->MoveTo(x0, mid);
        port->DrawText(LoadResString(kTextZero));
        std::unique_ptr<CtDistanceField> total = m_formats.CreateDistanceField();
        // The total is the ground length of the whole bar: 4 segments of 500 metres give 2000.
        total->SetValue(n * segment);
        port->SetTextAlignment(2, 3);
        port->MoveTo(x1, mid);
        port->DrawText(total->GetText());
    }
    // The scale and the unit, centred above and below the bar.
    const std::unique_ptr<tScaleField> scale = m_formats.CreateScaleField();
    // An unusable ratio is passed on as an unset pair, so the field is never given a NaN or an
    // infinity as a scale.
    const tScaleValue value =
        IsUsable(ratio) ? tScaleValue(ratio, 1.0) : tScaleValue(kUnset, kUnset);
    if (scale) {
        // The decimals follow the scale's magnitude.
        scale->SetValue(value);
        (void)ComputeScaleClass(*scale);
    }
    const int cx = (a.x + b.x) / 2;
    port->SetTextAlignment(1, 0);
    port->MoveTo(cx, b.y);
    port->DrawText(LoadResString(kTextScale).arg(scale ? scale->FormatValue(value) : QString()));
    port->SetTextAlignment(1, 3);
    port->MoveTo(cx, a.y);
    port->DrawText(tLengthUnitList(unit).GetText());
}

// Writes the file and date captions and their values, each at its own point; a caption can appear
// without its value and the other way round.
void tPlotLayout::DrawLabels(tPortView& sheet)
{
    if (!m_templateLoaded) {
        return;
    }
    tPort* port = sheet.PeekPort();
    const tGridDevice device = Device(sheet);
    port->SetTextAlignment(0, 0);
    const auto label = [&](const QPointF& at, const QString& text) {
        if (!IsGiven(at)) {
            return;
        }
        const QPointF p = Usable(at);
        const plat::POINT pixel = device.Page(p.x(), p.y());
        port->MoveTo(pixel.x, pixel.y);
        port->DrawText(text);
    };
    label(m_template.fileLabelAt, LoadResString(kTextFileLabel));
    label(m_template.fileValueAt, m_fileText);
    label(m_template.dateLabelAt, LoadResString(kTextDateLabel));
    if (IsGiven(m_template.dateValueAt)) {
        std::unique_ptr<CtDateTimeField> field = m_formats.CreateDateField();
        // A clock supplied in m_now takes precedence over the time manager, so the printed date
        // can be set from outside.
        field->SetTime(m_now ? m_now() : GetTimeManager().GetNow());
        label(m_template.dateValueAt, field->GetText());
    }
}

// Stretches the template's picture over its box without keeping its proportions. If the file does
// not load, the space stays blank and the layout goes on.
void tPlotLayout::DrawPicture(tPortView& sheet)
{
    if (!m_templateLoaded || m_template.pictureFile.isEmpty()
        || !IsGiven(m_template.pictureExtents)) {
        return;
    }
    QString path = m_template.pictureFile;
    if (!CtPath::IsAbsolutePath(path)) {
        // A relative name lies beside the template, its case as it may be.
        path = CtPath::ResolveCase(QFileInfo(m_templatePath).dir().filePath(path));
    }
    tPlaceableMetafile picture;
    if (!picture.LoadFile(path)) {
        return;
    }
    const tGridDevice device = Device(sheet);
    const tExtents& e = m_template.pictureExtents;
    const plat::POINT a = device.Page(e.x1, e.y1);
    const plat::POINT b = device.Page(e.x2, e.y2);
    PlayInto(*sheet.PeekPort(), picture, {a.x, a.y, b.x, b.y}, false);
}

void tPlotLayout::DrawApplicationAndLogo(tPortView& sheet)
{
    if (!m_templateLoaded) {
        return;
    }
    tPort* port = sheet.PeekPort();
    const tGridDevice device = Device(sheet);
    if (IsGiven(m_template.applicationAt)) {
        // 32 mm wide and 4.5 mm tall, hanging from the point.
        const QPointF at = Usable(m_template.applicationAt);
        const plat::POINT a = device.Page(at.x(), at.y());
        const plat::POINT b = device.Page(at.x() + 0.032, at.y() - 0.0045);
        tPlaceableMetafile label;
        // If the label's metafile does not load, its text is written at the same point, so the
        // spot is not left empty.
        if (label.LoadResource(kResourceLabel)) {
            PlayInto(*port, label, {a.x, a.y, b.x, b.y}, false);
        } else {
            port->SetTextAlignment(0, 0);
            port->MoveTo(a.x, a.y);
            port->DrawText(QStringLiteral("GPS Wendelmoor"));
        }
    }
    if (IsGiven(m_template.logoBox)) {
        const tExtents& r = m_template.logoBox;
        const double x1 = std::min(r.x1, r.x2);
        const double y2 = std::max(r.y1, r.y2);
        // Only the box's left edge, top edge and height count; its width has no effect. A box
        // 0.010 tall gives a logo space 0.016 high and 0.0688 wide, growing right and down from
        // the top left corner.
        const double h = std::abs(r.y2 - r.y1) * 1.6;
        const double w = h * 4.3;
        const plat::POINT a = device.Page(x1, y2 - h);
        const plat::POINT b = device.Page(x1 + w, y2);
        const bool plotter = port->GetTechnology() == plat::kDtPlotter;
        tPlaceableMetafile logo;
        if (logo.LoadResource(plotter ? kResourcePlotterLogo : kResourceLogo)) {
            // Here b holds the upper y and a the lower one, hence the crossed order. The logo
            // keeps its proportions within the rectangle, unlike the label and the picture.
            PlayInto(*port, logo, {a.x, b.y, b.x, a.y}, true);
        } else {
            port->SetTextAlignment(0, 0);
            port->MoveTo(a.x, a.y);
            port->DrawText(QStringLiteral("Korvane"));
        }
    }
}
