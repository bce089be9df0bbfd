#pragma once

#include "platform/gdi/Rect.h"

class tLarunArtist;

/// What the data artists ask of the artist manager that binds them to the
/// map view. User-interface thread.
class tArtistHost
{
public:
    virtual ~tArtistHost() = default;

    /// The artist has something to show: the view takes it (attaching its
    /// on-screen port) and, with `fit`, zooms to what it shows.
    virtual void OnArtistAdded(tLarunArtist* artist, bool fit) = 0;
    /// The view lets the artist go (detaching its ports).
    virtual void OnArtistRemoved(tLarunArtist* artist) = 0;
    /// The rectangle of the view (device pixels) is drawn again.
    virtual void RedrawRect(const plat::RECT& rect) = 0;
    /// The whole view is drawn again, erased first with `erase`.
    virtual void InvalidateView(bool erase) = 0;
    /// The Map window is closed once the current delivery of events is
    /// over (an artist asks from inside its own callbacks).
    virtual void CloseMapWindow() = 0;
};
