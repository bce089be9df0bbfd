/*
 * Screen sizes are worked out from the primary screen at each call, while the frame sizes come
 * from two atomics that a FrameMetricsScope swaps and restores.
 */
#include "platform/user/SystemMetrics.h"

#include <QGuiApplication>
#include <QScreen>

#include <atomic>
#include <cmath>

namespace {

constexpr int kFrame = 4;

std::atomic<int> g_frameX{kFrame};
std::atomic<int> g_frameY{kFrame};

}  // namespace

namespace plat {

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        const QScreen* screen =
            qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
                ? QGuiApplication::primaryScreen()
                : nullptr;
        if (screen == nullptr) {
            return 0;
        }
        const QSize size = screen->size();
        const double ratio = screen->devicePixelRatio();
        // QScreen gives device-independent pixels: a width of 1280 at ratio 1.5 answers 1920.
        return static_cast<int>(
            std::lround((index == SM_CXSCREEN ? size.width() : size.height()) * ratio));
    }
    case SM_CXFRAME:
        return g_frameX.load();
    case SM_CYFRAME:
        return g_frameY.load();
    default:
        return 0;
    }
}

// Each scope keeps the values it replaced, so nested scopes must end in reverse order to restore
// the right ones.
FrameMetricsScope::FrameMetricsScope(int x, int y)
    : m_previousX(g_frameX.exchange(x))
    , m_previousY(g_frameY.exchange(y))
{}

FrameMetricsScope::~FrameMetricsScope()
{
    g_frameX.store(m_previousX);
    g_frameY.store(m_previousY);
}

}  // namespace plat
