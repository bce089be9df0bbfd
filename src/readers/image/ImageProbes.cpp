/*
 * Recognises an image format by its leading bytes; a failed seek or a short read counts as no
 * match, and the read position is left moved.
 */
#include "readers/image/ImageProbes.h"

#include <array>

bool IsBMPFile(tImageSource& file)
{
    std::array<unsigned char, 14> bytes{};
    // All 14 bytes must arrive, so a file holding just the two letters is refused.
    if (!file.Seek(0) || file.Read(bytes.data(), bytes.size()) != bytes.size()) {
        return false;
    }
    return bytes[0] == 'B' && bytes[1] == 'M';
}

bool IsJPEGFile(tImageSource& file)
{
    std::array<unsigned char, 3> bytes{};
    if (!file.Seek(0) || file.Read(bytes.data(), bytes.size()) != bytes.size()) {
        return false;
    }
    return bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

bool IsTIFFFile(tImageSource& file)
{
    std::array<unsigned char, 3> bytes{};
    if (!file.Seek(0) || file.GetLength() == 0
        || file.Read(bytes.data(), bytes.size()) != bytes.size()) {
        return false;
    }
    return (bytes[0] == 'I' && bytes[1] == 'I') || (bytes[0] == 'M' && bytes[1] == 'M');
}
