// Feeds bytes to the TIFF decoder as an image file: Open, then the whole
// image.
#include "ImageFuzz.h"
#include "readers/image/TIFFDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::DecodeImage(data, size, &fuzz::MakeDecoder<tTIFFDecoder>);
    return 0;
}
