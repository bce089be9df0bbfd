/*
 * Replaces whole files through a temporary file that is renamed into place. Replace holds the
 * order of steps that makes this work; the plain write and the copy differ only in the fill
 * callback they hand it. The move skips the temporary file, since its source already has the
 * content, and falls back to the copy when a rename cannot do it. Writers and the clean-up of
 * leftovers resolve links the same way, so they look in the same folder. Each failure is worded by
 * one helper, which also records its errno for the calling thread.
 */
#include "platform/kernel/AtomicFile.h"

#include "platform/kernel/ErrnoText.h"
#include "platform/kernel/SyncFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <vector>

namespace plat {

namespace {

// CreateTemp builds names from this mark and suffix length and RemoveWriteLeftovers recognises
// them by the same two values, so a change here leaves files written under the old pattern
// unrecognised.
constexpr char kTempMark[] = ".tmp-";
constexpr int kTempSuffixLength = 6;
// Links are followed this far, as the kernel's own limit for a path.
constexpr int kMaxLinks = 40;

// The errno value of this thread's last failure, as LastAtomicFileError.
thread_local int t_lastError = 0;

// Takes the errno value as an argument, so it is read before building the text can change it.
// Storing it here keeps LastAtomicFileError in step with the message the caller gets.
QString Describe(const QString& what, const QString& path, int error)
{
    t_lastError = error;
    return QStringLiteral("%1 \"%2\": %3").arg(what, path, ErrnoText(error));
}

// A write may take fewer bytes than asked, so the loop goes on from where the last one stopped. On
// failure errno is left as write set it, for the caller's message.
bool WriteAll(int fd, const char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, data + done, size - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Makes a new temporary file beside `target`, exclusively and without
// following a link; answers its descriptor (or -1 with errno) and its path.
int CreateTemp(const QString& target, unsigned mode, QByteArray& tempPath)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const QByteArray base = QFile::encodeName(target) + kTempMark;
    // Six places of 62 letters give about 57 billion names, so a clash is rare. After 100 clashes
    // the function gives up with errno still EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = base;
        for (int i = 0; i < kTempSuffixLength; ++i) {
            tempPath += kLetters[QRandomGenerator::global()->bounded(
                static_cast<int>(sizeof kLetters - 1))];
        }
        const int fd =
            ::open(tempPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   static_cast<mode_t>(mode));
        // Only a name already taken is worth another try; a missing folder or a lack of rights
        // would fail the same way each time.
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// The common part: temporary file, content, sync, permissions, rename,
// folder sync.
bool Replace(const QString& path,
             unsigned newMode,
             const std::function<bool(int fd, QString& error)>& fill,
             QString& error)
{
    // The temporary file must lie beside the file that is really replaced, not beside a link to
    // it: a rename works only within one file system.
    const QString target = ResolveWriteTarget(path);
    const QByteArray nativeTarget = QFile::encodeName(target);
    struct stat old = {};
    const bool existed = ::stat(nativeTarget.constData(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode)) {
        error = Describe(QStringLiteral("Cannot replace"), target, EISDIR);
        return false;
    }
    QByteArray temp;
    const int fd = CreateTemp(target, newMode, temp);
    if (fd < 0) {
        error = Describe(QStringLiteral("Cannot create a temporary file beside"), target, errno);
        return false;
    }
    bool ok = fill(fd, error);
    // The mode given to open is cut by the umask, but fchmod sets it exactly. The mask drops the
    // file type: 0100644 becomes 0644. This follows the writing because a write can clear the
    // set-user-ID and set-group-ID bits.
    if (ok && existed && ::fchmod(fd, old.st_mode & 07777) != 0) {
        error = Describe(QStringLiteral("Cannot set the permissions for"), target, errno);
        ok = false;
    }
    // The content must be on the disk before the rename, or a crash could leave the new name on a
    // file whose data never arrived.
    if (ok && ::fdatasync(fd) != 0) {
        error = Describe(QStringLiteral("Cannot write to the disk"), target, errno);
        ok = false;
    }
    // The descriptor is closed whatever happened before, but a close error is reported only when
    // nothing failed earlier, so the first message survives.
    if (::close(fd) != 0 && ok) {
        error = Describe(QStringLiteral("Cannot write"), target, errno);
        ok = false;
    }
    if (ok && std::rename(temp.constData(), nativeTarget.constData()) != 0) {
        error = Describe(QStringLiteral("Cannot replace"), target, errno);
        ok = false;
    }
    // Covers a failed rename as well as the earlier steps, since the temporary name still exists
    // in both cases.
    if (!ok) {
        ::unlink(temp.constData());
        return false;
    }
    // The rename is on the disk only once the folder is: without it, a crash
    // could bring back the old file after the caller was told of success.
    (void)SyncFolder(QFileInfo(target).absolutePath());
    return true;
}

}  // namespace

int LastAtomicFileError()
{
    return t_lastError;
}

QString ResolveWriteTarget(const QString& path)
{
    QString current = path;
    // Follows one link per round. The final path need not exist, so a link to a missing file leads
    // to that file being created. A ring of links ends after kMaxLinks rounds with a path that is
    // still a link.
    for (int i = 0; i < kMaxLinks; ++i) {
        const QFileInfo info(current);
        if (!info.isSymLink()) {
            return current;
        }
        const QByteArray native = QFile::encodeName(current);
        std::vector<char> buffer(4096);
        const ssize_t length = ::readlink(native.constData(), buffer.data(), buffer.size());
        // readlink cuts a long text without an error, so a length that fills the buffer may be
        // incomplete and is not followed.
        if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) {
            return current;
        }
        const QString link = QFile::decodeName(QByteArray(buffer.data(), length));
        // A relative link counts from the folder of the link, not from the working directory:
        // "/a/link" pointing at "../c/f" gives "/a/../c/f".
        current = QDir::isAbsolutePath(link) ? link : info.absolutePath() + u'/' + link;
    }
    return current;
}

bool WriteFileAtomically(const QString& path,
                         const QByteArray& content,
                         QString& error,
                         unsigned newMode)
{
    return Replace(
        path, newMode,
        [&](int fd, QString& failure) {
            if (!WriteAll(fd, content.constData(), static_cast<std::size_t>(content.size()))) {
                failure = Describe(QStringLiteral("Cannot write"), path, errno);
                return false;
            }
            return true;
        },
        error);
}

bool CopyFileAtomically(const QString& source, const QString& target, QString& error)
{
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = Describe(QStringLiteral("Cannot open"), source, errno);
        return false;
    }
    struct stat info = {};
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        error =
            Describe(QStringLiteral("Cannot copy"), source, S_ISDIR(info.st_mode) ? EISDIR : errno);
        ::close(in);
        return false;
    }
    // The source stays open throughout, so copying a file onto itself also works: the old content
    // is read through this descriptor while the new file grows beside it.
    const bool ok = Replace(
        target, info.st_mode & 07777,
        [&](int fd, QString& failure) {
            std::vector<char> buffer(1 << 16);
            for (;;) {
                const ssize_t got = ::read(in, buffer.data(), buffer.size());
                if (got < 0 && errno == EINTR) {
                    continue;
                }
                if (got < 0) {
                    failure = Describe(QStringLiteral("Cannot read"), source, errno);
                    return false;
                }
                if (got == 0) {
                    return true;
                }
                if (!WriteAll(fd, buffer.data(), static_cast<std::size_t>(got))) {
                    failure = Describe(QStringLiteral("Cannot write"), target, errno);
                    return false;
                }
            }
        },
        error);
    ::close(in);
    return ok;
}

