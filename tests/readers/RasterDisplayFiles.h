#pragma once

#include "ImageTestFiles.h"
#include "readers/image/BMPDecoder.h"
#include "readers/image/ImageProbes.h"
#include "readers/image/JPEGDecoder.h"
#include "readers/image/ProgressiveRasterDisplay.h"
#include "readers/image/TIFFDecoder.h"
#include "support/TestEnv.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace velmor::test {

/// A progressive raster display that reads BMP, JPEG and TIFF files by their
/// signature, placed on the map as its world file says.
class ProbingDisplay : public tProgressiveRasterDisplay
{
public:
    explicit ProbingDisplay(const QString& path,
                            std::uint64_t memoryLimit = 256 * 1024 * 1024,
                            double scale = 1.0,
                            double yOffset = 0.0,
                            double xOffset = 0.0,
                            bool mirror = true)
        : tProgressiveRasterDisplay(path, 4096, true, scale, yOffset, xOffset, mirror)
    {
        (void)ProbingDisplay::CreateDecoder(path, 64 * 1024, memoryLimit, true, true);
    }

    bool CreateDecoder(const QString& path,
                       std::uint64_t budget,
                       std::uint64_t limit,
                       bool deliver,
                       bool mapping) override
    {
        tImageSource source = GetSource();
        if (!source.IsOpen()) {
            return false;
        }
        if (IsBMPFile(source)) {
            SetDecoder(
                std::make_unique<tBMPDecoder>(path, source, *this, budget, limit, deliver, mapping),
                kFormatBMP);
        } else if (IsJPEGFile(source)) {
            SetDecoder(std::make_unique<tJPEGDecoder>(path, source, *this, budget, limit, deliver,
                                                      mapping),
                       kFormatJPEG);
        } else if (IsTIFFFile(source)) {
            SetDecoder(std::make_unique<tTIFFDecoder>(path, source, *this, budget, limit, deliver,
                                                      mapping),
                       kFormatTIFF);
        } else {
            return false;
        }
        return true;
    }
};

/// Where PlaceGradient puts the lower-left corner of its image.
inline constexpr double kGradientX = 1000.0;
inline constexpr double kGradientY = 2000.0;

/// A 24-bit bitmap file whose pixel (x, y from the top) is blue x, green y,
/// red 0x80, with a world file of one unit a pixel: the image covers x
/// kGradientX .. + width, y kGradientY .. + height.
inline QString PlaceGradient(int width, int height, const QString& world = {})
{
    const auto stride = static_cast<qsizetype>(plat::DibRowBytes(width, 24));
    QByteArray rows(stride * height, '\0');
    for (int r = 0; r < height; ++r) {  // stored bottom-up
        const int y = height - 1 - r;
        for (int x = 0; x < width; ++x) {
            char* pixel = rows.data() + r * stride + x * 3;
            pixel[0] = static_cast<char>(x & 0xFF);
            pixel[1] = static_cast<char>(y & 0xFF);
            pixel[2] = static_cast<char>(0x80);
        }
    }
    const QString folder = MakeTempDir(QStringLiteral("raster"));
    WriteFile(folder + QStringLiteral("/g.bmp"), BitmapFile(width, height, 24, {}, 0, rows));
    const QString text = world.isEmpty() ? QStringLiteral("1\n0\n0\n-1\n%1\n%2\n")
                                               .arg(kGradientX + 0.5)
                                               .arg(kGradientY + height - 0.5)
                                         : world;
    WriteFile(folder + QStringLiteral("/g.bpw"), text.toLatin1());
    return folder + QStringLiteral("/g.bmp");
}

}  // namespace velmor::test
