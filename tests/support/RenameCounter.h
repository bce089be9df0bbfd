#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstddef>

namespace velmor::test {

/// Counts the renames onto one file name in a folder (inotify's
/// IN_MOVED_TO), so that a test can tell how many times a file was replaced
/// by an atomic write. Counts what happened between its construction and a
/// call of Count(). The rename sources are watched too: inotify merges an
/// event into an identical one queued just before it, and the source events
/// (of temporary files with unique names) stand between two renames.
class RenameCounter
{
public:
    explicit RenameCounter(const QString& filePath)
        : m_name(QFile::encodeName(QFileInfo(filePath).fileName()))
        , m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0) {
            inotify_add_watch(m_fd, QFile::encodeName(QFileInfo(filePath).absolutePath()),
                              IN_MOVED_FROM | IN_MOVED_TO);
        }
    }
    ~RenameCounter()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    RenameCounter(const RenameCounter&) = delete;
    RenameCounter& operator=(const RenameCounter&) = delete;

    [[nodiscard]] bool IsValid() const { return m_fd >= 0; }

    /// Renames onto the file so far; reads the events that are queued (the
    /// kernel queues them before the rename call returns).
    int Count()
    {
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_MOVED_TO) != 0 && event->len > 0 && m_name == event->name) {
                    ++m_count;
                }
                at += sizeof(inotify_event) + event->len;
            }
        }
        return m_count;
    }

private:
    QByteArray m_name;
    int m_fd = -1;
    int m_count = 0;
};

}  // namespace velmor::test
