#pragma once

// The internet map layer on a display list and drawing thread of its own, in
// a two-buffer map window: what the layer's tests and the zoom benchmark
// share (no test library here).

#include "backgrounds/webmap/WebMapLayer.h"
#include "graphics/displaylist/Artist.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/DrawingThread.h"
#include "graphics/displaylist/Layer.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/ui/ArtistViewWidget.h"

#include <atomic>
#include <functional>
#include <memory>

namespace velmor::test {

/// The layer, counting the drawings it has finished. Once armed, its next
/// drawing first runs `beforeDraw` on the drawing thread (a gate a test
/// holds it at).
class CountingLayer : public tWebMapLayer
{
public:
    using tWebMapLayer::tWebMapLayer;
    void Draw(tPortView& view, bool erase, const tExtents& rect) override
    {
        if (armed.exchange(false) && beforeDraw) {
            beforeDraw();
        }
        tWebMapLayer::Draw(view, erase, rect);
        draws.fetch_add(1);
    }
    std::atomic<int> draws{0};
    std::function<void()> beforeDraw;  // set before arming
    std::atomic<bool> armed{false};
    using tWebMapLayer::ImagesLock;
};

/// The layer on its own list and drawing thread.
class WebMapArtist : public tDisplayListArtist
{
public:
    explicit WebMapArtist(CountingLayer* item)
        : layer(item)
        , m_layer(new tLayer(QStringLiteral("web map")))
    {
        m_list.AddLayer(m_layer);
        layer->SetLayer(m_layer);
        m_list.AddItem(layer, false);
        started = m_thread.Start();
    }
    ~WebMapArtist() override
    {
        StopDrawingThread(m_list, m_thread);
        m_list.RemoveAllItems();
        m_list.RemoveAllLayers();
    }
    WebMapArtist(const WebMapArtist&) = delete;
    WebMapArtist& operator=(const WebMapArtist&) = delete;

    tDisplayList& GetDisplayList() override { return m_list; }
    bool AttachPort(tPortView* view, plat::HWND window) override
    {
        return m_list.AddPort(view, window);
    }
    void DetachPort(tPortView* view) override { m_list.RemovePort(view); }

    CountingLayer* layer;
    bool started = false;

private:
    tDisplayList m_list;
    tLayer* m_layer;
    tDrawingThread m_thread{m_list};
};

class TwoBufferWidget : public CArtistViewWidget
{
public:
    TwoBufferWidget() { SetView(std::make_unique<tBufferedArtistView>(*this, 2)); }
    /// The view goes, taking its artists out, as when its Map window
    /// closes; an empty one takes its place.
    void ReplaceView() { SetView(std::make_unique<tBufferedArtistView>(*this, 2)); }
};

}  // namespace velmor::test
