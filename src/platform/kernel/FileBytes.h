#pragma once

#include "platform/kernel/File.h"

#include <QByteArray>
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

/// How ReadRegularFile ended.
enum class RegularFileRead
{
    Read,        ///< the whole file is in `content`
    Missing,     ///< no file at the path (or a link to none)
    NotRegular,  ///< a FIFO, device or socket: nothing was read from it
    TooLarge,    ///< larger than the limit: nothing was read
    Failed,      ///< it could not be opened or read
};

/// The whole content of a regular file of at most `maxBytes` bytes, for the
/// text files the program reads from a path it was given (settings, INI
/// files). A FIFO or device is opened without blocking and refused before
/// anything is read; so is a larger file. `problem` says why, naming the
/// file, for every answer but Read.
[[nodiscard]] RegularFileRead ReadRegularFile(const QString& path,
                                              std::int64_t maxBytes,
                                              QByteArray& content,
                                              QString& problem);

}  // namespace plat
