// Feeds bytes to the world-file reader as the world file of an image of
// 100 × 50 pixels; every input must end with a status.
#include "ImageFuzz.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class tNoImage : public tRasterImageFile
{
public:
    tNoImage()
        : tRasterImageFile(QString(), 4096, false)
    {}
    bool CreateDecoder(const QString&, std::uint64_t, std::uint64_t, bool, bool) override
    {
        return false;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Write(fuzz::Folder() + "/a.tfw", data, size);
    tNoImage file;
    tImagePoint first;
    tImagePoint second;
    const QString image = QString::fromStdString(fuzz::Folder() + "/a.tif");
    const std::int32_t status = file.ReadWorldFile(image, first, second, 100, 50);
    if (status != kImageStatusOk && status != kImageStatusNoWorldFile
        && status != kImageStatusBadWorldFile) {
        std::abort();
    }
    return 0;
}
