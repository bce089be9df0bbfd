#pragma once

#include "graphics/displaylist/Artist.h"
#include "mapview/artists/ArtistThread.h"

#include <memory>

/// An artist that draws a display list (not owned) through one drawing
/// thread of its own, made when the first port is attached and stopped
/// when the artist goes. Requests for every port of the artist are queued
/// on the list and drawn by that thread.
class tThreadedArtist : public tDisplayListArtist
{
public:
    explicit tThreadedArtist(tDisplayList& list);
    /// Stops the drawing thread (the list stops after the item it draws)
    /// and waits for it to end.
    ~tThreadedArtist() override;
    tThreadedArtist(const tThreadedArtist&) = delete;
    tThreadedArtist& operator=(const tThreadedArtist&) = delete;

    /// With a layer, drops its queued requests; with none, suspends the
    /// list (its drawing waits until it is resumed).
    void CancelDrawing(tPortView* layer) override;
    /// Mode 0: the extents of all items; 1: the union of the layers'
    /// extents; 2 with a layer: the union of the extents of the list's
    /// layers visible in it. Otherwise the zero rectangle.
    [[nodiscard]] tExtents GetExtents(tPortView* layer, int mode) override;
    /// Registers the port with the list, then makes and starts the drawing
    /// thread when there is none yet (one serves every port). False when
    /// the list has no free slot or the thread did not start; a later
    /// attach starts it again.
    bool AttachPort(tPortView* layer, plat::HWND window) override;
    /// Drops the port's requests and unregisters it.
    void DetachPort(tPortView* layer) override;
    [[nodiscard]] tDisplayList& GetDisplayList() override { return m_list; }

    [[nodiscard]] bool HasThread() const { return m_thread != nullptr; }

protected:
    /// Starts the thread; false when it cannot be started.
    [[nodiscard]] virtual bool StartThread(tArtistThread& thread);

private:
    tDisplayList& m_list;
    std::unique_ptr<tArtistThread> m_thread;
};
