/*
 * Reads fields with a failure that sticks, so a caller can chain reads and check the status once
 * at the end.
 */
#include "data/entries/EntryReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

bool tEntryReader::Bytes(void* data, std::size_t size)
{
    if (m_ok && m_file.Read(data, size) != size) {
        m_ok = false;
    }
    // Also runs on calls after a failure, so no partial or stale bytes remain in the buffer.
    if (!m_ok && size > 0) {
        std::memset(data, 0, size);
    }
    return m_ok;
}

std::string tEntryReader::TextField(std::size_t size)
{
    std::vector<char> field(size);
    if (!Bytes(field.data(), field.size())) {
        return {};
    }
    return {field.begin(), std::find(field.begin(), field.end(), '\0')};
}

CtTime tEntryReader::Time()
{
    CtTime::StoredForm bytes{};
    Bytes(bytes.data(), bytes.size());
    return m_ok ? CtTime::FromStoredForm(bytes) : CtTime();
}

CtDate tEntryReader::Date()
{
    CtDate::StoredForm bytes{};
    Bytes(bytes.data(), bytes.size());
    return m_ok ? CtDate::FromStoredForm(bytes.data()) : CtDate();
}

bool tEntryReader::Need(std::int64_t size)
{
    // Comparing with the bytes left avoids adding a huge size to the position, which could
    // overflow.
    if (m_ok && (size < 0 || m_file.GetLength() - m_file.GetPosition() < size)) {
        m_ok = false;
    }
    return m_ok;
}
