#pragma once

#include <mutex>

/// The one lock of the ports: it serialises every bitmap copy and DIB
/// drawing of every port, on every thread, with its work bitmaps and
/// palette. A display list's lock may be held when taking it; nothing that
/// holds it takes a display list's lock. Text drawing does not take it, nor
/// the keyed copy of a true-colour symbol into a true-colour picture, which
/// only reads the symbol and writes the picture its drawing pass holds.
[[nodiscard]] std::recursive_mutex& GetPortLock();
