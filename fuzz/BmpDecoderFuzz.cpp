// Feeds bytes to the BMP decoder as an image file: Open, then the whole
// image.
#include "ImageFuzz.h"
#include "readers/image/BMPDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::DecodeImage(data, size, &fuzz::MakeDecoder<tBMPDecoder>);
    return 0;
}
