/*
 * Carries a window's picture from drawing threads to the user-interface thread through two images,
 * each under its own mutex. A pass takes the back image with LockBack, draws, and gives it to
 * PresentBack, which swaps it with the front and posts one update message; Paint then shows the
 * front. After a swap the back holds the older picture, so m_backStale records what must be copied
 * from the front before the back is used again. Where both mutexes are needed, the back's is taken
 * first, and the reverse order could deadlock.
 */
#include "platform/gdi/WindowSurface.h"

#include "platform/gdi/ImageRows.h"

#include <QPainter>
#include <QRegion>

#include <cmath>
#include <utility>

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
    // The empty size makes MakeBack fail, and so LockBack answers a null hold once the window is
    // closed.
    if (IsClosed()) {
        return {};
    }
    const std::scoped_lock lock(m_sizeMutex);
    return m_size;
}

void WindowSurface::SetLogPixels(int logPixels)
{
    if (logPixels > 0) {
        m_logPixels.store(logPixels);
    }
}

bool WindowSurface::MakeBack(QRgb fill)
{
    const QSize size = GetClientSize();
    if (size.isEmpty()) {
        return false;
    }
    // An inch is 0.0254 m: 96 pixels per inch give 3779.5, rounded to 3780 per metre. A changed
    // resolution thus makes a new back image even at the same size.
    const int dotsPerMetre = static_cast<int>(std::lround(GetLogPixels() / 0.0254));
    if (m_back && m_back->image.size() == size && m_back->image.dotsPerMeterX() == dotsPerMetre) {
        return true;
    }
    BitmapHandle back = CreateCompatibleBitmap(size.width(), size.height());
    if (!back) {
        return false;
    }
    back->image.fill(fill);
    back->image.setDotsPerMeterX(dotsPerMetre);
    back->image.setDotsPerMeterY(dotsPerMetre);
    if (m_back) {
        // After a swap the old back shows the picture before last, so it is brought up to date
        // before its pixels go into the new image.
        RefreshBack({});
        QPainter painter(&back->image);
        painter.drawImage(0, 0, m_back->image);
    }
    m_back = std::move(back);
    return true;
}

WindowSurface::BackHold WindowSurface::LockBack(QRgb fill)
{
    BackHold hold;
    std::unique_lock lock(m_backMutex);
    if (!MakeBack(fill)) {
        return hold;
    }
    RefreshBack({});
    // The lock moves into the hold and lasts as long as it does. On the early return above, the
    // local lock is released instead.
    hold.m_lock = std::move(lock);
    hold.m_bitmap = m_back;
    return hold;
}

void WindowSurface::EraseBack(const QRect& rect, QRgb fill)
{
    const std::scoped_lock lock(m_backMutex);
    const QRect area = FillBack(rect, fill);
    if (!area.isEmpty()) {
        CopyToFront(m_back->image, area);
    }
}

void WindowSurface::ClearBack(const QRect& rect, QRgb fill)
{
    const std::scoped_lock lock(m_backMutex);
    (void)FillBack(rect, fill);
}

QRect WindowSurface::FillBack(const QRect& rect, QRgb fill)
{
    if (!MakeBack(fill)) {
        return {};
    }
    const QRect area = rect.intersected(m_back->image.rect());
    // The area about to be filled is left out, which saves copying pixels that the fill would
    // overwrite.
    RefreshBack(area);
    if (!area.isEmpty()) {
        QPainter(&m_back->image).fillRect(area, QColor::fromRgb(fill));
    }
    return area;
}

void WindowSurface::RefreshBack(const QRect& except)
{
    if (m_backStale.isEmpty() || !m_back) {
        m_backStale = {};
        return;
    }
    // The mark is cleared as it is read, so one swap leads to at most one refresh.
    const QRegion stale = QRegion(std::exchange(m_backStale, {})).subtracted(except);
    if (stale.isEmpty()) {
        return;
    }
    const std::scoped_lock lock(m_frontMutex);
    QImage& back = m_back->image;
    if (m_front.format() != back.format()) {
        return;
    }
    for (const QRect& part : stale) {
        // The two images can differ in size after a resize, and the row copy checks no bounds, so
        // each part is cut to both.
        CopyImageRows(back, m_front, part.intersected(back.rect()).intersected(m_front.rect()));
    }
}

void WindowSurface::Close()
{
    m_closed.store(true);
}

void WindowSurface::PostUpdate()
{
    // Only the call that turns the flag from false to true posts. Later ones find it set until
    // TakeUpdate clears it.
    if (!m_updatePending.exchange(true)) {
        // A window that closed meanwhile drops it.
        (void)PostMessage(m_window, m_message);
    }
}

void WindowSurface::PresentBack(const BackHold& hold)
{
    if (!hold || IsClosed()) {
        return;
    }
    QImage& back = hold.m_bitmap->image;
    {
        const std::scoped_lock lock(m_frontMutex);
        if (m_front.size() == back.size() && m_front.format() == back.format()
            && m_front.dotsPerMeterX() == back.dotsPerMeterX()
            && m_front.dotsPerMeterY() == back.dotsPerMeterY()) {
            // The hold keeps the back's lock: the stale mark is written
            // under it.
            m_front.swap(back);
            m_backStale = back.rect();
        } else {
            // A first picture, or one of another size, format or resolution, is copied. The back
            // stays current, so nothing is marked stale.
            m_front = back.copy();
        }
    }
    PostUpdate();
}

void WindowSurface::ComposeFront(
    QSize size,
    QRgb fill,
    const QRect& rect,
    const std::function<void(QImage& front, const QRect& rect)>& compose,
    bool post)
{
    if (IsClosed() || size.isEmpty()) {
        return;
    }
    const QRect area = rect.intersected(QRect(QPoint(0, 0), size));
    if (area.isEmpty()) {
        return;
    }
    {
        const std::scoped_lock lock(m_frontMutex);
        if (m_front.size() != size || m_front.format() != QImage::Format_RGB32) {
            m_front = QImage(size, QImage::Format_RGB32);
            if (m_front.isNull()) {
                return;
            }
            m_front.fill(fill);
        }
        // The callback runs with the front's mutex held, so it must not call back into a method
        // that locks it, such as Paint or CopyToFront.
        compose(m_front, area);
    }
    if (post) {
        PostUpdate();
    }
}

void WindowSurface::CopyToFront(const QImage& image, const QRect& dirty)
{
    const QRect rect = dirty.intersected(image.rect());
    if (rect.isEmpty()) {
        return;
    }
    {
        const std::scoped_lock lock(m_frontMutex);
        if (m_front.size() != image.size() || m_front.format() != image.format()) {
            // A resized window: the whole picture, once.
            m_front = image.copy();
        } else {
            // Into the front image's own memory, which the painter only
            // reads under this lock.
            CopyImageRows(m_front, image, rect);
        }
    }
}

void WindowSurface::Paint(const std::function<void(const QImage&)>& paint) const
{
    const std::scoped_lock lock(m_frontMutex);
    paint(m_front);
}

}  // namespace plat
