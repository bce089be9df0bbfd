/*
 * Gives one descriptor share modes, a single buffer for reading or writing, and error texts that
 * name the file. Open checks the file's type, places the share markers and only then empties the
 * file. Afterwards m_mode says whether the buffer holds bytes read ahead or bytes not yet written,
 * and m_systemPos follows the descriptor's own offset; the caller's position is worked out from
 * both. An operation that cannot use the buffer as it stands first writes it out or gives it back.
 * Nothing here locks this state, so threads sharing an object must take turns.
 */
#include "platform/kernel/File.h"

#include "platform/kernel/ErrnoText.h"
#include "platform/kernel/FileLocks.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

namespace plat {

namespace {

// Marker bytes of the share modes, far beyond any real data (the kernel allows
// locks past the end of a file). Every open holds a shared lock on the marker
// of each access it has and of each access it denies; an open conflicts with
// another when one of them denies an access that the other has.
constexpr off_t kMarkerBase = std::numeric_limits<off_t>::max() - 16;
// Programs see each other's share modes only if they use the same four offsets, so these values
// must stay as they are. The last one still lies below the largest offset, leaving room for its
// one-byte lock.
constexpr off_t kHasRead = kMarkerBase + 0;
constexpr off_t kHasWrite = kMarkerBase + 1;
constexpr off_t kDeniesRead = kMarkerBase + 2;
constexpr off_t kDeniesWrite = kMarkerBase + 3;

bool CanRead(FileAccess access)
{
    return access != FileAccess::Write;
}

bool CanWrite(FileAccess access)
{
    return access != FileAccess::Read;
}

bool DeniesRead(FileShare share)
{
    return share == FileShare::DenyRead || share == FileShare::DenyAll;
}

bool DeniesWrite(FileShare share)
{
    return share == FileShare::DenyWrite || share == FileShare::DenyAll;
}

// The zeroed structure matters: open file description locks require l_pid to be 0, or the call
// fails with EINVAL.
struct flock MakeLock(short type, off_t at)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = at;
    lock.l_len = 1;
    return lock;
}

// True when an open of another description holds a lock on the marker.
// F_OFD_GETLK ignores the locks of the asking description itself.
bool OtherHolds(int fd, off_t at, bool& held)
{
    // Asks about a write lock because that conflicts with the shared locks that mark an open; a
    // read lock would conflict with none of them. The kernel changes the type to F_UNLCK when
    // nothing stands in the way.
    struct flock lock = MakeLock(F_WRLCK, at);
    if (LockControl(fd, F_OFD_GETLK, &lock) != 0) {
        return false;
    }
    held = lock.l_type != F_UNLCK;
    return true;
}

}  // namespace

// Pending bytes are still written here, but a failure goes unreported. A caller that must know
// calls Close itself first.
File::~File()
{
    (void)Close();
}

