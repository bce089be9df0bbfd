#pragma once

#include <QString>

#include <cstdint>
#include <optional>

/// The free space of disks and its text.
class CtDiskSpace
{
public:
    CtDiskSpace() = delete;

    /// The bytes a user may still write on the file system that holds the
    /// folder (not counting what only the administrator may use); none when
    /// the folder is not there or its file system does not answer.
    [[nodiscard]] static std::optional<std::uint64_t> GetFreeBytes(const QString& folder);

    /// A size in the largest unit of 1024 that keeps a number of at least
    /// one, with that many decimals: "512 bytes", "1.5 KB", "931 GB".
    [[nodiscard]] static QString FormatSize(std::uint64_t bytes, int decimals);
};
