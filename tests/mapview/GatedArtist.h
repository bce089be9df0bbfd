#pragma once

#include "graphics/displaylist/Artist.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/DrawingThread.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/items/PointItems.h"
#include "graphics/paint/MarkerStyle.h"

#include <atomic>
#include <semaphore>

namespace velmor::test {

/// A marker that waits at a gate before it draws: the drawing thread is
/// held inside the item, its list locked and its buffer held.
class GatedMarker : public tMarkerItem
{
public:
    GatedMarker(double x, double y, tPointStyle* style)
        : tMarkerItem(x, y, 0.0, style)
    {}
    void Draw(tPortView& view, bool erase, const tExtents& rect) override
    {
        if (!free.load()) {
            entered.release();
            open.acquire();
        }
        tMarkerItem::Draw(view, erase, rect);
    }
    /// The gate stays open from now on.
    void Free()
    {
        free.store(true);
        open.release();
    }
    std::atomic<bool> free{false};
    std::counting_semaphore<8> entered{0};
    std::counting_semaphore<8> open{0};
};

/// One gated marker of five pixels on its own list and drawing thread.
class GatedArtist : public tDisplayListArtist
{
public:
    GatedArtist(double x, double y, tColor colour)
        : m_layer(new tLayer(QStringLiteral("gated")))
    {
        m_style.SetColor(colour);
        m_style.SetSize(5.0);
        m_list.AddLayer(m_layer);
        marker = new GatedMarker(x, y, &m_style);
        marker->SetLayer(m_layer);
        m_list.AddItem(marker, false);
        started = m_thread.Start();
    }
    ~GatedArtist() override
    {
        marker->Free();
        StopDrawingThread(m_list, m_thread);
        m_list.RemoveAllItems();
        m_list.RemoveAllLayers();
    }
    GatedArtist(const GatedArtist&) = delete;
    GatedArtist& operator=(const GatedArtist&) = delete;

    tDisplayList& GetDisplayList() override { return m_list; }
    bool AttachPort(tPortView* layer, plat::HWND window) override
    {
        return m_list.AddPort(layer, window);
    }
    void DetachPort(tPortView* layer) override { m_list.RemovePort(layer); }

    GatedMarker* marker;
    bool started = false;

private:
    tMarkerStyle m_style;
    tDisplayList m_list;
    tLayer* m_layer;
    tDrawingThread m_thread{m_list};
};

}  // namespace velmor::test