// The source is left closed, and its buffer size goes to 0 together with the vector it gave away.
// If it is opened again it works unbuffered until SetBufferSize is called.
File::File(File&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_path(std::move(other.m_path))
    , m_access(other.m_access)
    , m_buffer(std::move(other.m_buffer))
    , m_bufferSize(std::exchange(other.m_bufferSize, 0))
    , m_bufferPos(std::exchange(other.m_bufferPos, 0))
    , m_bufferLength(std::exchange(other.m_bufferLength, 0))
    , m_mode(std::exchange(other.m_mode, BufferMode::Idle))
    , m_systemPos(std::exchange(other.m_systemPos, 0))
    , m_error(other.m_error)
    , m_errorText(std::move(other.m_errorText))
    , m_shareViolation(other.m_shareViolation)
    , m_notRegular(other.m_notRegular)
{}

File& File::operator=(File&& other) noexcept
{
    // Moving an object onto itself would otherwise close the file first. For another object, the
    // file held so far is closed before its descriptor is overwritten, which would leak it along
    // with its locks.
    if (this != &other) {
        (void)Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_access = other.m_access;
        m_buffer = std::move(other.m_buffer);
        m_bufferSize = std::exchange(other.m_bufferSize, 0);
        m_bufferPos = std::exchange(other.m_bufferPos, 0);
        m_bufferLength = std::exchange(other.m_bufferLength, 0);
        m_mode = std::exchange(other.m_mode, BufferMode::Idle);
        m_systemPos = std::exchange(other.m_systemPos, 0);
        m_error = other.m_error;
        m_errorText = std::move(other.m_errorText);
        m_shareViolation = other.m_shareViolation;
        m_notRegular = other.m_notRegular;
    }
    return *this;
}

// Always answers false, so a caller can record the error and return in one statement. The error
// stays recorded until another replaces it or Open clears it.
bool File::Fail(int error, const QString& what)
{
    m_error = error;
    m_errorText = QStringLiteral("%1 \"%2\": %3").arg(what, m_path, ErrnoText(error));
    return false;
}

// Sets its own flag beside EBUSY, so that a file in use can be told from other failures.
bool File::FailShare()
{
    m_shareViolation = true;
    m_error = EBUSY;
    m_errorText = QStringLiteral("Cannot open \"%1\": the file is in use").arg(m_path);
    return false;
}

bool File::Open(const QString& path,
                FileAccess access,
                FileShare share,
                FileDisposition disposition)
{
    (void)Close();
    m_path = path;
    m_access = access;
    m_error = 0;
    m_errorText.clear();
    m_shareViolation = false;
    m_notRegular = false;

    const bool truncate = disposition == FileDisposition::CreateAlways
                          || disposition == FileDisposition::TruncateExisting;
    // Refused before the file is opened, so CreateAlways with read access does not leave a new
    // empty file behind.
    if (truncate && !CanWrite(access)) {
        return Fail(EINVAL, QStringLiteral("Cannot empty a file opened for reading"));
    }
    // Without blocking: the open of a FIFO would wait for a writer, and a
    // device may wait for its line. Only a regular file stays open (below).
    int flags = O_CLOEXEC | O_NONBLOCK;
    // O_TRUNC is not used for the emptying dispositions: it would wipe the file before the share
    // check could refuse the open. They are emptied further down.
    switch (disposition) {
    case FileDisposition::CreateAlways:
    case FileDisposition::OpenAlways:
        flags |= O_CREAT;
        break;
    case FileDisposition::CreateNew:
        flags |= O_CREAT | O_EXCL;
        break;
    case FileDisposition::OpenExisting:
    case FileDisposition::TruncateExisting:
        break;
    }
    const QByteArray native = QFile::encodeName(path);
    // Write access opens read-write underneath: the share markers are shared
    // locks, which need a readable descriptor. A file that may be written but
    // not read still opens, without share markers.
    bool markers = true;
    int fd = open(native.constData(), flags | (CanWrite(access) ? O_RDWR : O_RDONLY), 0666);
    // Only plain write access falls back to a write-only descriptor; an open that also asked to
    // read must fail if it cannot.
    if (fd < 0 && errno == EACCES && access == FileAccess::Write) {
        fd = open(native.constData(), flags | O_WRONLY, 0666);
        markers = false;
    }
    if (fd < 0) {
        return Fail(errno, QStringLiteral("Cannot open"));
    }
    struct stat info = {};
    if (fstat(fd, &info) != 0) {
        // Saved first because close may set errno itself.
        const int error = errno;
        ::close(fd);
        return Fail(error, QStringLiteral("Cannot open"));
    }
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        return Fail(EISDIR, QStringLiteral("Cannot open"));
    }
    if (!S_ISREG(info.st_mode)) {
        // A FIFO, device or socket: nothing is read from it, and it is not
        // emptied either.
        ::close(fd);
        m_notRegular = true;
        m_error = EINVAL;
        m_errorText = QStringLiteral("Cannot open \"%1\": it is not a regular file but a pipe, "
                                     "a device or a socket")
                          .arg(m_path);
        return false;
    }
    // O_NONBLOCK was wanted only for the open itself; it is taken off again while the other status
    // flags are kept.
    const int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        return Fail(error, QStringLiteral("Cannot open"));
    }
    m_fd = fd;
    // The markers belong to the open file description, so closing the descriptor after a refusal
    // also drops those already placed.
    if (markers && !PlaceShareLocks(share)) {
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    // Comes after the share check, so an open that is refused leaves the content of a file in use
    // untouched.
    if (truncate && ftruncate(m_fd, 0) != 0) {
        const int error = errno;
        ::close(m_fd);
        m_fd = -1;
        return Fail(error, QStringLiteral("Cannot empty"));
    }
    m_systemPos = 0;
    ResetBuffer();
    return true;
}

