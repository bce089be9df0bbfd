#pragma once

#include "graphics/geometry/Extents.h"
#include "platform/user/WindowHandle.h"

#include <cstdint>

class tDisplayList;
class tPortView;

namespace plat {
class DeviceContext;
}

/// What draws one layer of a map view: the data and background artists and
/// the tools' rubber bands derive from it. Every operation does nothing here
/// (or answers empty extents), so that an artist overrides only what it
/// needs. The layer arguments are the view's port views of the artist.
///
/// A direct-draw artist is painted by its view straight on the window's
/// device context on the user-interface thread (feedback over the picture):
/// the view skips it when it draws its layers, hides it before an update and
/// shows it again after. Other artists draw through their ports.
class tArtist
{
public:
    /// The type id of the artists that draw through a display list.
    static constexpr std::uint16_t kDisplayListArtistType = 10;

    tArtist() = default;
    virtual ~tArtist() = default;
    tArtist(const tArtist&) = delete;
    tArtist& operator=(const tArtist&) = delete;

    /// This artist for id 0 (and for its own and its bases' ids), else null.
    [[nodiscard]] virtual tArtist* QueryType(std::uint16_t type);
    [[nodiscard]] virtual std::uint16_t GetType() const { return 0; }
    /// A direct-draw artist takes itself off the device context when the
    /// view begins an update...
    virtual void HideDirect(tPortView* layer, plat::DeviceContext* dc);
    /// ...and puts itself back when the view ends it.
    virtual void ShowDirect(tPortView* layer, plat::DeviceContext* dc);
    /// A direct-draw artist draws at once, when the view erased its
    /// background.
    virtual void DrawDirect(tPortView* layer,
                            const tExtents& rect,
                            bool erase,
                            plat::DeviceContext* dc);
    /// Draws the world rectangle into the layer's port; `cancelPending`
    /// drops what waits for that port first.
    virtual void Draw(tPortView* layer, const tExtents& rect, bool cancelPending);
    /// Draws the world rectangle into the layer's port at once, on the
    /// calling thread, waiting for no drawing thread (printing); nothing
    /// here.
    virtual void DrawNow(tPortView* layer, const tExtents& rect);
    /// Drops the drawing waiting for the layer (every layer with null).
    virtual void CancelDrawing(tPortView* layer);
    /// Overridden by no artist.
    virtual void ReservedA(std::intptr_t value);
    /// What the artist draws in the layer, by mode; the empty extents here.
    [[nodiscard]] virtual tExtents GetExtents(tPortView* layer, int mode);
    /// The layer begins to show the artist, in that window; whether the
    /// artist can draw into it (true here).
    virtual bool AttachPort(tPortView* layer, plat::HWND window);
    virtual void DetachPort(tPortView* layer);
    /// Holds the artist's drawing (its display list) between the two.
    virtual void Lock();
    virtual void Unlock();
    /// Lock without waiting for a drawing in progress: false (and nothing
    /// held) while the artist's drawing thread is inside an item, which
    /// then stops after it until the next try. True here.
    [[nodiscard]] virtual bool TryLock();
    /// Overridden by no artist.
    virtual void ReservedB(std::intptr_t value);

    void SetDirectDraw(bool direct) { m_directDraw = direct; }
    [[nodiscard]] bool IsDirectDraw() const { return m_directDraw; }

private:
    bool m_directDraw = false;
};

/// An artist that draws through a display list: a view's request to draw a
/// rectangle becomes a queued request of the list, which the list's drawing
/// thread works off; the calling thread never draws.
class tDisplayListArtist : public tArtist
{
public:
    [[nodiscard]] tArtist* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override { return kDisplayListArtistType; }
    /// Queues the rectangle for the layer's port on the artist's list,
    /// replacing the port's waiting requests with `cancelPending`.
    void Draw(tPortView* layer, const tExtents& rect, bool cancelPending) override;
    /// The list's items in the rectangle into the layer's port, under the
    /// list's lock, on the calling thread: whether or not its drawing
    /// thread runs.
    void DrawNow(tPortView* layer, const tExtents& rect) override;
    /// The list's lock: its drawing thread stops after the item it draws.
    void Lock() override;
    void Unlock() override;
    [[nodiscard]] bool TryLock() override;
    [[nodiscard]] virtual tDisplayList& GetDisplayList() = 0;
};
