#pragma once

#include "graphics/displaylist/Artist.h"
#include "graphics/displaylist/DrawingThread.h"
#include "graphics/paint/Port.h"
#include "graphics/paint/RefHandle.h"
#include "mapview/BufferedLayerPort.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class tBackdropDisplayList;

/// The drawing thread of a backdrop artist: it runs the backdrop list's
/// drawing loop, and keeps the port of the first port view attached to the
/// artist for its whole life.
class tDrawThread : public tDrawingThread
{
public:
    tDrawThread(tBackdropDisplayList& list, tRefHandle<tPort> port);

private:
    tRefHandle<tPort> m_port;
};

/// The artist of a background read from a fast backdrop file: requests to
/// draw become the backdrop list's queued requests, which one drawing
/// thread of the artist works off. The thread starts with the first port
/// attached; the artist's end stops it (the list stops after the primitive
/// it draws) and waits for it.
class tBackdropArtist : public tArtist
{
public:
    static constexpr std::uint16_t kBackdropArtistType = 20;

    explicit tBackdropArtist(tBackdropDisplayList& list);
    ~tBackdropArtist() override;
    tBackdropArtist(const tBackdropArtist&) = delete;
    tBackdropArtist& operator=(const tBackdropArtist&) = delete;

    /// This for 20 and for 0, else null.
    [[nodiscard]] tArtist* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override { return kBackdropArtistType; }
    void Draw(tPortView* layer, const tExtents& rect, bool cancelPending) override;
    void DrawNow(tPortView* layer, const tExtents& rect) override;
    /// With a layer, drops its queued requests; with none, suspends the
    /// list.
    void CancelDrawing(tPortView* layer) override;
    /// Mode 0: the file's extent; 1: the union of the layers' extents; 2
    /// with a layer: the union of the visible layers' extents. Otherwise the
    /// zero rectangle.
    [[nodiscard]] tExtents GetExtents(tPortView* layer, int mode) override;
    /// Registers the port with the list, then starts the drawing thread when
    /// there is none yet (one serves every port). False when the list has
    /// no free slot or the thread did not start (a later attach tries
    /// again).
    bool AttachPort(tPortView* layer, plat::HWND window) override;
    /// Drops the port's requests and unregisters it.
    void DetachPort(tPortView* layer) override;
    void Lock() override;
    void Unlock() override;
    [[nodiscard]] bool TryLock() override;

    [[nodiscard]] tBackdropDisplayList& GetBackdropList() { return m_list; }
    [[nodiscard]] bool HasThread() const { return m_thread != nullptr; }

protected:
    /// Starts the thread; false when it cannot be started.
    [[nodiscard]] virtual bool StartThread(tDrawThread& thread);

private:
    tBackdropDisplayList& m_list;
    std::unique_ptr<tDrawThread> m_thread;
};

/// The port a background draws through: it draws into buffer 1 of the
/// buffered view (under the data), and, while the backgrounds are drawn in
/// one colour, every pen, text, fill and symbol of it takes the monochrome
/// colour. Whether they are is asked each time a drawing begins.
class tBackgroundLayerPort : public tBufferedLayerPort
{
public:
    static constexpr std::uint32_t kBackgroundBuffer = 1;

    /// `monochrome` answers whether the backgrounds are drawn in one colour
    /// now; it is called on the drawing thread.
    tBackgroundLayerPort(tBufferedArtistView& view,
                         std::function<bool()> monochrome,
                         tSecondsClock clock = SteadySeconds);

    [[nodiscard]] tColor GetMonochromeColour() const
    {
        return tColor::FromColorRef(m_colour.load());
    }
    /// Takes effect at the next drawing. Any thread.
    void SetMonochromeColour(const tColor& colour) { m_colour = colour.ToColorRef(); }

protected:
    /// Reads the monochrome flag, then holds the buffer.
    void AttachDC() override;

private:
    std::function<bool()> m_monochrome;
    std::atomic<plat::ColorRef> m_colour = tColor::FromSysColor(9).ToColorRef();
};
