#include "platform/user/SystemMetrics.h"

#include <atomic>

namespace {

constexpr int kFrame = 4;

std::atomic<int> g_frameX{kFrame};
std::atomic<int> g_frameY{kFrame};

}  // namespace

namespace plat {

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXFRAME:
        return g_frameX.load();
    case SM_CYFRAME:
        return g_frameY.load();
    default:
        return 0;
    }
}

void SetFrameMetrics(int x, int y)
{
    g_frameX.store(x);
    g_frameY.store(y);
}

}  // namespace plat
