// Feeds bytes to the raster background display: the first byte is the
// length of a world file that follows, then six bytes choose the view (turn,
// zoom, centre across and up, transparency and a short memory limit), and
// the rest is the image, whose signature picks the decoder. The view is
// drawn into a 256 × 256 target; every input must end with a status and
// draw nothing outside the target.
#include "ImageFuzz.h"
#include "backgrounds/images/BackgroundRasterFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <numbers>

namespace {

constexpr int kSide = 256;
constexpr std::size_t kViewBytes = 6;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const tTiffMessageHandlers s_quiet;
    if (size < 1 + kViewBytes) {
        return 0;
    }
    const std::size_t worldSize = std::min<std::size_t>(data[0], size - 1 - kViewBytes);
    const std::uint8_t* view = data + 1 + worldSize;
    const std::uint8_t* image = view + kViewBytes;
    const std::size_t imageSize = size - 1 - worldSize - kViewBytes;
    const std::string path = fuzz::Folder() + "/r.img";
    fuzz::Write(path, image, imageSize);
    fuzz::Write(fuzz::Folder() + "/r.wld", data + 1, worldSize);

    const bool shortMemory = (view[4] & 2) != 0;
    tBackgroundRasterFile file(QString::fromStdString(path), nullptr, 4096,
                               shortMemory ? 4096 : fuzz::kMemoryLimit, true, (view[4] & 4) != 0,
                               1.0, 0.0, 0.0, true);
    const std::int32_t opened = file.Open();
    if (opened != kImageStatusOk && opened != kImageStatusNoWorldFile) {
        return 0;
    }
    const QPointF min = file.GetWorldMin();
    const QPointF max = file.GetWorldMax();
    const double width = (max.x() - min.x()) * std::exp2((view[1] - 128) / 16.0);
    const double x = min.x() + (max.x() - min.x()) * (view[2] / 128.0 - 0.5);
    const double y = min.y() + (max.y() - min.y()) * (view[3] / 128.0 - 0.5);
    const double angle = view[0] * 2.0 * std::numbers::pi / 256.0;
    const tRotatedRect rect(x, y, width, width * 0.75, angle, true);

    plat::DeviceContext dc;
    const plat::BitmapHandle target = plat::CreateCompatibleBitmap(kSide, kSide);
    if (!target) {
        std::abort();
    }
    dc.SelectBitmap(target);
    std::recursive_mutex lock;
    const std::int32_t status =
        file.Draw(rect, dc, {0, 0, kSide, kSide * 3 / 4}, 0xFFFFFF, (view[4] & 1) != 0, &lock);
    if (status > 0) {
        std::abort();  // a status is 0 or a failure
    }
    if (target->image.size() != QSize(kSide, kSide) || dc.GetBitmap() != target) {
        std::abort();
    }
    return 0;
}
