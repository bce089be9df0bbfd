#pragma once

#include "comui/time/Date.h"
#include "comui/time/Time.h"
#include "data/entries/FileStatus.h"
#include "data/rvx/RVXFile.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

/// Reads an entry's stream form field by field from the working file at its
/// position. A field that cannot be read whole (the file ends early or has
/// failed) makes the reader fail; once failed it reads nothing more and every
/// value it answers is zero. Lengths and counts found in the file are checked
/// with Need before anything is allocated for them.
class tEntryReader
{
public:
    explicit tEntryReader(tRVXFile& file)
        : m_file(file)
    {}

    template <rvx::BodyValue T>
    T Value()
    {
        T value{};
        if (m_ok && !m_file.ReadValue(value)) {
            m_ok = false;
        }
        return m_ok ? value : T{};
    }

    /// Reads exactly size bytes into data (zeroed on failure).
    bool Bytes(void* data, std::size_t size);

    template <std::size_t N>
    bool Bytes(std::span<std::uint8_t, N> data)
    {
        return Bytes(data.data(), data.size());
    }

    /// A text field of a fixed size: the bytes up to the first zero byte, or
    /// all of them.
    std::string TextField(std::size_t size);

    /// A time or date in its 8-byte stored form.
    CtTime Time();
    CtDate Date();

    /// True when at least size bytes are left before the end of the file;
    /// otherwise (a negative size included) the reader fails.
    [[nodiscard]] bool Need(std::int64_t size);

    void Fail() { m_ok = false; }
    [[nodiscard]] bool IsOk() const { return m_ok; }

    /// Success, or a read failure.
    [[nodiscard]] tFileStatus GetStatus() const
    {
        return tFileStatus::FromReadCode(m_ok ? 0 : tFileStatus::kEntryReadCode);
    }

private:
    tRVXFile& m_file;
    bool m_ok = true;
};
