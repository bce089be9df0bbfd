/*
 * Keeps a text and its length word as two separate values, so a length that disagrees with the
 * characters can still be seen after a read. A counted text is read with ReadLength and then
 * ReadCounted, and other fields may lie between the two. A write starts with PrepareWrite, because
 * WriteLength sends m_length as it stands.
 */
#include "data/rvx/RVXText.h"

#include "data/rvx/RVXFile.h"
#include "data/rvx/RVXRanges.h"

bool tRVXText::Set(std::string_view text, std::size_t maxLength)
{
    if (text.size() > maxLength) {
        return false;
    }
    // Characters after a NUL count here: "ab", a NUL and "cd" store 5 while GetText gives 2, until
    // PrepareWrite sets the length to 2.
    m_length = static_cast<std::uint16_t>(text.size());
    m_text.assign(text);
    return true;
}

std::string_view tRVXText::GetText() const
{
    return std::string_view(m_text).substr(0, rvx::TextLength(m_text));
}

bool tRVXText::ReadLength(tRVXFile& file)
{
    std::uint16_t length = 0;
    if (!file.ReadValue(length)) {
        return false;
    }
    m_length = length;
    return true;
}

bool tRVXText::ReadCounted(tRVXFile& file, std::int32_t room)
{
    // A length that claims more text than the body holds would be read from
    // the records that follow.
    if (m_length > room) {
        m_text.clear();
        return false;
    }
    return ReadChars(file, m_length);
}

bool tRVXText::ReadChars(tRVXFile& file, std::size_t count)
{
    m_text.assign(count, '\0');
    if (file.Read(m_text.data(), count) != count) {
        m_text.clear();
        return false;
    }
    return true;
}

bool tRVXText::PrepareWrite(std::size_t maxLength)
{
    const std::size_t length = GetText().size();
    if (length > maxLength) {
        return false;
    }
    m_length = static_cast<std::uint16_t>(length);
    return true;
}

bool tRVXText::WriteLength(tRVXFile& file) const
{
    return file.WriteValue(m_length);
}

bool tRVXText::WriteText(tRVXFile& file) const
{
    const std::string_view text = GetText();
    return file.Write(text.data(), text.size()) && file.WriteValue(std::uint8_t{0});
}
