/*
 * Brackets each drawing of an artist view's layer, choosing between the window's device context
 * and a lent one. The telling pair adds BeginUpdate and EndUpdate on the view, and m_told makes
 * sure that an EndUpdate only follows a BeginUpdate that was made.
 */
#include "mapview/ViewPort.h"

#include "mapview/ArtistView.h"

tViewPort::tViewPort(tArtistView& view)
    : m_view(view)
{
    (void)SetWindow(view.GetWindow().GetSurface());
}

tViewPort::~tViewPort()
{
    if (IsDrawing()) {
        if (m_told) {
            m_told = false;
            m_view.EndUpdate(GetHDC());
        }
        EndPortDraw();
    }
    m_lentDC = nullptr;
}

void tViewPort::DrawInto(plat::DeviceContext* dc)
{
    m_lentDC = dc;
    BeginPortDraw();
    // Without a device context (no window, or no area) nothing is drawn
    // and the view counts nothing.
    m_told = GetHDC() != nullptr;
    if (m_told) {
        m_view.BeginUpdate(GetHDC());
    }
}

void tViewPort::EndDrawInto()
{
    // The view is told first, while the port still has its device context. The lent one is
    // forgotten last, as DetachDC chooses its branch by it.
    if (m_told) {
        m_told = false;
        m_view.EndUpdate(GetHDC());
    }
    EndPortDraw();
    m_lentDC = nullptr;
}

void tViewPort::UseDC(plat::DeviceContext* dc)
{
    m_lentDC = dc;
    BeginPortDraw();
}

void tViewPort::EndDrawQuiet()
{
    EndPortDraw();
    m_lentDC = nullptr;
}

void tViewPort::AttachDC()
{
    if (m_lentDC == nullptr) {
        tWindowPort::AttachDC();
        return;
    }
    SetDC(m_lentDC);
}

void tViewPort::DetachDC()
{
    if (m_lentDC == nullptr) {
        tWindowPort::DetachDC();
        return;
    }
    SetDC(nullptr);
}
