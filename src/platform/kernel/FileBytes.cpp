#include "platform/kernel/FileBytes.h"

#include <algorithm>

namespace plat {

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const QString& path,
                                                       FileShare share,
                                                       std::int64_t maxBytes)
{
    File file;
    if (!file.Open(path, FileAccess::Read, share, FileDisposition::OpenExisting)) {
        return std::nullopt;
    }
    const std::int64_t size = file.Size();
    if (size < 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(size, maxBytes)));
    if (!file.ReadExact(bytes.data(), bytes.size())) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace plat