// Places this open's markers first and then looks for conflicting markers of
// other opens. Two opens that race may both see the other and both fail, but
// two conflicting opens never both succeed. On a file system that keeps no
// locks (ENOLCK, EOPNOTSUPP: some network and FUSE file systems) the file
// opens without share modes, and the user is told once.
bool File::PlaceShareLocks(FileShare share)
{
    const auto unsupported = [this] {
        const bool yes = IsLockingUnsupported(errno);
        if (yes) {
            WarnLockingUnsupported(m_path);
        }
        return yes;
    };
    const bool read = CanRead(m_access);
    const bool write = CanWrite(m_access);
    const std::pair<bool, off_t> marks[] = {
        {read, kHasRead},
        {write, kHasWrite},
        {DeniesRead(share), kDeniesRead},
        {DeniesWrite(share), kDeniesWrite},
    };
    // For example, a reader that denies writing marks kHasRead and kDeniesWrite. A later writer
    // finds kDeniesWrite held in the second loop and is refused.
    for (const auto& [wanted, at] : marks) {
        if (!wanted) {
            continue;
        }
        struct flock lock = MakeLock(F_RDLCK, at);
        if (LockControl(m_fd, F_OFD_SETLK, &lock) != 0) {
            // Shared locks do not conflict with each other, so this refusal means that someone
            // holds an exclusive lock over the marker.
            if (errno == EAGAIN || errno == EACCES) {
                return FailShare();
            }
            if (unsupported()) {
                return true;
            }
            return Fail(errno, QStringLiteral("Cannot lock"));
        }
    }
    // The mirror image of the list above: each access wanted is checked against those who deny it,
    // and each access denied against those who have it.
    const std::pair<bool, off_t> checks[] = {
        {read, kDeniesRead},
        {write, kDeniesWrite},
        {DeniesRead(share), kHasRead},
        {DeniesWrite(share), kHasWrite},
    };
    for (const auto& [wanted, at] : checks) {
        if (!wanted) {
            continue;
        }
        bool held = false;
        if (!OtherHolds(m_fd, at, held)) {
            if (unsupported()) {
                return true;
            }
            return Fail(errno, QStringLiteral("Cannot lock"));
        }
        if (held) {
            return FailShare();
        }
    }
    return true;
}

bool File::Close()
{
    if (m_fd < 0) {
        return true;
    }
    bool ok = true;
    // Bytes still in the buffer are written before the descriptor goes. If that fails, the
    // descriptor is closed all the same and the write error is the one reported.
    if (m_mode == BufferMode::Writing) {
        ok = WriteOut();
    }
    if (::close(m_fd) != 0 && ok) {
        ok = Fail(errno, QStringLiteral("Cannot close"));
    }
    // Set even when close reported an error: on Linux the descriptor is gone by then, and a second
    // close could hit a file opened since under the same number.
    m_fd = -1;
    ResetBuffer();
    m_systemPos = 0;
    return ok;
}

bool File::NeedOpen()
{
    if (m_fd >= 0) {
        return true;
    }
    return Fail(EBADF, QStringLiteral("File not open"));
}

