/*
 * Forwards file operations to whichever of two borrowed handles is set, asking the mapped one
 * first; with neither set it answers as a closed, empty file.
 */
#include "readers/image/ImageSource.h"

#include "readers/FileCE.h"
#include "readers/MapFile.h"

bool tImageSource::IsOpen() const
{
    if (m_mapped != nullptr) {
        return m_mapped->IsOpen();
    }
    return m_buffered != nullptr && m_buffered->IsOpen();
}

bool tImageSource::Seek(std::int64_t offset)
{
    if (m_mapped != nullptr) {
        return m_mapped->Seek(offset, plat::SeekFrom::Begin);
    }
    // An offset equal to the length passes: in a 100-byte file 100 is accepted, 101 is not.
    if (m_buffered == nullptr || offset < 0 || offset > m_buffered->GetLength()) {
        return false;
    }
    return m_buffered->Seek(offset, plat::SeekFrom::Begin) == offset;
}

std::int64_t tImageSource::GetPosition() const
{
    if (m_mapped != nullptr) {
        return m_mapped->GetPosition();
    }
    // -1 keeps "no file" apart from position 0, the start of one.
    return m_buffered != nullptr ? m_buffered->GetPosition() : -1;
}

std::size_t tImageSource::Read(void* data, std::size_t size)
{
    if (m_mapped != nullptr) {
        return m_mapped->Read(data, size);
    }
    return m_buffered != nullptr ? m_buffered->Read(data, size) : 0;
}

std::int64_t tImageSource::GetLength() const
{
    if (m_mapped != nullptr) {
        return m_mapped->GetLength();
    }
    return m_buffered != nullptr ? m_buffered->GetLength() : 0;
}

bool tImageSource::IsTruncated() const
{
    // A buffered file answers false here even when cut short.
    return m_mapped != nullptr && m_mapped->IsTruncated();
}
