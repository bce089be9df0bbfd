#include "platform/gdi/WindowSurface.h"

#include <QPainter>

#include <cstring>

namespace plat {

WindowSurface::WindowSurface(HWND window, unsigned updateMessage)
    : m_window(window)
    , m_message(updateMessage)
{}

void WindowSurface::SetClientSize(QSize size)
{
    const std::scoped_lock lock(m_sizeMutex);
    m_size = size;
}

QSize WindowSurface::GetClientSize() const
{
    if (IsClosed()) {
        return {};
    }
    const std::scoped_lock lock(m_sizeMutex);
    return m_size;
}

void WindowSurface::Close()
{
    m_closed.store(true);
}

void WindowSurface::Present(const QImage& image, const QRect& dirty)
{
    const QRect rect = dirty.intersected(image.rect());
    if (rect.isEmpty() || IsClosed()) {
        return;
    }
    {
        const std::scoped_lock lock(m_frontMutex);
        if (m_front.size() != image.size() || m_front.format() != image.format()) {
            // A resized window: the whole picture, once.
            m_front = image.copy();
        } else {
            // Row by row into the front image's own memory, which the
            // painter only reads under this lock.
            const auto bytesPerPixel = static_cast<std::size_t>(image.depth() / 8);
            const auto offset = static_cast<std::size_t>(rect.left()) * bytesPerPixel;
            const auto length = static_cast<std::size_t>(rect.width()) * bytesPerPixel;
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                std::memcpy(m_front.scanLine(y) + offset, image.constScanLine(y) + offset, length);
            }
        }
    }
    if (!m_updatePending.exchange(true)) {
        // A window that closed meanwhile drops it.
        (void)PostMessage(m_window, m_message);
    }
}

void WindowSurface::Paint(const std::function<void(const QImage&)>& paint) const
{
    const std::scoped_lock lock(m_frontMutex);
    paint(m_front);
}

}  // namespace plat
