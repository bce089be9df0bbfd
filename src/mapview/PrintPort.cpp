/*
 * Draws a print job into a device context that is held by pointer only. SetPrinterDC hands the
 * same context to the base port for drawing and for attributes; without one the drawing methods do
 * nothing and the queries return defaults. Text is measured and drawn through that one context, so
 * the font and alignment must be selected before DrawWrappedText. Pictures are placed by the
 * transform that MetafileMapping computes.
 */
#include "mapview/PrintPort.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"

#include <QTransform>

#include <algorithm>

tPrintPort::tPrintPort(plat::DeviceContext* printerDC)
{
    SetPrinterDC(printerDC);
}

void tPrintPort::SetPrinterDC(plat::DeviceContext* printerDC)
{
    m_printerDC = printerDC;
    (void)SetDCs(printerDC, printerDC);
}

void tPrintPort::SetPrintArea(const plat::RECT& area)
{
    m_printArea = area;
    if (area.left == 0 && area.top == 0 && area.right == 0 && area.bottom == 0) {
        SetClipRegion(std::nullopt);
        return;
    }
    // A QRect built from two points includes both, hence the − 1: an area from 0 to 100 clips to
    // pixels 0 to 99.
    SetClipRegion(
        QRegion(QRect(QPoint(area.left, area.top), QPoint(area.right - 1, area.bottom - 1))));
}

void tPrintPort::FillRectangle(int left, int top, int right, int bottom)
{
    plat::DeviceContext* dc = GetHDC();
    const plat::DeviceContext* attribute = GetAttribHDC();
    if (dc == nullptr || attribute == nullptr || right <= left || bottom <= top) {
        return;
    }
    const plat::BrushHandle previous =
        dc->SelectBrush(plat::CreateSolidBrush(attribute->GetTextColor()));
    (void)dc->PaintRegion(QRegion(left, top, right - left, bottom - top));
    (void)dc->SelectBrush(previous);
}

QPointF tPrintPort::GetPhysicalOffset() const
{
    const plat::DeviceContext* attribute = GetAttribHDC();
    if (attribute == nullptr) {
        return {};
    }
    // The y value counts up from the paper's bottom edge: a height of 7000 with an offset of 100
    // gives 6900.
    return {static_cast<double>(attribute->GetDeviceCaps(plat::kCapPhysicalOffsetX)),
            static_cast<double>(attribute->GetDeviceCaps(plat::kCapPhysicalHeight)
                                - attribute->GetDeviceCaps(plat::kCapPhysicalOffsetY))};
}

