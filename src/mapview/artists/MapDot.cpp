/*
 * Paints filled dots into a port in two stages: Prepare settles the port, transform, clip box,
 * colour and pixel size once, and Draw then transforms, tests and paints a single point. DrawDot
 * runs both for one dot. Draw does nothing until a Prepare has found a port, and it refreshes
 * nothing itself, so a change of clip or viewport needs a new Prepare.
 */
#include "mapview/artists/MapDot.h"

#include "graphics/geometry/Clip.h"
#include "graphics/paint/PortView.h"
#include "mapview/PrintPort.h"
#include "platform/gdi/DeviceContext.h"

#include <algorithm>

bool tMapDot::Prepare(tPortView& view, int state, int size, const tColor& colour)
{
    tPort* const port = view.PeekPort();
    m_port = port;
    if (m_port == nullptr) {
        return false;
    }
    m_full = view.PeekViewport()->GetFull();
    m_clip = m_port->GetClientRect();
    // QRect's right() and bottom() name the last pixel inside, while m_clip excludes its right and
    // bottom edges, hence the + 1: left 10 with width 5 gives right() 14 and an edge of 15.
    if (const std::optional<QRegion>& region = m_port->GetClipRegion()) {
        const QRect box = region->boundingRect();
        m_clip.left = std::max(m_clip.left, box.left());
        m_clip.top = std::max(m_clip.top, box.top());
        m_clip.right = std::min(m_clip.right, box.right() + 1);
        m_clip.bottom = std::min(m_clip.bottom, box.bottom() + 1);
    }
    switch (state) {
    case 1:
    case 3:
        m_colour = m_port->GetBackgroundColor();
        break;
    case 2:
        m_colour = tColor::FromSysColor(0);
        break;
    default:
        m_colour = colour;
        break;
    }
    m_size = size;
    if (state == 2 || state == 3) {
        m_size = size < 2 ? 4 : size + 2;
    }
    if (const std::optional<tPrintScale> scale = GetPrintScale(*m_port)) {
        // The cast drops the fraction: size 3 at a scale of 6.25 gives 18.
        m_size = std::max(1, static_cast<int>(m_size * scale->x));
    }
    return true;
}

void tMapDot::Draw(double x, double y)
{
    if (m_port == nullptr) {
        return;
    }
    const QPointF device = m_full.TransformPoint(x, y);
    plat::POINT pixel;
    if (!PointToPixel(device.x(), device.y(), pixel, kPixelMax, kPixelMin)) {
        return;
    }
    if (pixel.x < m_clip.left || pixel.x >= m_clip.right || pixel.y < m_clip.top
        || pixel.y >= m_clip.bottom) {
        return;
    }
    if (AlreadyThere(pixel)) {
        return;
    }
    // The port keeps its pen and brush while the colour and width stay.
    (void)m_port->SetPenWidth(1);
    (void)m_port->SetPenColor(m_colour);
    (void)m_port->SetFillColor(m_colour);
    m_port->Dot(pixel.x, pixel.y, m_size);
}

bool tMapDot::AlreadyThere(const plat::POINT& pixel) const
{
    if (m_size > 2) {
        return false;
    }
    // A page keeps nothing to read back: its pixels answer kInvalidColor.
    const plat::DeviceContext* dc = m_port->GetHDC();
    // Only when drawing copies its colour does a repeated dot leave the pixels as they are; under
    // an XOR mode, for one, it would change them.
    if (dc == nullptr || dc->GetROP2() != plat::kR2CopyPen) {
        return false;
    }
    const plat::ColorRef colour = m_colour.ToColorRef();
    return dc->GetPixel(pixel.x, pixel.y) == colour
           && (m_size == 1 || dc->GetPixel(pixel.x, pixel.y + 1) == colour);
}

void DrawDot(tPortView& view, int state, double x, double y, int size, const tColor& colour)
{
    tMapDot dot;
    if (dot.Prepare(view, state, size, colour)) {
        dot.Draw(x, y);
    }
}
