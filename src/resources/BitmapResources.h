#pragma once

#include <QString>

#include <cstdint>
#include <vector>

/// A bitmap of the program's own resources by name ("LOADINGBITMAP", or a
/// number such as "133"): the packed image (header, colour table, rows)
/// without the file header, as a bitmap resource holds it. Empty when the
/// program has no such bitmap. Any thread.
[[nodiscard]] std::vector<std::uint8_t> FindBitmapResource(const QString& name);
