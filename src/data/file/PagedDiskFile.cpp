#include "data/file/PagedDiskFile.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The buffer above the pages: large enough for the fields of a few entries,
// small enough that moving it between an old entry and the end is cheap.
constexpr std::size_t kBufferSize = 4096;

constexpr auto kPageBytes = static_cast<std::int64_t>(tPagedDiskFile::kPageSize);

}  // namespace

tPagedDiskFile::tPagedDiskFile(plat::File&& file)
    : tRVXFile(kBufferSize)
    , m_file(std::move(file))
{
    static_cast<void>(m_file.SetBufferSize(0));
    Restart(m_file.Tell());
}

tPagedDiskFile::~tPagedDiskFile()
{
    CloseQuietly();
}

std::size_t tPagedDiskFile::GetDirtyPageCount() const
{
    return static_cast<std::size_t>(std::count_if(m_pages.begin(), m_pages.end(),
                                                  [](const auto& page) { return page->dirty; }));
}

std::int64_t tPagedDiskFile::DeviceLength()
{
    if (m_length < 0) {
        m_diskLength = m_file.Size();
        m_length = m_diskLength;
    }
    return m_length;
}

tPagedDiskFile::tPage* tPagedDiskFile::Fetch(std::int64_t number)
{
    if (m_last != nullptr && m_last->number == number) {
        m_last->used = ++m_clock;
        return m_last;
    }
    for (const auto& page : m_pages) {
        if (page->number == number) {
            m_last = page.get();
            m_last->used = ++m_clock;
            return m_last;
        }
    }
    if (DeviceLength() < 0 || !MakeRoom()) {
        return nullptr;
    }
    auto page = std::make_unique<tPage>();
    page->number = number;
    page->bytes = std::make_unique_for_overwrite<std::uint8_t[]>(kPageSize);
    const std::int64_t start = number * kPageBytes;
    // Only what the disk holds is read: a page past its end is new.
    if (start < m_diskLength) {
        std::size_t got = 0;
        ++m_deviceCalls;
        if (!m_file.ReadAt(start, page->bytes.get(), kPageSize, got)) {
            return nullptr;
        }
        page->valid = got;
    }
    page->used = ++m_clock;
    m_last = page.get();
    m_pages.push_back(std::move(page));
    return m_last;
}

bool tPagedDiskFile::MakeRoom()
{
    if (m_pages.size() < kPageLimit) {
        return true;
    }
    const auto clean = [](const auto& page) {
        return !page->dirty;
    };
    if (std::none_of(m_pages.begin(), m_pages.end(), clean) && !WriteDirty()) {
        return false;
    }
    const auto oldest =
        std::min_element(m_pages.begin(), m_pages.end(), [](const auto& a, const auto& b) {
            return (!a->dirty && b->dirty) || (a->dirty == b->dirty && a->used < b->used);
        });
    if (oldest->get() == m_last) {
        m_last = nullptr;
    }
    m_pages.erase(oldest);
    return true;
}

bool tPagedDiskFile::WriteDirty(std::int64_t below)
{
    std::vector<tPage*> dirty;
    for (const auto& page : m_pages) {
        if (page->dirty && page->number < below) {
            dirty.push_back(page.get());
        }
    }
    std::sort(dirty.begin(), dirty.end(),
              [](const tPage* a, const tPage* b) { return a->number < b->number; });
    for (tPage* page : dirty) {
        // Only the bytes changed since the page was last written: a commit
        // after each change writes that change, not its page.
        const std::int64_t start =
            page->number * kPageBytes + static_cast<std::int64_t>(page->dirtyBegin);
        const std::size_t size = page->dirtyEnd - page->dirtyBegin;
        ++m_deviceCalls;
        if (!m_file.WriteAt(start, page->bytes.get() + page->dirtyBegin, size)) {
            return false;
        }
        page->dirty = false;
        m_diskLength = std::max(m_diskLength, start + static_cast<std::int64_t>(size));
    }
    return true;
}

