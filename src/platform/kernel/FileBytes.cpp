/*
 * Loads a file into memory through a local File, within a byte limit. ReadFileBytes relies on a
 * size taken once and cuts a larger file at the limit. ReadRegularFile refuses a larger file and
 * reads on until the end, so it copes with a file that changes size meanwhile.
 */
#include "platform/kernel/FileBytes.h"

#include <algorithm>
#include <cerrno>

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
    // A file that shrank since Size() fails here, so the caller gets nothing rather than a short
    // vector.
    if (!file.ReadExact(bytes.data(), bytes.size())) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace plat

namespace plat {

RegularFileRead ReadRegularFile(const QString& path,
                                std::int64_t maxBytes,
                                QByteArray& content,
                                QString& problem)
{
    content.clear();
    problem.clear();
    File file;
    if (!file.Open(path, FileAccess::Read, FileShare::DenyNone, FileDisposition::OpenExisting)) {
        problem = file.LastErrorText();
        // Asked before the errno test, because LastError() is EINVAL here and would come out as
        // Failed.
        if (file.IsNotRegularFile()) {
            return RegularFileRead::NotRegular;
        }
        return file.LastError() == ENOENT ? RegularFileRead::Missing : RegularFileRead::Failed;
    }
    const std::int64_t size = file.Size();
    if (size < 0) {
        problem = file.LastErrorText();
        return RegularFileRead::Failed;
    }
    const auto tooLarge = [&] {
        problem = QStringLiteral("\"%1\" is larger than %2 bytes").arg(path).arg(maxBytes);
        content.clear();
        return RegularFileRead::TooLarge;
    };
    if (size > maxBytes) {
        return tooLarge();
    }
    // One byte more than the limit shows a file that grew meanwhile.
    content.resize(static_cast<qsizetype>(size) + 1);
    std::size_t total = 0;
    for (;;) {
        // The buffer is full, so the file outgrew its reported size. With a limit of 100 and a
        // size of 40 the buffer goes 41, 82, 101 bytes, and 101 bytes read mean too large. Growing
        // before the read keeps the request above zero bytes, so a count of 0 can only mean the
        // end.
        if (total == static_cast<std::size_t>(content.size())) {
            if (static_cast<std::int64_t>(total) > maxBytes) {
                return tooLarge();
            }
            content.resize(static_cast<qsizetype>(
                std::min<std::int64_t>(static_cast<std::int64_t>(total) * 2, maxBytes + 1)));
        }
        std::size_t done = 0;
        if (!file.Read(content.data() + total, static_cast<std::size_t>(content.size()) - total,
                       done)) {
            problem = file.LastErrorText();
            content.clear();
            return RegularFileRead::Failed;
        }
        if (done == 0) {
            break;
        }
        total += done;
    }
    // Drops the unread tail, at least the spare byte.
    content.truncate(static_cast<qsizetype>(total));
    return RegularFileRead::Read;
}

}  // namespace plat
