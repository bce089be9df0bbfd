/*
 * Syncs a folder through a read-only descriptor that is closed whether or not fsync succeeds.
 */
#include "platform/kernel/SyncFolder.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace plat {

bool SyncFolder(const QString& folder)
{
    // O_DIRECTORY makes open fail on a plain file.
    const int fd = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace plat
