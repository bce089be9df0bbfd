/*
 * Asks the file system for its free bytes and formats byte counts as text in steps of 1024.
 */
#include "comui/files/DiskSpace.h"

#include <QFile>

#include <sys/statvfs.h>

#include <array>

std::optional<std::uint64_t> CtDiskSpace::GetFreeBytes(const QString& folder)
{
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    struct statvfs info = {};
    if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0) {
        return std::nullopt;
    }
    // The block count is in units of f_frsize; both are widened first so the product is taken in
    // 64 bits.
    return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}

QString CtDiskSpace::FormatSize(std::uint64_t bytes, int decimals)
{
    static const std::array<const char*, 5> s_units = {"KB", "MB", "GB", "TB", "PB"};
    if (bytes < 1024) {
        return QStringLiteral("%1 bytes").arg(bytes);
    }
    double value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    // 1572864 bytes start as 1536 KB and become 1.5 MB after one pass; past the last unit the
    // number just grows.
    while (value >= 1024.0 && unit + 1 < s_units.size()) {
        value /= 1024.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(QString::number(value, 'f', decimals),
                                       QLatin1String(s_units.at(unit)));
}
