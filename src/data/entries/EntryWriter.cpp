/*
 * Writes fields through Bytes, which skips all output after the first failure, so a caller can
 * check the status once at the end.
 */
#include "data/entries/EntryWriter.h"

#include <algorithm>
#include <array>

void tEntryWriter::Bytes(const void* data, std::size_t size)
{
    if (m_ok && !m_file.Write(data, size)) {
        m_ok = false;
    }
}

void tEntryWriter::Zeros(std::size_t size)
{
    static constexpr std::array<std::uint8_t, 64> kZeros{};
    // Works in blocks of at most 64: 150 zeros go out as 64, 64 and 22.
    while (size > 0) {
        const std::size_t part = std::min(size, kZeros.size());
        Bytes(kZeros.data(), part);
        size -= part;
    }
}

void tEntryWriter::TextField(std::string_view text, std::size_t size)
{
    // Refused before anything is written; otherwise the unsigned subtraction below would wrap
    // around.
    if (text.size() > size) {
        m_ok = false;
        return;
    }
    Bytes(text.data(), text.size());
    Zeros(size - text.size());
}

void tEntryWriter::Time(const CtTime& time)
{
    const CtTime::StoredForm bytes = time.ToStoredForm();
    Bytes(bytes.data(), bytes.size());
}

void tEntryWriter::Date(const CtDate& date)
{
    const CtDate::StoredForm bytes = date.ToStoredForm();
    Bytes(bytes.data(), bytes.size());
}
