#pragma once

#include "platform/kernel/File.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace plat {

/// The bytes of an existing file, opened for reading with the share mode,
/// at most `maxBytes` of them (the start of a larger file); nothing when the
/// file cannot be opened or read.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> ReadFileBytes(const QString& path,
                                                                     FileShare share,
                                                                     std::int64_t maxBytes);

}  // namespace plat
