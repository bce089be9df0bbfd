#pragma once

#include "mapview/ArtistView.h"
#include "platform/gdi/WindowSurface.h"

#include <QSize>

#include <memory>

/// A window of a fixed size for artist views in benchmarks: it shows
/// nothing and ignores invalidations.
class BenchWindow : public tArtistViewWindow
{
public:
    explicit BenchWindow(QSize size)
        : m_size(size)
    {
        m_surface->SetClientSize(size);
    }
    [[nodiscard]] plat::HWND GetHandle() const override { return plat::kNoWindow; }
    [[nodiscard]] std::shared_ptr<plat::WindowSurface> GetSurface() const override
    {
        return m_surface;
    }
    [[nodiscard]] QSize GetClientSize() const override { return m_size; }
    void Invalidate(const QRect& /*rect*/, bool /*erase*/) override {}
    void InvalidateOverlay(const QRect& /*rect*/) override {}

private:
    QSize m_size;
    std::shared_ptr<plat::WindowSurface> m_surface =
        std::make_shared<plat::WindowSurface>(plat::kNoWindow, 0);
};
