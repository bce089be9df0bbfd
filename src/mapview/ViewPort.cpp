#include "mapview/ViewPort.h"

#include "mapview/ArtistView.h"

tViewPort::tViewPort(tArtistView& view)
    : m_view(view)
{
    (void)SetWindow(view.GetWindow().GetSurface());
}

void tViewPort::AttachDC()
{
    tWindowPort::AttachDC();
    m_told = GetHDC() != nullptr;
    if (m_told) {
        m_view.BeginUpdate(GetHDC());
    }
}

void tViewPort::DetachDC()
{
    if (m_told) {
        m_told = false;
        m_view.EndUpdate(GetHDC());
    }
    tWindowPort::DetachDC();
}