namespace {

/// The width and height of one line of text in the context's font.
plat::POINT Measure(plat::DeviceContext& dc, const QString& text)
{
    // With the calculate flag DrawText draws nothing and only grows the rectangle to the text's
    // size.
    plat::RECT rect{0, 0, 0, 0};
    (void)dc.DrawText(text, rect, plat::kDtSingleLine | plat::kDtCalcRect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

void tPrintPort::DrawWrappedText(const QString& text, int left, int top, int right)
{
    plat::DeviceContext* dc = GetHDC();
    if (dc == nullptr || text.isEmpty()) {
        return;
    }
    const unsigned saved = dc->GetTextAlign();
    // The centre value also covers the right-alignment bit, so one mask separates all three cases.
    // Vertical alignment bits are dropped until the end, which makes y the top of each line.
    const unsigned horizontal = saved & plat::kTaCenter;
    (void)dc->SetTextAlign(horizontal);
    int x = left;
    if (horizontal == plat::kTaRight) {
        x = right;
    } else if (horizontal == plat::kTaCenter) {
        x = (left + right) / 2;
    }
    int y = top;
    const int limit = right - left;
    const auto length = text.size();
    qsizetype start = 0;
    while (start < length) {
        // The first character always; the first word while it stays below
        // the limit.
        qsizetype end = start + 1;
        plat::POINT size = Measure(*dc, text.mid(start, 1));
        while (end < length && text[end] != u' ') {
            const plat::POINT wider = Measure(*dc, text.mid(start, end + 1 - start));
            // A width equal to the limit already breaks. At 10 pixels a character and a limit of
            // 60, "abcdefgh" is split into "abcde" and "fgh".
            if (wider.x >= limit) {
                break;
            }
            size = wider;
            ++end;
        }
        // Then whole further words, each with the spaces before it.
        if (end >= length || text[end] == u' ') {
            // Skipped when the first word was cut, since its remainder must start the next line.
            // At 10 pixels a character and a limit of 80, "one two six" gives "one two" (70), as
            // adding "six" would make 110.
            while (end < length) {
                qsizetype next = end;
                while (next < length && text[next] == u' ') {
                    ++next;
                }
                while (next < length && text[next] != u' ') {
                    ++next;
                }
                if (next == end) {
                    break;
                }
                const plat::POINT wider = Measure(*dc, text.mid(start, next - start));
                // The second test leaves out spaces that end the whole text, which would otherwise
                // shift right-aligned or centred lines.
                if (wider.x >= limit || (next == length && text[next - 1] == u' ')) {
                    break;
                }
                size = wider;
                end = next;
            }
        }
        plat::RECT at{x, y, x, y};
        (void)dc->DrawText(text.mid(start, end - start), at, plat::kDtSingleLine | plat::kDtNoClip);
        y += size.y;
        start = end;
        while (start < length && text[start] == u' ') {
            ++start;
        }
    }
    (void)dc->SetTextAlign(saved);
}

QTransform MetafileMapping(const QRect& frame, const plat::RECT& rect, bool keepAspect)
{
    if (frame.width() == 0 || frame.height() == 0) {
        // Avoids dividing by zero: an empty frame collapses onto the rectangle's top left corner.
        return QTransform(0, 0, 0, 0, rect.left, rect.top);
    }
    double sx = static_cast<double>(rect.right - rect.left) / frame.width();
    double sy = static_cast<double>(rect.bottom - rect.top) / frame.height();
    if (keepAspect) {
        // Both axes take the smaller magnitude, each keeping its own sign.
        const double s = std::min(std::abs(sx), std::abs(sy));
        sx = sx < 0 ? -s : s;
        sy = sy < 0 ? -s : s;
    }
    // The translation puts the frame's top left on the rectangle's. A 100 × 50 frame at (10, 20)
    // into 200 × 200 at the origin scales by 2 and 4, or by 2 and 2 with the aspect kept; the
    // latter shifts by (−20, −40) and fills only the upper half.
    return QTransform(sx, 0, 0, sy, rect.left - frame.left() * sx, rect.top - frame.top() * sy);
}

bool tPrintPort::PlayMetafileInRect(const tMetafilePicture& picture,
                                    int left,
                                    int top,
                                    int right,
                                    int bottom,
                                    bool keepAspect)
{
    plat::DeviceContext* dc = GetHDC();
    if (dc == nullptr) {
        return false;
    }
    return picture.Play(
        *dc, MetafileMapping(picture.GetFrame(), {left, top, right, bottom}, keepAspect));
}

tFontMetrics tPrintPort::GetFontMetrics() const
{
    const plat::DeviceContext* dc = GetHDC() != nullptr ? GetHDC() : GetAttribHDC();
    if (dc == nullptr) {
        return {QString(), 0.0, 0, 0, 0, 0, 0};
    }
    const plat::TextMetrics metrics = dc->GetTextMetrics();
    return {dc->GetTextFace().left(256),
            0.0,
            metrics.height,
            metrics.aveCharWidth,
            metrics.maxCharWidth,
            metrics.descent,
            metrics.ascent};
}

tPrintScale tPrintPort::GetPrintScale() const
{
    const plat::DeviceContext* dc = GetAttribHDC();
    if (dc == nullptr) {
        return {};
    }
    // A printer of 600 pixels per inch gives 6.25.
    return {dc->GetDeviceCaps(plat::kCapLogPixelsX) / 96.0,
            dc->GetDeviceCaps(plat::kCapLogPixelsY) / 96.0};
}

std::optional<tPrintScale> GetPrintScale(const tPort& port)
{
    if (const auto* print = dynamic_cast<const tPrintPort*>(&port)) {
        return print->GetPrintScale();
    }
    return std::nullopt;
}
