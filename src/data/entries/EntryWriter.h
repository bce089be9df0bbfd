#pragma once

#include "comui/time/Date.h"
#include "comui/time/Time.h"
#include "data/entries/FileStatus.h"
#include "data/rvx/RVXFile.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

/// Writes an entry's stream form field by field at the working file's
/// position. A failed write makes the writer fail; it writes nothing more.
class tEntryWriter
{
public:
    explicit tEntryWriter(tRVXFile& file)
        : m_file(file)
    {}

    template <rvx::BodyValue T>
    void Value(T value)
    {
        if (m_ok && !m_file.WriteValue(value)) {
            m_ok = false;
        }
    }

    void Bytes(const void* data, std::size_t size);

    template <std::size_t N>
    void Bytes(std::span<const std::uint8_t, N> data)
    {
        Bytes(data.data(), data.size());
    }

    /// size zero bytes.
    void Zeros(std::size_t size);

    /// A text field of a fixed size: the text's bytes, zeros after them. A
    /// text longer than the field fails the writer (its setters refuse one).
    void TextField(std::string_view text, std::size_t size);

    /// A time or date in its 8-byte stored form.
    void Time(const CtTime& time);
    void Date(const CtDate& date);

    [[nodiscard]] bool IsOk() const { return m_ok; }

    /// Success, or a write failure.
    [[nodiscard]] tFileStatus GetStatus() const
    {
        return tFileStatus::FromWriteCode(m_ok ? 0 : tFileStatus::kEntryWriteCode);
    }

private:
    tRVXFile& m_file;
    bool m_ok = true;
};
