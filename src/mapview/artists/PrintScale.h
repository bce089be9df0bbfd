#pragma once

#include <QPointF>

#include <optional>

class tPort;

/// The scale of a print port's pixels to the screen's, per axis; none for
/// any other port. A port with a print scale draws sizes given in screen
/// pixels (dots, pen widths, symbols) that much larger.
[[nodiscard]] std::optional<QPointF> GetPortPrintScale(const tPort& port);
