#pragma once

// Test-only pieces of display lists: a bitmap canvas seen through a view in
// pixel units, small items, and a window that keeps the port messages.

#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/DrawingThread.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/paint/Bitmap.h"
#include "graphics/paint/BitmapPort.h"
#include "graphics/paint/MarkerStyle.h"
#include "graphics/paint/PortView.h"
#include "graphics/support/Geometry.h"
#include "platform/ui/Window.h"
#include "platform/user/WindowHandle.h"

#include <QCoreApplication>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace velmor::test {

/// A white bitmap port of the size, seen through a view whose input units
/// are its pixels with y upward.
struct Canvas
{
    explicit Canvas(int width = 64, int height = 48)
    {
        if (!bitmap.CreateCompatible(width, height, dc)) {
            qFatal("Canvas: no %d x %d bitmap", width, height);
        }
        bitmap.GetHandle()->image.fill(0xFFFFFFFFu);
        dc.SelectBitmap(bitmap.GetHandle());
        auto* bitmapPort = new tBitmapPort;
        bitmapPort->SetDCs(&dc, nullptr);
        bitmapPort->SetBackgroundColor(tColor(255, 255, 255));
        port = tRefHandle<tPort>(bitmapPort);
        view = std::make_unique<tPortView>(port);
        tMatrix device;
        device.Scale(1.0, -1.0, 1.0);
        device.Translate(0.0, height, 0.0);
        view->GetViewport()->SetDevice(device);
    }

    [[nodiscard]] const QImage& Image() const { return bitmap.GetHandle()->image; }
    /// The pixel of input point (x, y).
    [[nodiscard]] QRgb At(int x, int y) const { return Image().pixel(x, Image().height() - y); }

    plat::DeviceContext dc;
    tBitmap bitmap;
    tRefHandle<tPort> port;
    std::unique_ptr<tPortView> view;
};

/// An item at a point, drawn as one pixel through a marker style; it
/// counts its drawings and erasings, and may be held inside its drawing
/// by a gate.
class PointItem : public tItem
{
public:
    PointItem(double x, double y, tMarkerStyle* style)
        : m_x(x)
        , m_y(y)
        , m_style(style)
    {}

    [[nodiscard]] tItem* QueryType(std::uint16_t type) override
    {
        return type == 7 ? this : tItem::QueryType(type);
    }
    [[nodiscard]] std::uint16_t GetType() const override { return 7; }
    [[nodiscard]] bool GetExtents(const tViewTransform& transform,
                                  tExtents& extents,
                                  bool /*world*/) const override
    {
        extents = m_style->Extents(transform, m_x, m_y, 0.0, false);
        return true;
    }
    [[nodiscard]] bool HitTest(const tViewTransform& /*transform*/,
                               const tExtents& rect) const override
    {
        return rect.ContainsPoint(m_x, m_y);
    }
    void Draw(tPortView& view, bool erase, const tExtents& /*rect*/) override
    {
        (erase ? erased : drawn).fetch_add(1);
        if (gate) {
            gate(*this);
        }
        m_style->BeginDraw(&view, GetDrawState(erase));
        m_style->Draw(m_x, m_y, 0.0);
        m_style->EndDraw();
    }
    [[nodiscard]] tStyle* GetSymbolStyle() const override { return m_style; }

    /// Moves the item, as its owner does: between the change notifications.
    void MoveTo(double x, double y)
    {
        BeforeChange(kGeometryAndLook);
        m_x = x;
        m_y = y;
        AfterChange(kGeometryAndLook);
    }
    [[nodiscard]] double X() const { return m_x; }
    [[nodiscard]] double Y() const { return m_y; }

    std::atomic<int> drawn{0};
    std::atomic<int> erased{0};
    /// Called on the drawing thread at the start of each drawing.
    std::function<void(PointItem&)> gate;

private:
    double m_x;
    double m_y;
    tMarkerStyle* m_style;  // not owned
};

/// One "VORNGDS_PORT" post as the window got it.
struct PortPost
{
    quintptr wParam;
    qintptr lParam;
    bool operator==(const PortPost&) const = default;
};

/// An offscreen window that keeps the "VORNGDS_PORT" posts it receives, and
/// hands each to the listener, if it has one, as it arrives.
class PortWindow
{
public:
    explicit PortWindow(std::function<void(const PortPost&)> listener = {})
        : m_window(std::make_unique<plat::ui::Window<QWidget>>())
        , m_registration(std::make_unique<plat::WindowRegistration>(m_window.get()))
        , m_listener(std::move(listener))
    {
        m_window->Messages().OnRegistered(QStringLiteral("VORNGDS_PORT"),
                                          [this](quintptr wParam, qintptr lParam) -> qintptr {
                                              m_posts.push_back({wParam, lParam});
                                              if (m_listener) {
                                                  m_listener(m_posts.back());
                                              }
                                              return 0;
                                          });
    }

    [[nodiscard]] plat::HWND Handle() const { return m_registration->Handle(); }

    /// The posts delivered so far, after delivering what was posted.
    [[nodiscard]] const std::vector<PortPost>& Posts()
    {
        QCoreApplication::sendPostedEvents();
        return m_posts;
    }

    /// Delivers what was posted to this window alone: nothing else the
    /// event loop holds (paints, timers, other windows' posts) runs.
    void DeliverOwnPosts() { QCoreApplication::sendPostedEvents(m_window.get()); }

    /// The posts delivered since the last call.
    std::vector<PortPost> Take()
    {
        QCoreApplication::sendPostedEvents();
        return std::exchange(m_posts, {});
    }

    /// The window closes: its number goes first, then the window.
    void Close()
    {
        m_registration.reset();
        m_window.reset();
    }

private:
    std::unique_ptr<plat::ui::Window<QWidget>> m_window;
    std::unique_ptr<plat::WindowRegistration> m_registration;
    std::function<void(const PortPost&)> m_listener;
    std::vector<PortPost> m_posts;
};

inline qintptr Key(const tPortView* view)
{
    return static_cast<qintptr>(reinterpret_cast<quintptr>(view));
}

/// A gate a drawing thread waits at until the test opens it, and that says
/// when a thread has arrived.
class Gate
{
public:
    /// On the drawing thread: counts the arrival, then waits for an opening.
    void Pass()
    {
        std::unique_lock lock(m_mutex);
        ++m_arrived;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_opened >= m_arrived || m_wide; });
    }
    /// Lets the threads that arrived so far through, one each.
    void Open()
    {
        const std::scoped_lock lock(m_mutex);
        m_opened = m_arrived;
        m_changed.notify_all();
    }
    /// Lets every thread through from now on.
    void OpenWide()
    {
        const std::scoped_lock lock(m_mutex);
        m_wide = true;
        m_changed.notify_all();
    }
    /// Waits until `count` threads have arrived in all.
    void WaitForArrivals(int count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_arrived >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_arrived = 0;
    int m_opened = 0;
    bool m_wide = false;
};

}  // namespace velmor::test
