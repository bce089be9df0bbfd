#include "mapview/SelectionArtist.h"

#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "graphics/geometry/Clip.h"
#include "graphics/paint/XorColorProbe.h"
#include "mapview/ArtistLayer.h"
#include "mapview/ArtistView.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/kernel/Services.h"

namespace {

// System-colour codes: the highlight colour and the window background.
constexpr int kHighlightCode = 0;
constexpr int kBackgroundCode = 2;

}  // namespace

tSelectionArtist::tSelectionArtist(tArtistView& view)
    : m_view(view)
{
    SetDirectDraw(true);
}

void tSelectionArtist::SetPoint(const CtPosition* position, bool redraw)
{
    const tPoint3 display =
        plat::Services::Get<tCommonSettings>().GetCoordSysSettings().PositionToDisplay(position);
    SetDisplayPoint(display.x, display.y, redraw);
}

void tSelectionArtist::SetDisplayPoint(double x, double y, bool redraw)
{
    Change(
        [&] {
            m_x = x;
            m_y = y;
        },
        redraw);
}

void tSelectionArtist::SetVisible(bool visible)
{
    Change([&] { m_visible = visible; }, true);
}

template <class TChange>
void tSelectionArtist::Change(TChange change, bool redraw)
{
    (void)m_view.LockUpdateCount();
    const QRect before = CrossRect();
    change();
    const QRect after = CrossRect();
    m_view.UnlockUpdateCount();
    if (!redraw) {
        return;
    }
    for (const QRect& rect : {before, after}) {
        if (!rect.isEmpty()) {
            m_view.GetWindow().InvalidateOverlay(rect);
        }
    }
}

std::optional<QPoint> tSelectionArtist::Pixel(const tPortView* layer) const
{
    if (layer == nullptr || !IsSet(m_x) || !IsSet(m_y)) {
        return std::nullopt;
    }
    const QPointF device = layer->GetViewport()->GetFull().TransformPoint(m_x, m_y);
    plat::POINT pixel;
    if (!PointToPixel(device.x(), device.y(), pixel, kPixelMax, kPixelMin)) {
        return std::nullopt;
    }
    return QPoint(pixel.x, pixel.y);
}

QRect tSelectionArtist::CrossRect() const
{
    const std::optional<QPoint> pixel = m_visible ? Pixel(m_view.FindLayer(this)) : std::nullopt;
    if (!pixel) {
        return {};
    }
    // The strokes reach 6 pixels up and left of the point, 5 down and right.
    return {pixel->x() - 6, pixel->y() - 6, 13, 13};
}

void tSelectionArtist::DrawDirect(tPortView* layer,
                                  const tExtents& /*rect*/,
                                  bool /*erase*/,
                                  plat::DeviceContext* dc)
{
    if (!m_visible || dc == nullptr) {
        return;
    }
    const std::optional<QPoint> pixel = Pixel(layer);
    if (!pixel) {
        return;
    }
    m_colour = CXorColorProbe(kBackgroundCode).GetXorResult(tColor::FromSysColor(kHighlightCode));
    const int x = pixel->x();
    const int y = pixel->y();
    const int oldMode = dc->SetROP2(plat::kR2XorPen);
    plat::PenHandle old = dc->SelectPen(plat::CreatePen(plat::kPsSolid, 1, m_colour.ToColorRef()));
    // The strokes (x+5, y+5) to (x-6, y-6) and (x-5, y+5) to (x+6, y-6),
    // each without its final pixel. The first is drawn from its other end,
    // rightwards, which covers the same pixels: a line drawn leftwards
    // loses its first pixel instead of its last on our device contexts.
    dc->MoveTo(x - 5, y - 5);
    (void)dc->LineTo(x + 6, y + 6);
    dc->MoveTo(x - 5, y + 5);
    (void)dc->LineTo(x + 6, y - 6);
    dc->SelectPen(std::move(old));
    dc->SetROP2(oldMode);
}
