#include "comui/fields/DateTimeField.h"
#include "comui/files/Path.h"
#include "core/formats/DisplayFormats.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/TimeManager.h"
#include "graphics/geometry/Viewport.h"
#include "graphics/paint/Port.h"
#include "graphics/paint/PortView.h"
#include "mapview/PrintPort.h"
#include "mapview/layout/GridMarks.h"
#include "mapview/layout/PlaceableMetafile.h"
#include "mapview/layout/PlotLayout.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/kernel/Unset.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

// The items around the map: borders, title, north arrow, the file and date
// labels, the picture, the application label and the logo. Page points
// reach the device through the viewport's view-to-device transform;
// lengths in device pixels are integers, divided toward zero.

namespace {

/// "N", the letter of the north arrow (the same as the grid's northings).
constexpr int kTextNorth = 6818;
constexpr int kTextFileLabel = 2915;
constexpr int kTextDateLabel = 2916;
/// The metafile resources: the logo, the plotter's logo, the label.
constexpr int kResourceLogo = 168;
constexpr int kResourcePlotterLogo = 169;
constexpr int kResourceLabel = 170;

bool IsUsable(double value)
{
    return std::isfinite(value) && IsSet(value);
}

bool IsGiven(const tExtents& e)
{
    return !e.IsEmpty() && IsUsable(e.x1) && IsUsable(e.y1) && IsUsable(e.x2) && IsUsable(e.y2);
}

/// A point is given when one of its coordinates is; an unset one is 0.
bool IsGiven(const QPointF& p)
{
    return IsUsable(p.x()) || IsUsable(p.y());
}

QPointF Usable(const QPointF& p)
{
    return {IsUsable(p.x()) ? p.x() : 0.0, IsUsable(p.y()) ? p.y() : 0.0};
}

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
    if (rect.right < rect.left) {
        std::swap(rect.left, rect.right);
    }
    if (rect.bottom < rect.top) {
        std::swap(rect.top, rect.bottom);
    }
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

void tPlotLayout::DrawTitle(tPortView& sheet)
{
    if (!m_templateLoaded || !IsGiven(m_template.titleBox) || m_title.isEmpty() || !m_layoutFont) {
        return;
    }
    tPort* port = sheet.PeekPort();
    const tGridDevice device = Device(sheet);
    const plat::POINT a = device.Page(m_template.titleBox.x1, m_template.titleBox.y1);
    const plat::POINT b = device.Page(m_template.titleBox.x2, m_template.titleBox.y2);
    const int left = std::min(a.x, b.x);
    const int right = std::max(a.x, b.x);
    const int top = std::min(a.y, b.y);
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
    port->SetFont(&*m_layoutFont);
}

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
    port->MoveTo(cx - w8, tip + 1 + w8);
    static_cast<void>(port->LineTo(cx, tip));
    port->MoveTo(cx + w8, tip + 1 + w8);
    static_cast<void>(port->LineTo(cx, tip));
}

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
        field->SetTime(m_now ? m_now() : GetTimeManager().GetNow());
        label(m_template.dateValueAt, field->GetText());
    }
}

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
        const double h = std::abs(r.y2 - r.y1) * 1.6;
        const double w = h * 4.3;
        const plat::POINT a = device.Page(x1, y2 - h);
        const plat::POINT b = device.Page(x1 + w, y2);
        const bool plotter = port->GetTechnology() == plat::kDtPlotter;
        tPlaceableMetafile logo;
        if (logo.LoadResource(plotter ? kResourcePlotterLogo : kResourceLogo)) {
            PlayInto(*port, logo, {a.x, b.y, b.x, a.y}, true);
        } else {
            port->SetTextAlignment(0, 0);
            port->MoveTo(a.x, a.y);
            port->DrawText(QStringLiteral("Korvane"));
        }
    }
}
