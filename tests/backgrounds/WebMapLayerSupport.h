#pragma once

// The internet map layer in an offscreen two-buffer map window: the pieces
// its tests over a recording client and over the real peers share.

#include "backgrounds/WebMapArtistSupport.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/BufferedLayerPort.h"
#include "support/Waits.h"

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
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget, velmor::test::kWindowWait));
    }

    /// The window's view is destroyed with the artist's port in it, as a
    /// closed Map window's is; the artist lives on.
    void CloseView()
    {
        widget.ReplaceView();
        view = nullptr;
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
