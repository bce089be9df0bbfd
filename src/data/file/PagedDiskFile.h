#pragma once

#include "data/rvx/RVXFile.h"
#include "platform/kernel/File.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

/// The working file on disk, read and written through whole pages kept in
/// the process, so that the record file's appends, the loads of what it has
/// just written and the rewrites of recent frames cost no system call:
/// - a page missing from memory is read whole with one pread;
/// - written pages stay in memory, dirty, and go out with pwrite in file
///   order: those before it when a page fills up at the end of the file
///   (the appends of an open leave in page-sized blocks), all of them when
///   room is needed and on Flush or Close;
/// - clean pages are dropped, least recently used first, when the pages in
///   memory reach their limit.
/// Pages go out in file order and a page at the end only once it is full
/// (or on Flush), so a process killed at any moment leaves a file that holds
/// what an earlier flush held, followed by whole pages of later entries:
/// the same kind of file a kill leaves of an unpaged working file, which
/// recovery reads up to its last whole entry.
///
/// The buffer of tRVXFile above the pages is small: a seek between an old
/// entry and the end costs a copy of that buffer, not a page.
///
/// One thread at a time.
class tPagedDiskFile final : public tRVXFile
{
public:
    static constexpr std::size_t kPageSize = std::size_t{64} * 1024;
    /// Pages kept in memory at most (2 MB).
    static constexpr std::size_t kPageLimit = 32;

    /// Takes over an open file; the record file starts at its position.
    explicit tPagedDiskFile(plat::File&& file);
    ~tPagedDiskFile() override;

    /// Writes every dirty page, then makes the system write the data to
    /// the disk; false when any of it failed.
    [[nodiscard]] bool SyncData();

    /// Writes every dirty page, then cuts or extends the file to the given
    /// length and stands there; false when either failed.
    [[nodiscard]] bool SetLength(std::int64_t length);

    /// Undoes what a failed change left: forgets the failure and the bytes
    /// still buffered above the pages, drops every byte from length on from
    /// the pages and the disk, and stands at length. Dirty pages below length
    /// stay and go out with the next flush. False when the disk could not be
    /// cut (its bytes past length stay there; the file reads as cut).
    [[nodiscard]] bool DiscardFrom(std::int64_t length);

    /// The file underneath, for the system's reason of a failure.
    [[nodiscard]] const plat::File& GetFile() const { return m_file; }

    /// System calls made on the file's data since it was taken over (page
    /// reads and writes; the share checks of opening are not counted).
    [[nodiscard]] std::int64_t GetDeviceCallCount() const { return m_deviceCalls; }

    /// The pages in memory now, and how many of them are dirty (tests).
    [[nodiscard]] std::size_t GetPageCount() const { return m_pages.size(); }
    [[nodiscard]] std::size_t GetDirtyPageCount() const;

protected:
    bool DeviceIsOpen() const override { return m_file.IsOpen(); }
    std::int64_t DeviceLength() override;
    std::int64_t DeviceRead(std::int64_t position, std::uint8_t* data, std::size_t size) override;
    bool DeviceWrite(std::int64_t position, const std::uint8_t* data, std::size_t size) override;
    void DeviceClose() override;
    bool DeviceFlush() override;

private:
    struct tPage
    {
        std::int64_t number = 0;
        std::size_t valid = 0;  // bytes of the file this page holds
        bool dirty = false;
        std::size_t dirtyBegin = 0;  // the bytes not yet written, when dirty
        std::size_t dirtyEnd = 0;
        std::uint64_t used = 0;  // when last touched, for dropping
        std::unique_ptr<std::uint8_t[]> bytes;
    };

    /// The page, from memory or read whole from the disk; null on failure.
    tPage* Fetch(std::int64_t number);
    /// Makes room for one more page; false when a write failed.
    bool MakeRoom();
    /// Writes the dirty pages before the given one (all by default) in file
    /// order; false when a write failed.
    bool WriteDirty(std::int64_t below = std::numeric_limits<std::int64_t>::max());

    plat::File m_file;
    std::vector<std::unique_ptr<tPage>> m_pages;
    tPage* m_last = nullptr;         // the page touched last
    std::int64_t m_length = -1;      // of the file including pages not yet written
    std::int64_t m_diskLength = -1;  // what the disk holds
    std::uint64_t m_clock = 0;
    std::int64_t m_deviceCalls = 0;
};
