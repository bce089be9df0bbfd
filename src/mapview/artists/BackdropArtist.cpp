/*
 * Turns draw requests for a background into queued work on a backdrop display list, which one
 * thread draws; immediate draws, cancelling, extents and locking pass straight to that list. The
 * first attached port brings the thread up and later ports share it. The layer port at the end
 * picks the substitute colour as a drawing begins, before the buffered port holds its buffer.
 */
#include "mapview/artists/BackdropArtist.h"

#include "graphics/fastbackdrop/BackdropDisplayList.h"
#include "graphics/paint/PortView.h"

tDrawThread::tDrawThread(tBackdropDisplayList& list, tRefHandle<tPort> port)
    : tDrawingThread(list)
    , m_port(std::move(port))
{}

tBackdropArtist::tBackdropArtist(tBackdropDisplayList& list)
    : m_list(list)
{}

tBackdropArtist::~tBackdropArtist()
{
    if (m_thread) {
        StopDrawingThread(m_list, *m_thread);
        m_thread.reset();
    }
}

tArtist* tBackdropArtist::QueryType(std::uint16_t type)
{
    return type == kBackdropArtistType || type == 0 ? this : nullptr;
}

void tBackdropArtist::Draw(tPortView* layer, const tExtents& rect, bool cancelPending)
{
    m_list.QueueDraw(layer, rect, cancelPending);
}

void tBackdropArtist::DrawNow(tPortView* layer, const tExtents& rect)
{
    m_list.DrawPortNow(layer, rect);
}

void tBackdropArtist::CancelDrawing(tPortView* layer)
{
    if (layer != nullptr) {
        m_list.CancelRequests(layer);
    } else {
        m_list.Suspend(true);
    }
}

tExtents tBackdropArtist::GetExtents(tPortView* layer, int mode)
{
    switch (mode) {
    case 0:
        return m_list.GetExtent(false);
    case 1:
        return m_list.GetExtent(true);
    case 2:
        if (layer != nullptr) {
            return m_list.GetVisibleExtent();
        }
        break;
    default:
        break;
    }
    return tExtents();
}

bool tBackdropArtist::StartThread(tDrawThread& thread)
{
    return thread.Start();
}

bool tBackdropArtist::AttachPort(tPortView* layer, plat::HWND window)
{
    const bool added = m_list.AttachPort(layer, window);
    if (m_thread) {
        return added;
    }
    // The first layer is dereferenced for the port the thread keeps, so it must not be null.
    auto thread = std::make_unique<tDrawThread>(m_list, layer->GetPort());
    if (!StartThread(*thread)) {
        return false;
    }
    m_thread = std::move(thread);
    return added;
}

void tBackdropArtist::DetachPort(tPortView* layer)
{
    // Requests go first, so none in the queue still names the port when it is unregistered.
    m_list.CancelRequests(layer);
    m_list.DetachPort(layer);
}

void tBackdropArtist::Lock()
{
    m_list.Lock();
}

void tBackdropArtist::Unlock()
{
    m_list.Unlock();
}

bool tBackdropArtist::TryLock()
{
    return m_list.TryLock();
}

tBackgroundLayerPort::tBackgroundLayerPort(tBufferedArtistView& view,
                                           std::function<bool()> monochrome,
                                           tSecondsClock clock)
    : tBufferedLayerPort(view, kBackgroundBuffer, std::move(clock))
    , m_monochrome(std::move(monochrome))
{}

void tBackgroundLayerPort::AttachDC()
{
    // An empty callback counts as full colour. The substitute is cleared when the flag is off, so
    // a port that drew in one colour returns to ordinary colours at its next drawing.
    const bool oneColour = m_monochrome && m_monochrome();
    SetSubstituteColour(oneColour ? std::optional<tColor>(GetMonochromeColour()) : std::nullopt);
    tBufferedLayerPort::AttachDC();
}