// Reads until the request is filled, the file ends or an error comes. The end of the file is no
// error: it shows as done being less than size.
bool File::RawRead(void* data, std::size_t size, std::size_t& done)
{
    done = 0;
    auto* out = static_cast<unsigned char*>(data);
    while (done < size) {
        const ssize_t got = ::read(m_fd, out + done, size - done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Fail(errno, QStringLiteral("Cannot read"));
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
        // Advanced with each piece and not at the end, so it matches the descriptor even when a
        // later piece fails.
        m_systemPos += got;
    }
    return true;
}

bool File::RawWrite(const void* data, std::size_t size)
{
    const auto* in = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(m_fd, in + done, size - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Fail(errno, QStringLiteral("Cannot write"));
        }
        done += static_cast<std::size_t>(put);
        m_systemPos += put;
    }
    return true;
}

// Empties the buffer without writing or giving back anything.
void File::ResetBuffer()
{
    m_mode = BufferMode::Idle;
    m_bufferPos = 0;
    m_bufferLength = 0;
}

// Writes the pending buffer; the buffer is empty afterwards even on failure,
// so a failed write is reported once and not repeated by every later call.
bool File::WriteOut()
{
    // Taken before ResetBuffer sets it to 0; the bytes themselves stay in m_buffer, so they can
    // still be written.
    const std::size_t length = m_bufferLength;
    ResetBuffer();
    return length == 0 || RawWrite(m_buffer.data(), length);
}

// Gives back the bytes read ahead so that the descriptor stands at the
// position the caller sees.
bool File::DropReadBuffer()
{
    // With 4096 bytes read from the start and 100 of them used, 3996 are ahead, and the descriptor
    // goes back from 4096 to 100.
    const auto ahead = static_cast<off_t>(m_bufferLength - m_bufferPos);
    ResetBuffer();
    if (ahead == 0) {
        return true;
    }
    const off_t at = lseek(m_fd, -ahead, SEEK_CUR);
    if (at < 0) {
        return Fail(errno, QStringLiteral("Cannot seek in"));
    }
    m_systemPos = at;
    return true;
}

bool File::Read(void* data, std::size_t size, std::size_t& done)
{
    done = 0;
    if (!NeedOpen()) {
        return false;
    }
    if (!CanRead(m_access)) {
        return Fail(EBADF, QStringLiteral("Cannot read (opened for writing)"));
    }
    // Pending writes go out first, so the read starts at the caller's position and sees what was
    // just written.
    if (m_mode == BufferMode::Writing && !WriteOut()) {
        return false;
    }
    if (m_bufferSize == 0) {
        return RawRead(data, size, done);
    }
    auto* out = static_cast<unsigned char*>(data);
    while (done < size) {
        // What the buffer still holds is used first. A request larger than that goes round again
        // for the rest, either directly or through a fresh fill.
        if (m_mode == BufferMode::Reading && m_bufferPos < m_bufferLength) {
            const std::size_t take = std::min(size - done, m_bufferLength - m_bufferPos);
            std::memcpy(out + done, m_buffer.data() + m_bufferPos, take);
            m_bufferPos += take;
            done += take;
            continue;
        }
        ResetBuffer();
        // The buffer is empty at this point, so reading past it keeps the bytes in order and saves
        // a copy.
        if (size - done >= m_bufferSize) {
            // A large read goes straight to the caller's memory.
            std::size_t got = 0;
            const bool ok = RawRead(out + done, size - done, got);
            done += got;
            return ok;
        }
        std::size_t got = 0;
        if (!RawRead(m_buffer.data(), m_bufferSize, got)) {
            return false;
        }
        if (got == 0) {
            break;
        }
        m_mode = BufferMode::Reading;
        m_bufferLength = got;
    }
    return true;
}

bool File::ReadExact(void* data, std::size_t size)
{
    // The bytes before an early end of the file have been copied to the caller and the position
    // has moved past them, although the call fails.
    std::size_t done = 0;
    if (!Read(data, size, done)) {
        return false;
    }
    if (done != size) {
        m_error = EIO;
        m_errorText = QStringLiteral("Cannot read \"%1\": unexpected end of file").arg(m_path);
        return false;
    }
    return true;
}

