#pragma once

// The window of an artist view in the tests: a client size of its own, a
// surface that keeps the picture, and a record of what it is asked to show
// again.

#include "mapview/ArtistView.h"
#include "platform/gdi/WindowSurface.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <memory>
#include <vector>

namespace maptest {

/// A window of a settable client size over a surface of its own; it
/// records every rectangle invalidated and its erase flag, and counts the
/// view's requests to retry its owed work (which it takes on only when
/// `retrying`: its test calls RetryOwedWork).
class SurfaceWindow : public tArtistViewWindow
{
public:
    explicit SurfaceWindow(QSize size) { Resize(size); }
    [[nodiscard]] plat::HWND GetHandle() const override { return plat::kNoWindow; }
    [[nodiscard]] std::shared_ptr<plat::WindowSurface> GetSurface() const override
    {
        return surface;
    }
    [[nodiscard]] QSize GetClientSize() const override { return m_size; }
    void Invalidate(const QRect& rect, bool erase) override
    {
        invalidated.push_back(rect);
        erased.push_back(erase);
    }
    void InvalidateOverlay(const QRect& /*rect*/) override {}
    [[nodiscard]] bool RetriesOwedWork() const override { return retrying; }
    void RetryLater() override { ++retries; }
    void Resize(QSize size)
    {
        m_size = size;
        surface->SetClientSize(size);
    }
    /// A pixel of the window's picture as it is kept; 0 where there is none.
    [[nodiscard]] QRgb Pixel(int x, int y) const
    {
        QRgb pixel = 0;
        surface->Paint([&](const QImage& front) {
            if (front.rect().contains(x, y)) {
                pixel = front.pixel(x, y);
            }
        });
        return pixel;
    }
    /// The same without alpha.
    [[nodiscard]] QRgb Shown(int x, int y) const { return Pixel(x, y) & 0x00FFFFFFu; }

    std::shared_ptr<plat::WindowSurface> surface =
        std::make_shared<plat::WindowSurface>(plat::kNoWindow, 0);
    std::vector<QRect> invalidated;
    std::vector<bool> erased;
    bool retrying = false;  // the test calls RetryOwedWork
    int retries = 0;        // RetryLater

private:
    QSize m_size;
};

}  // namespace maptest
