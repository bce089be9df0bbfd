#include "graphics/paint/PortLock.h"

std::recursive_mutex& GetPortLock()
{
    // Made on first use, before any port can draw; lives until exit.
    static std::recursive_mutex lock;
    return lock;
}
