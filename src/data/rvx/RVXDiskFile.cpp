/*
 * Puts a plat::File under the buffered record file: the base class decides when bytes move, and
 * the device overrides carry out each transfer at an absolute position. Opening, adopting or
 * resizing a file ends in Restart, because the window and the cached length no longer describe
 * what lies underneath.
 */
#include "data/rvx/RVXDiskFile.h"

#include <utility>

tRVXDiskFile::tRVXDiskFile(plat::File&& file)
    : m_file(std::move(file))
{
    static_cast<void>(m_file.SetBufferSize(0));
    Restart(m_file.Tell());
}

tRVXDiskFile::~tRVXDiskFile()
{
    // Has to run here: once this destructor is done, the device overrides and m_file are gone and
    // dirty bytes could not be written.
    CloseQuietly();
}

bool tRVXDiskFile::Open(const QString& path,
                        plat::FileAccess access,
                        plat::FileShare share,
                        plat::FileDisposition disposition)
{
    if (m_file.IsOpen()) {
        CloseQuietly();
    }
    const bool opened = m_file.Open(path, access, share, disposition);
    Restart(0);
    return opened;
}

bool tRVXDiskFile::SyncData()
{
    return Flush() && m_file.SyncData();
}

bool tRVXDiskFile::SetLength(std::int64_t length)
{
    // Flush comes first because Restart forgets the window, and unwritten bytes in it would be
    // lost.
    if (!Flush() || !m_file.Seek(length) || !m_file.SetEndOfFile()) {
        return false;
    }
    Restart(length);
    return true;
}

// Reads and writes in order leave the descriptor where the next one starts,
// so the seek is made only when it moves.
bool tRVXDiskFile::MoveTo(std::int64_t position)
{
    return m_file.Tell() == position || m_file.Seek(position);
}

std::int64_t tRVXDiskFile::DeviceRead(std::int64_t position, std::uint8_t* data, std::size_t size)
{
    std::size_t done = 0;
    if (!MoveTo(position) || !m_file.Read(data, size, done)) {
        return -1;
    }
    return static_cast<std::int64_t>(done);
}

bool tRVXDiskFile::DeviceWrite(std::int64_t position, const std::uint8_t* data, std::size_t size)
{
    return MoveTo(position) && m_file.Write(data, size);
}

void tRVXDiskFile::DeviceClose()
{
    static_cast<void>(m_file.Close());
}