bool MoveFileAtomically(const QString& source, const QString& target, QString& error)
{
    const QString resolved = ResolveWriteTarget(target);
    const QByteArray nativeTarget = QFile::encodeName(resolved);
    const QByteArray nativeSource = QFile::encodeName(source);
    struct stat old = {};
    const bool existed = ::stat(nativeTarget.constData(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode)) {
        error = Describe(QStringLiteral("Cannot replace"), resolved, EISDIR);
        return false;
    }
    // O_NOFOLLOW refuses a source that is itself a link; the rename below would otherwise put the
    // link, not its content, in the target's place.
    const int fd = ::open(nativeSource.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = Describe(QStringLiteral("Cannot open"), source, errno);
        return false;
    }
    struct stat info = {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!ok) {
        error = Describe(QStringLiteral("Cannot copy"), source, EINVAL);
    }
    // The permissions are set before the rename, so the target never appears with the source's
    // own. If a later step fails, the source keeps the changed ones.
    if (ok && existed && ::fchmod(fd, old.st_mode & 07777) != 0) {
        error = Describe(QStringLiteral("Cannot set the permissions for"), resolved, errno);
        ok = false;
    }
    if (ok && ::fdatasync(fd) != 0) {
        error = Describe(QStringLiteral("Cannot write to the disk"), source, errno);
        ok = false;
    }
    ::close(fd);
    if (!ok) {
        return false;
    }
    if (std::rename(nativeSource.constData(), nativeTarget.constData()) == 0) {
        (void)SyncFolder(QFileInfo(resolved).absolutePath());
        return true;
    }
    // EXDEV means that the two paths lie on different file systems. The copy taken then leaves the
    // source where it is.
    if (errno != EXDEV) {
        error = Describe(QStringLiteral("Cannot replace"), resolved, errno);
        return false;
    }
    // Another file system: a synced copy beside the target, renamed over it.
    return CopyFileAtomically(source, resolved, error);
}

int RemoveWriteLeftovers(const QString& path)
{
    const QFileInfo target(ResolveWriteTarget(path));
    const QString prefix = target.fileName() + QLatin1String(kTempMark);
    const QDir folder = target.absoluteDir();
    int removed = 0;
    const QStringList names =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        // The exact length keeps other files out. For "notes.txt" the prefix has 14 characters, so
        // only names of 20 match, and "notes.txt.tmp-AbCdEf.bak" stays.
        if (name.size() == prefix.size() + kTempSuffixLength && name.startsWith(prefix)) {
            removed += QFile::remove(folder.filePath(name)) ? 1 : 0;
        }
    }
    return removed;
}

}  // namespace plat
