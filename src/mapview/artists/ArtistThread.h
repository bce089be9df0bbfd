#pragma once

#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/DrawingThread.h"
#include "graphics/paint/Port.h"
#include "graphics/paint/RefHandle.h"

/// The drawing thread of an artist: it runs its display list's drawing
/// loop, and keeps the port of the first port view attached to the artist
/// for its whole life.
class tArtistThread : public tDrawingThread
{
public:
    tArtistThread(tDisplayList& list, tRefHandle<tPort> port)
        : tDrawingThread(list)
        , m_port(std::move(port))
    {}

    [[nodiscard]] const tRefHandle<tPort>& GetPort() const { return m_port; }

private:
    tRefHandle<tPort> m_port;
};
