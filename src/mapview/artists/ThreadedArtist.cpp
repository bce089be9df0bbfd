/*
 * Ties the ports of a display list to the one thread that draws it. Attaching registers the port
 * before any thread is made, and destruction stops the thread through the list, so the list must
 * outlive the artist.
 */
#include "mapview/artists/ThreadedArtist.h"

#include "graphics/displaylist/DisplayList.h"
#include "graphics/paint/PortView.h"

tThreadedArtist::tThreadedArtist(tDisplayList& list)
    : m_list(list)
{}

tThreadedArtist::~tThreadedArtist()
{
    if (m_thread) {
        StopDrawingThread(m_list, *m_thread);
        m_thread.reset();
    }
}

void tThreadedArtist::CancelDrawing(tPortView* layer)
{
    if (layer != nullptr) {
        m_list.CancelRequests(layer);
    } else {
        m_list.Suspend(true);
    }
}

tExtents tThreadedArtist::GetExtents(tPortView* layer, int mode)
{
    switch (mode) {
    case 0:
        return m_list.GetExtents(false);
    case 1:
        return m_list.GetExtents(true);
    case 2:
        if (layer != nullptr) {
            return m_list.GetPortExtents(layer);
        }
        break;
    default:
        break;
    }
    return tExtents();
}

bool tThreadedArtist::StartThread(tArtistThread& thread)
{
    return thread.Start();
}

bool tThreadedArtist::AttachPort(tPortView* layer, plat::HWND window)
{
    const bool added = m_list.AddPort(layer, window);
    if (m_thread) {
        return added;
    }
    // The layer must not be null here. Only the port that brings the thread into being is passed
    // to it; later ports return above.
    auto thread = std::make_unique<tArtistThread>(m_list, layer->GetPort());
    if (!StartThread(*thread)) {
        return false;
    }
    // Stored only after a successful start, so a non-null m_thread means a started thread to the
    // destructor and to later attaches.
    m_thread = std::move(thread);
    // A port the full list could not take is not drawn into, whatever the
    // thread does.
    return added;
}

void tThreadedArtist::DetachPort(tPortView* layer)
{
    m_list.CancelRequests(layer);
    m_list.RemovePort(layer);
}