bool File::Write(const void* data, std::size_t size)
{
    if (!NeedOpen()) {
        return false;
    }
    if (!CanWrite(m_access)) {
        return Fail(EBADF, QStringLiteral("Cannot write (opened for reading)"));
    }
    // Without this the bytes would land after the whole read-ahead and not where the caller
    // stopped reading.
    if (m_mode == BufferMode::Reading && !DropReadBuffer()) {
        return false;
    }
    if (m_bufferSize == 0) {
        return RawWrite(data, size);
    }
    // With a 4096-byte buffer holding 1000 bytes, 3096 more just fit and stay in memory; 3097
    // would not, so the 1000 are written first.
    if (m_bufferLength + size > m_bufferSize && !WriteOut()) {
        return false;
    }
    // Any pending bytes have gone out above, since a piece this large never fits beside them, so
    // writing directly keeps the order.
    if (size >= m_bufferSize) {
        return RawWrite(data, size);
    }
    std::memcpy(m_buffer.data() + m_bufferLength, data, size);
    m_bufferLength += size;
    m_mode = BufferMode::Writing;
    return true;
}

// The descriptor's own position is left alone: a buffer of this object
// need only be handed over (writes) or given back (reads) first.
bool File::ReadAt(std::int64_t offset, void* data, std::size_t size, std::size_t& done)
{
    done = 0;
    if (!NeedOpen()) {
        return false;
    }
    if (!CanRead(m_access)) {
        return Fail(EBADF, QStringLiteral("Cannot read (opened for writing)"));
    }
    if (offset < 0) {
        return Fail(EINVAL, QStringLiteral("Cannot read before the start of"));
    }
    // A pending write may cover the range asked for, and pread would not see it while it is only
    // in the buffer.
    if ((m_mode == BufferMode::Writing && !WriteOut())
        || (m_mode == BufferMode::Reading && !DropReadBuffer())) {
        return false;
    }
    auto* out = static_cast<unsigned char*>(data);
    while (done < size) {
        const ssize_t got = ::pread(m_fd, out + done, size - done,
                                    static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Fail(errno, QStringLiteral("Cannot read"));
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool File::WriteAt(std::int64_t offset, const void* data, std::size_t size)
{
    if (!NeedOpen()) {
        return false;
    }
    if (!CanWrite(m_access)) {
        return Fail(EBADF, QStringLiteral("Cannot write (opened for reading)"));
    }
    if (offset < 0) {
        return Fail(EINVAL, QStringLiteral("Cannot write before the start of"));
    }
    // Pending bytes are written first, so that they cannot later overwrite what goes in here.
    // Read-ahead is dropped because it may hold the old content of this range.
    if ((m_mode == BufferMode::Writing && !WriteOut())
        || (m_mode == BufferMode::Reading && !DropReadBuffer())) {
        return false;
    }
    const auto* in = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::pwrite(m_fd, in + done, size - done,
                                     static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Fail(errno, QStringLiteral("Cannot write"));
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool File::Seek(std::int64_t offset, SeekFrom from)
{
    if (!NeedOpen()) {
        return false;
    }
    std::int64_t target = offset;
    if (from == SeekFrom::Current) {
        // Tell and not m_systemPos, because the descriptor may be ahead of the caller by the bytes
        // read ahead, or behind by those not yet written.
        target = Tell() + offset;
    } else if (from == SeekFrom::End) {
        const std::int64_t size = Size();
        if (size < 0) {
            return false;
        }
        target = size + offset;
    }
    if (target < 0) {
        return Fail(EINVAL, QStringLiteral("Cannot seek before the start of"));
    }
    // A target inside the read buffer only moves within it.
    if (m_mode == BufferMode::Reading) {
        const std::int64_t bufferStart = m_systemPos - static_cast<std::int64_t>(m_bufferLength);
        // Both ends count. A target at m_systemPos leaves the buffer used up, and the next Read
        // fills it anew from there.
        if (target >= bufferStart && target <= m_systemPos) {
            m_bufferPos = static_cast<std::size_t>(target - bufferStart);
            return true;
        }
        // The bytes read ahead need not be given back, as DropReadBuffer would do: the lseek below
        // sets an absolute position.
        ResetBuffer();
    } else if (m_mode == BufferMode::Writing && !WriteOut()) {
        return false;
    }
    const off_t at = lseek(m_fd, static_cast<off_t>(target), SEEK_SET);
    if (at < 0) {
        return Fail(errno, QStringLiteral("Cannot seek in"));
    }
    m_systemPos = at;
    return true;
}

std::int64_t File::Tell() const
{
    if (m_fd < 0) {
        return -1;
    }
    switch (m_mode) {
    case BufferMode::Reading:
        // With m_systemPos at 4096 and 100 of 4096 buffered bytes used, the caller stands at 4096
        // - 3996 = 100.
        return m_systemPos - static_cast<std::int64_t>(m_bufferLength - m_bufferPos);
    case BufferMode::Writing:
        return m_systemPos + static_cast<std::int64_t>(m_bufferLength);
    case BufferMode::Idle:
        break;
    }
    return m_systemPos;
}

std::int64_t File::Size()
{
    if (!NeedOpen()) {
        return -1;
    }
    struct stat info = {};
    if (fstat(m_fd, &info) != 0) {
        Fail(errno, QStringLiteral("Cannot read the size of"));
        return -1;
    }
    std::int64_t size = info.st_size;
    if (m_mode == BufferMode::Writing) {
        // Counts bytes the system does not know of yet: in a file of 100 bytes, 20 pending from
        // position 90 make 110. The maximum keeps pending bytes in the middle of a file from
        // shortening it.
        size = std::max(size, m_systemPos + static_cast<std::int64_t>(m_bufferLength));
    }
    return size;
}

bool File::SetEndOfFile()
{
    if (!NeedOpen()) {
        return false;
    }
    if (!CanWrite(m_access)) {
        return Fail(EBADF, QStringLiteral("Cannot change the size (opened for reading)"));
    }
    // Once the buffer is written out or given back, m_systemPos is the caller's position, and the
    // file is cut or extended to exactly there.
    if (m_mode == BufferMode::Writing && !WriteOut()) {
        return false;
    }
    if (m_mode == BufferMode::Reading && !DropReadBuffer()) {
        return false;
    }
    if (ftruncate(m_fd, static_cast<off_t>(m_systemPos)) != 0) {
        return Fail(errno, QStringLiteral("Cannot change the size of"));
    }
    return true;
}

bool File::Flush()
{
    if (!NeedOpen()) {
        return false;
    }
    // Hands pending bytes to the system but does not wait for the disk, as Sync and SyncData do.
    // Bytes read ahead are kept.
    return m_mode != BufferMode::Writing || WriteOut();
}

bool File::Sync()
{
    if (!Flush()) {
        return false;
    }
    if (fsync(m_fd) != 0) {
        return Fail(errno, QStringLiteral("Cannot write to the disk"));
    }
    return true;
}

bool File::SyncData()
{
    if (!Flush()) {
        return false;
    }
    // Unlike fsync, this may leave out metadata that is not needed to read the data back, such as
    // the modification time.
    if (fdatasync(m_fd) != 0) {
        return Fail(errno, QStringLiteral("Cannot write to the disk"));
    }
    return true;
}

bool File::SetBufferSize(std::size_t bytes)
{
    // The old buffer must be settled before it is replaced, or pending bytes would be lost and
    // read-ahead skipped. If that fails, the old size stays.
    if (m_fd >= 0) {
        if (m_mode == BufferMode::Writing && !WriteOut()) {
            return false;
        }
        if (m_mode == BufferMode::Reading && !DropReadBuffer()) {
            return false;
        }
    }
    // A size of 0 turns buffering off, so Read and Write go straight to the descriptor. The size
    // outlasts Close and Open, which only empty the buffer.
    m_bufferSize = bytes;
    m_buffer.assign(bytes, 0);
    m_buffer.shrink_to_fit();
    return true;
}

}  // namespace plat