std::int64_t tPagedDiskFile::DeviceRead(std::int64_t position, std::uint8_t* data, std::size_t size)
{
    const std::int64_t length = DeviceLength();
    if (length < 0) {
        return -1;
    }
    std::size_t done = 0;
    while (done < size) {
        const std::int64_t at = position + static_cast<std::int64_t>(done);
        if (at >= length) {
            break;
        }
        tPage* page = Fetch(at / kPageBytes);
        if (page == nullptr) {
            return -1;
        }
        const auto offset = static_cast<std::size_t>(at % kPageBytes);
        // A page that a write past the end left short holds zeros up to the
        // next bytes of the file, as the disk will.
        const auto inFile = static_cast<std::size_t>(
            std::min<std::int64_t>(kPageBytes, length - page->number * kPageBytes));
        if (page->valid < inFile) {
            std::memset(page->bytes.get() + page->valid, 0, inFile - page->valid);
            page->valid = inFile;
        }
        const std::size_t take = std::min(page->valid - offset, size - done);
        std::memcpy(data + done, page->bytes.get() + offset, take);
        done += take;
    }
    return static_cast<std::int64_t>(done);
}

bool tPagedDiskFile::DeviceWrite(std::int64_t position, const std::uint8_t* data, std::size_t size)
{
    if (DeviceLength() < 0) {
        return false;
    }
    std::size_t done = 0;
    std::int64_t filled = -1;  // the pages before it are whole at the end
    while (done < size) {
        const std::int64_t at = position + static_cast<std::int64_t>(done);
        tPage* page = Fetch(at / kPageBytes);
        if (page == nullptr) {
            return false;
        }
        const auto offset = static_cast<std::size_t>(at % kPageBytes);
        const std::size_t take = std::min(kPageSize - offset, size - done);
        std::size_t begin = offset;
        if (offset > page->valid) {
            // Writing past the end: the gap reads as zeros, as on the disk.
            std::memset(page->bytes.get() + page->valid, 0, offset - page->valid);
            begin = page->valid;
        }
        std::memcpy(page->bytes.get() + offset, data + done, take);
        page->valid = std::max(page->valid, offset + take);
        page->dirtyBegin = page->dirty ? std::min(page->dirtyBegin, begin) : begin;
        page->dirtyEnd = page->dirty ? std::max(page->dirtyEnd, offset + take) : offset + take;
        page->dirty = true;
        done += take;
        m_length = std::max(m_length, at + static_cast<std::int64_t>(take));
        if (page->valid == kPageSize && offset + take == kPageSize
            && (page->number + 1) * kPageBytes >= m_length) {
            filled = page->number + 1;
        }
    }
    // A page filled at the end: the appends before it leave in whole pages,
    // the page begun after it stays.
    return filled < 0 || WriteDirty(filled);
}

bool tPagedDiskFile::DeviceFlush()
{
    return WriteDirty();
}

void tPagedDiskFile::DeviceClose()
{
    static_cast<void>(m_file.Close());
    m_pages.clear();
    m_last = nullptr;
    m_length = -1;
    m_diskLength = -1;
}

bool tPagedDiskFile::SyncData()
{
    return Flush() && m_file.SyncData();
}

bool tPagedDiskFile::SetLength(std::int64_t length)
{
    if (length < 0 || !Flush() || !m_file.Seek(length) || !m_file.SetEndOfFile()) {
        return false;
    }
    ++m_deviceCalls;
    // Every page was written above: the disk holds all of them now.
    m_pages.clear();
    m_last = nullptr;
    m_length = length;
    m_diskLength = length;
    Restart(length);
    return true;
}

bool tPagedDiskFile::DiscardFrom(std::int64_t length)
{
    Restart(length);
    const std::int64_t logical = std::min(DeviceLength(), length);
    for (auto page = m_pages.begin(); page != m_pages.end();) {
        const std::int64_t start = (*page)->number * kPageBytes;
        if (start >= logical) {
            page = m_pages.erase(page);
            continue;
        }
        tPage& kept = **page;
        kept.valid = std::min(kept.valid, static_cast<std::size_t>(logical - start));
        kept.dirtyEnd = std::min(kept.dirtyEnd, kept.valid);
        kept.dirty = kept.dirty && kept.dirtyBegin < kept.dirtyEnd;
        ++page;
    }
    m_last = nullptr;
    m_length = logical;
    // A failed write may have left part of its bytes past what the disk was
    // known to hold: the size is asked, not taken from m_diskLength.
    const std::int64_t size = m_file.Size();
    bool cut = size >= 0;
    if (size > logical) {
        ++m_deviceCalls;
        cut = m_file.Seek(logical) && m_file.SetEndOfFile();
    }
    m_diskLength = cut ? std::min(size, logical) : logical;
    return cut;
}
