/*
 * Moves the text through m_text, then lets the file-state test decide the result.
 */
#include "data/rvx/RVXNoteRecord.h"

#include "data/rvx/RVXFile.h"

std::int32_t tRVXNoteRecord::ReadBody(tRVXFile& file, std::int32_t length)
{
    // The sign is tested first because the cast would turn -1 into a huge size.
    if (length < 0 || !m_text.ReadChars(file, static_cast<std::size_t>(length))) {
        return rvx::kStatusFileDisorder;
    }
    return ReadEndState(file);
}

std::int32_t tRVXNoteRecord::WriteBody(tRVXFile& file)
{
    if (!m_text.PrepareWrite(kMaxTextLength) || !m_text.WriteText(file)) {
        return rvx::kStatusBodyWrite;
    }
    return WriteEndState(file);
}
