#include "platform/kernel/MappedFile.h"

#include "platform/kernel/ErrnoText.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace plat {

namespace {

// The views the SIGBUS handler may mend. The handler only reads these
// atomics; a slot is claimed and freed by the thread that maps and unmaps.
struct ViewSlot
{
    std::atomic<bool> used{false};
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<std::uintptr_t> zeroFrom{0};  // first zero-mapped byte; 0 while whole
};

constexpr std::size_t kSlotCount = 1024;
std::array<ViewSlot, kSlotCount> s_slots;
std::atomic<std::uintptr_t> s_pageSize{4096};
struct sigaction s_previous = {};
std::once_flag s_installed;

void ChainToPrevious(int signal, siginfo_t* info, void* context)
{
    if ((s_previous.sa_flags & SA_SIGINFO) != 0 && s_previous.sa_sigaction != nullptr) {
        s_previous.sa_sigaction(signal, info, context);
        return;
    }
    if (s_previous.sa_handler == SIG_IGN || s_previous.sa_handler == SIG_DFL) {
        // Not ours and nobody else's: end the program as SIGBUS always did.
        struct sigaction fallback = {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(SIGBUS, &fallback, nullptr);
        raise(SIGBUS);
        return;
    }
    s_previous.sa_handler(signal);
}

// Runs on the faulting thread. A fault inside one of our views means the
// file shrank underneath it: the rest of the view from the faulting page on
// becomes anonymous zero pages, and the access is retried on return.
void OnBusError(int signal, siginfo_t* info, void* context)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (ViewSlot& slot : s_slots) {
        if (!slot.used.load(std::memory_order_acquire)) {
            continue;
        }
        const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
        const std::uintptr_t end = slot.end.load(std::memory_order_acquire);
        if (address < begin || address >= end) {
            continue;
        }
        const std::uintptr_t page = address & ~(s_pageSize.load() - 1);
        // The page's address from the fault's own pointer, not from an integer.
        void* start = static_cast<char*>(info->si_addr) - (address - page);
        void* zeros =
            mmap(start, end - page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros != MAP_FAILED) {
            std::uintptr_t expected = 0;
            if (!slot.zeroFrom.compare_exchange_strong(expected, page)) {
                slot.zeroFrom.store(std::min(expected, page));
            }
            return;
        }
        break;
    }
    ChainToPrevious(signal, info, context);
}

void InstallHandler()
{
    s_pageSize.store(static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)));
    struct sigaction action = {};
    action.sa_sigaction = &OnBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &s_previous);
}

int Register(const void* view, std::size_t length)
{
    std::call_once(s_installed, &InstallHandler);
    for (std::size_t i = 0; i < kSlotCount; ++i) {
        ViewSlot& slot = s_slots[i];
        bool expected = false;
        if (slot.used.load(std::memory_order_relaxed)) {
            continue;
        }
        const auto begin = reinterpret_cast<std::uintptr_t>(view);
        slot.begin.store(begin, std::memory_order_relaxed);
        slot.end.store(begin + length, std::memory_order_relaxed);
        slot.zeroFrom.store(0, std::memory_order_relaxed);
        if (slot.used.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void Unregister(int index)
{
    s_slots[static_cast<std::size_t>(index)].used.store(false, std::memory_order_release);
}

}  // namespace

MappedFile::~MappedFile()
{
    Close();
}

bool MappedFile::Fail(int error, const QString& what)
{
    m_error = error;
    m_errorText = QStringLiteral("%1 \"%2\": %3").arg(what, m_file.Path(), ErrnoText(error));
    return false;
}

bool MappedFile::Open(const QString& path)
{
    Close();
    m_error = 0;
    m_errorText.clear();
    if (!m_file.Open(path, FileAccess::Read, FileShare::DenyWrite)) {
        m_error = m_file.LastError();
        m_errorText = m_file.LastErrorText();
        return false;
    }
    struct stat info = {};
    if (fstat(m_file.Descriptor(), &info) != 0) {
        const int error = errno;
        (void)m_file.Close();
        return Fail(error, QStringLiteral("Cannot read the size of"));
    }
    if (!S_ISREG(info.st_mode) || info.st_size <= 0) {
        (void)m_file.Close();
        return Fail(EINVAL, QStringLiteral("Cannot map"));
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    const long page = sysconf(_SC_PAGESIZE);
    const std::size_t pageSize = page > 0 ? static_cast<std::size_t>(page) : 4096;
    const std::size_t mapped = (size + pageSize - 1) / pageSize * pageSize;
    void* view = mmap(nullptr, mapped, PROT_READ, MAP_SHARED, m_file.Descriptor(), 0);
    if (view == MAP_FAILED) {
        const int error = errno;
        (void)m_file.Close();
        return Fail(error, QStringLiteral("Cannot map"));
    }
    const int slot = Register(view, mapped);
    if (slot < 0) {
        munmap(view, mapped);
        (void)m_file.Close();
        return Fail(EMFILE, QStringLiteral("Too many mapped files to map"));
    }
    m_view = static_cast<const unsigned char*>(view);
    m_size = info.st_size;
    m_mapped = mapped;
    m_slot = slot;
    m_validTo = -1;
    return true;
}

void MappedFile::Close()
{
    if (m_view != nullptr) {
        // Unregistered first: the handler must not mend an address that the
        // next mapping of this process may reuse.
        Unregister(m_slot);
        munmap(const_cast<unsigned char*>(m_view), m_mapped);
    }
    m_view = nullptr;
    m_slot = -1;
    m_size = 0;
    m_mapped = 0;
    m_validTo = -1;
    (void)m_file.Close();
}

std::int64_t MappedFile::CurrentSize() const
{
    struct stat info = {};
    if (!m_file.IsOpen() || fstat(m_file.Descriptor(), &info) != 0) {
        return -1;
    }
    return info.st_size;
}

bool MappedFile::IsTruncated() const
{
    return m_slot >= 0
           && s_slots[static_cast<std::size_t>(m_slot)].zeroFrom.load(std::memory_order_acquire)
                  != 0;
}

// The bytes that are still the file's own: below the zero pages and below the
// file's size as it was when the cut was noticed.
std::int64_t MappedFile::ValidLength()
{
    if (!IsTruncated()) {
        return m_size;
    }
    if (m_validTo < 0) {
        const std::uintptr_t zeroFrom =
            s_slots[static_cast<std::size_t>(m_slot)].zeroFrom.load(std::memory_order_acquire);
        std::int64_t valid =
            static_cast<std::int64_t>(zeroFrom - reinterpret_cast<std::uintptr_t>(m_view));
        const std::int64_t now = CurrentSize();
        valid = std::min(valid, std::max<std::int64_t>(now, 0));
        m_validTo = std::min(valid, m_size);
        Fail(EIO, QStringLiteral("The file was cut short while it was read:"));
    }
    return m_validTo;
}

std::size_t MappedFile::Copy(std::int64_t offset, void* data, std::size_t size)
{
    if (m_view == nullptr) {
        Fail(EBADF, QStringLiteral("File not open"));
        return 0;
    }
    std::int64_t limit = ValidLength();
    if (offset < 0 || offset >= limit || size == 0) {
        return 0;
    }
    std::size_t count = std::min(size, static_cast<std::size_t>(limit - offset));
    std::memcpy(data, m_view + offset, count);
    // The copy itself may have met the cut: what it read past it were zeros.
    limit = ValidLength();
    if (offset + static_cast<std::int64_t>(count) > limit) {
        count = offset < limit ? static_cast<std::size_t>(limit - offset) : 0;
    }
    return count;
}

}  // namespace plat
