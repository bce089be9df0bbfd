#pragma once

#include <mutex>

/// The one lock of the ports: it serialises every bitmap copy and DIB
/// drawing of every port, on every thread. A display list's lock may be held
/// when taking it; nothing that holds it takes a display list's lock. Text
/// drawing does not take it.
[[nodiscard]] std::recursive_mutex& GetPortLock();
