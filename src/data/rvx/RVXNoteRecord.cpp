#include "data/rvx/RVXNoteRecord.h"

#include "data/rvx/RVXFile.h"
#include "data/rvx/RVXRanges.h"

bool tRVXNoteRecord::SetText(std::string_view text)
{
    if (text.size() > kMaxTextLength) {
        return false;
    }
    m_text.assign(text);
    return true;
}

std::string_view tRVXNoteRecord::GetText() const
{
    return std::string_view(m_text).substr(0, rvx::TextLength(m_text));
}

std::int32_t tRVXNoteRecord::GetBodySize() const
{
    return static_cast<std::int32_t>(rvx::TextLength(m_text)) + 1;
}

std::int32_t tRVXNoteRecord::ReadBody(tRVXFile& file, std::int32_t length)
{
    if (length < 0) {
        return rvx::kStatusFileDisorder;
    }
    const auto size = static_cast<std::size_t>(length);
    m_text.assign(size, '\0');
    if (file.Read(m_text.data(), size) != size) {
        m_text.clear();
        return rvx::kStatusFileDisorder;
    }
    return ReadEndState(file);
}

std::int32_t tRVXNoteRecord::WriteBody(tRVXFile& file)
{
    const std::size_t textLength = rvx::TextLength(m_text);
    if (textLength > kMaxTextLength) {
        return rvx::kStatusBodyWrite;
    }
    if (!file.Write(m_text.data(), textLength) || !file.WriteValue(std::uint8_t{0})) {
        return rvx::kStatusBodyWrite;
    }
    return WriteEndState(file);
}

std::unique_ptr<tRVXRecord> tRVXNoteRecord::Clone() const
{
    return std::make_unique<tRVXNoteRecord>(*this);
}
