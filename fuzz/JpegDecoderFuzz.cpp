// Feeds bytes to the JPEG decoder as an image file: Open, a reading
// cancelled at a progress call that the input's size chooses (a progressive
// image's scans report progress and stop at a cancel too), then the whole
// image.
#include "ImageFuzz.h"
#include "readers/image/JPEGDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::DecodeImage(data, size, &fuzz::MakeDecoder<tJPEGDecoder>, static_cast<int>(size % 5) + 1);
    return 0;
}
