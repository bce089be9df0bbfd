/*
 * Runs a drawing pass as one locked span: AttachDC takes the mutex and the window's back image and
 * opens a context on it, and DetachDC undoes this and presents the image. An attach without a
 * window or back image holds nothing, and the detach then returns at once.
 */
#include "graphics/paint/WindowPort.h"

#include <QPainter>

#include <utility>

tWindowPort::~tWindowPort()
{
    if (IsDrawing()) {
        EndPortDraw();
    }
}

tPort* tWindowPort::QueryType(std::uint16_t type)
{
    return type == kType ? this : tPort::QueryType(type);
}

bool tWindowPort::SetWindow(std::shared_ptr<plat::WindowSurface> window)
{
    const std::scoped_lock lock(m_mutex);
    m_window = std::move(window);
    return m_window != nullptr;
}

std::shared_ptr<plat::WindowSurface> tWindowPort::GetWindow() const
{
    const std::scoped_lock lock(m_mutex);
    return m_window;
}

plat::RECT tWindowPort::GetClientRect() const
{
    // Calling GetWindow here would lock the non-recursive mutex that the pass already holds.
    if (m_context) {
        // The drawing thread's own pass: the image it draws into.
        return {0, 0, m_back.Get()->Width(), m_back.Get()->Height()};
    }
    const std::shared_ptr<plat::WindowSurface> window = GetWindow();
    if (!window) {
        return {};
    }
    const QSize size = window->GetClientSize();
    return size.isEmpty() ? plat::RECT{} : plat::RECT{0, 0, size.width(), size.height()};
}

void tWindowPort::AttachDC()
{
    std::unique_lock hold(m_mutex);
    if (!m_window) {
        return;
    }
    plat::WindowSurface::BackHold back =
        m_window->LockBack(plat::ColorRefToQRgb(GetBackgroundColor().ToColorRef()));
    if (!back) {
        return;
    }
    m_context.emplace();
    m_context->SelectBitmap(back.Get());
    m_context->SelectClipRegion(GetClipRegion());
    SetDC(&*m_context);
    m_back = std::move(back);
    m_hold = std::move(hold);
}

void tWindowPort::DetachDC()
{
    if (!m_hold.owns_lock()) {
        return;
    }
    // Locals are destroyed in reverse order, so the back image is let go before the mutex, and
    // both outlast the present.
    const std::unique_lock hold = std::move(m_hold);
    const plat::WindowSurface::BackHold back = std::exchange(m_back, {});
    // Cleared before the reset, so that the port is not left pointing at a destroyed context.
    SetDC(nullptr);
    m_context.reset();
    if (m_presents) {
        m_window->PresentBack(back);
    }
}
