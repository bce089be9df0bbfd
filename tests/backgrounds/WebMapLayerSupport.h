#pragma once

// The internet map layer in an offscreen two-buffer map window: the pieces
// its tests over a recording client and over the real peers share.

#include "backgrounds/webmap/WebMapLayer.h"
#include "graphics/displaylist/Artist.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/DrawingThread.h"
#include "graphics/displaylist/Layer.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/BufferedLayerPort.h"
#include "mapview/ui/ArtistViewWidget.h"

#include <QCoreApplication>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmor::test {

/// The layer, counting the drawings it has finished.
class CountingLayer : public tWebMapLayer
{
public:
    using tWebMapLayer::tWebMapLayer;
    void Draw(tPortView& view, bool erase, const tExtents& rect) override
    {
        tWebMapLayer::Draw(view, erase, rect);
        draws.fetch_add(1);
    }
    std::atomic<int> draws{0};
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
};

/// A test with the layer drawn by its own artist in a shown two-buffer
/// window. The questions the layer asks after an image failed are noted
/// in `questions` (their texts), and `answer` answers them.
class WebMapWindowTest : public ::testing::Test
{
protected:
    /// Gives `layer` to a new artist drawn in the window, of the size, and
    /// shows the window.
    void ShowLayer(CountingLayer* layer, int width, int height)
    {
        layer->SetImageFailedQuestion([this](const std::string&, const QString& text) {
            questions.push_back(text);
            return answer;
        });
        artist = std::make_unique<WebMapArtist>(layer);
        ASSERT_TRUE(artist->started);
        widget.resize(width, height);
        view = &static_cast<tBufferedArtistView&>(widget.GetView());
        tPort* port = new tBufferedLayerPort(*view, 1, view->GetSecondsClock());
        view->InsertArtist(artist.get(), port, 1);
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    }

    /// Takes the artist out of the window and ends its drawing thread.
    void HideLayer()
    {
        if (view != nullptr) {
            view->RemoveArtist(artist.get());
        }
        artist.reset();
    }

    std::unique_ptr<WebMapArtist> artist;
    TwoBufferWidget widget;
    tBufferedArtistView* view = nullptr;
    std::vector<QString> questions;
    bool answer = true;
};

inline bool WaitFor(const std::function<bool()>& done, int ms = 15000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

}  // namespace velmor::test
