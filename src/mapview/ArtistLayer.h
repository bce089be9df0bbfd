#pragma once

#include "graphics/paint/PortView.h"

class tArtist;

/// One artist shown through one port in one artist view, at a place in the
/// view's stacking order. A redraw of a pixel rectangle of its port becomes
/// the artist's drawing of the matching world extents (through the view).
class tArtistLayer : public tWindowPortView
{
public:
    tArtistLayer(tArtist* artist, tPortViewWindow* window, tRefHandle<tPort> port, int order)
        : tWindowPortView(window, std::move(port))
        , m_artist(artist)
        , m_order(order)
    {}

    [[nodiscard]] tArtist* GetArtist() const { return m_artist; }
    [[nodiscard]] int GetOrder() const { return m_order; }

private:
    tArtist* m_artist;  // not owned
    int m_order;
};
