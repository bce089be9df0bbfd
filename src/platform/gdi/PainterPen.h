#pragma once

#include "platform/gdi/GdiObjects.h"

#include <QPen>

namespace plat {

/// The QPen that draws as the pen does by the old system's rules: one pixel
/// wide cosmetic with flat ends, wider ones round at their ends and joints,
/// dashes of explicit lengths.
[[nodiscard]] QPen ToQPen(const Pen& pen);

}  // namespace plat
