/*
 * Finds a folder that only this user can enter, and names and opens lock files for it.
 * PrivateRuntimeFolder tries XDG_RUNTIME_DIR, then the temporary folder, then the cache folder,
 * and answers an empty text when none passes IsPrivateFolder. NamedLock joins the folder and
 * LockFileBaseName into the path for OpenPrivateLockFile, and closes the descriptor.
 */
#include "platform/kernel/RuntimeFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace plat {

bool IsPrivateFolder(const QString& path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return false;
    }
    // Any group or other permission bit refuses the folder: 0750 & 077 leaves 050, while 0700
    // leaves 0.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

QString MakePrivateFolder(const QString& path)
{
    // EEXIST goes on to the check below, as the folder may remain from an earlier run.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST) {
        return {};
    }
    return IsPrivateFolder(path) ? path : QString();
}

QString PrivateRuntimeFolder()
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        if (IsPrivateFolder(runtime)) {
            return runtime;
        }
        qWarning("The runtime folder %s is not a private folder of this user; it is not used",
                 qPrintable(runtime));
    }
    const QString user = QString::number(::geteuid());
    QString folder =
        MakePrivateFolder(QDir::tempPath() + QStringLiteral("/velmor-runtime-") + user);
    if (folder.isEmpty()) {
        const QString cache =
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (!cache.isEmpty() && QDir().mkpath(cache)) {
            folder = MakePrivateFolder(cache + QStringLiteral("/velmor-runtime"));
        }
    }
    return folder;
}

QString LockFileBaseName(const QString& lockName)
{
    QString safe;
    for (const QChar c : lockName) {
        safe += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QChar(u'_');
    }
    // Hashes the unchanged name, because "a.b" and "a_b" both become "a_b" above and long names
    // are cut to 40 characters.
    const QByteArray hash =
        QCryptographicHash::hash(lockName.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    return QStringLiteral("velmor-") + safe.left(40) + u'-' + QString::fromLatin1(hash);
}

int OpenPrivateLockFile(const QString& path, int* error)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error != nullptr) {
            *error = errno;
        }
        return -1;
    }
    struct stat info = {};
    // O_CREAT also opens a file that already exists, so its type and owner are checked on the
    // descriptor itself.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        if (error != nullptr) {
            *error = EPERM;
        }
        return -1;
    }
    return fd;
}

}  // namespace plat
