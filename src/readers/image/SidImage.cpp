/*
 * Cuts a world rectangle out of a multi-resolution image and hands it back as a bitmap, leaving
 * the pixel decoding itself to a backend. SetView has to come before DecodeToDIB, because the view
 * starts as zeros and a zero resolution is refused. DecodeToDIB clips the request, takes a first
 * level from StartLevel and moves to coarser levels until the window fits the largest side. It
 * then lets the backend write straight into the new image's memory. Without a backend the sizes
 * are -1 and the other queries answer null, false or level 0.
 */
#include "readers/image/SidImage.h"

#include <QDebug>
#include <QList>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

namespace {

// Deeper levels than this reduce any image to nothing.
constexpr int kLevelLimit = 62;
// Magnified levels beyond this would ask for more than any bitmap side.
constexpr int kMagnifyLimit = 20;
constexpr int kMinSide = 4;

std::int64_t SizeAtLevel(std::int64_t full, int level)
{
    if (level >= 0) {
        // The limit keeps the shift count below 64, where shifting would be undefined. The shift
        // rounds down: 1001 pixels at level 1 give 500.
        return level >= kLevelLimit ? 0 : full >> level;
    }
    // A negative level doubles the size per step, so 100 pixels at level -3 give 800.
    return full << std::min(-level, kMagnifyLimit);
}

// The integer part of a value that is known to be finite and small.
std::int64_t Whole(double value)
{
    // Clamped first, since casting a double outside the integer's range is undefined. The cast
    // cuts toward zero.
    return static_cast<std::int64_t>(std::clamp(value, -1e15, 1e15));
}

}  // namespace

CSidImage::CSidImage(const QString& /*path*/)
{
    // This build has no MrSID decoding kit: the image stays closed.
}

CSidImage::CSidImage(std::unique_ptr<tSidBackend> backend)
    : m_backend(std::move(backend))
{}

CSidImage::~CSidImage() = default;

bool CSidImage::HasDecoder()
{
    return false;
}

std::int64_t CSidImage::GetWidth() const
{
    return m_backend ? m_backend->GetWidth() : -1;
}

std::int64_t CSidImage::GetHeight() const
{
    return m_backend ? m_backend->GetHeight() : -1;
}

std::unique_ptr<plat::LogPalette> CSidImage::GetLogicalPalette() const
{
    if (!m_backend || m_backend->GetBands() >= 3) {
        return nullptr;
    }
    auto palette = std::make_unique<plat::LogPalette>();
    palette->entries.resize(256);
    for (int i = 0; i < 256; ++i) {
        const auto grey = static_cast<std::uint8_t>(i);
        palette->entries[static_cast<std::size_t>(i)] = {grey, grey, grey, 0};
    }
    return palette;
}

void CSidImage::SetView(double bottom,
                        double left,
                        double top,
                        double right,
                        double resX,
                        double resY)
{
    m_bottom = bottom;
    m_left = left;
    m_top = top;
    m_right = right;
    m_resX = resX;
    m_resY = resY;
}

void CSidImage::SetMaxBitmapSide(int pixels)
{
    m_maxSide = pixels;
}

bool CSidImage::GetGeoreference(double& xOrigin,
                                double& yOrigin,
                                double& xResolution,
                                double& yResolution) const
{
    if (!m_backend || m_backend->IsMetadataEmpty()) {
        return false;
    }
    const auto origin = m_backend->GetMetadata("IMAGE::XY_ORIGIN");
    const auto resX = m_backend->GetMetadata("IMAGE::X_RESOLUTION");
    const auto resY = m_backend->GetMetadata("IMAGE::Y_RESOLUTION");
    // These size checks are what allow values[0] and values[1] to be read below.
    if (!origin || !resX || !resY || origin->values.size() != 2 || resX->values.empty()
        || resY->values.empty()) {
        return false;
    }
    for (const auto* element : {&*origin, &*resX, &*resY}) {
        if (element->type != tSidMetadataElement::kDouble) {
            return false;
        }
    }
    // Written only after every check has passed, so a false answer leaves the caller's variables
    // untouched.
    xOrigin = origin->values[0];
    yOrigin = origin->values[1];
    xResolution = resX->values[0];
    yResolution = resY->values[0];
    return true;
}

int CSidImage::StartLevel(double minX, double maxX, int pixelWidth) const
{
    const double reduction = (maxX - minX) / pixelWidth / m_resX;
    // Truncation goes toward zero. 4000 units over 500 pixels at 2 units per pixel is a reduction
    // of 4, level 2; a reduction of 6 also gives 2, and 0.3 gives -1.
    const double level = std::trunc(std::log2(reduction));
    if (!m_backend) {
        return 0;
    }
    const int low = m_backend->GetMinLevel();
    const int high = m_backend->GetMaxLevel();
    // A negative or undefined reduction has no logarithm and falls back to the coarsest level.
    // Infinite values pass on to the clamp.
    if (std::isnan(level)) {
        return high;
    }
    // std::clamp needs its lower bound not above its upper one, hence the max.
    return static_cast<int>(
        std::clamp(level, static_cast<double>(low), static_cast<double>(std::max(low, high))));
}

plat::BitmapHandle CSidImage::DecodeToDIB(double minX,
                                          double minY,
                                          double maxX,
                                          double maxY,
                                          int pixelWidth,
                                          int pixelHeight)
{
    // The edge comparisons also keep the divisions by the view's width and height below away from
    // zero.
    const bool usable = std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX)
                        && std::isfinite(maxY) && maxX > minX && maxY > minY && pixelWidth > 0
                        && pixelHeight > 0 && m_resX > 0.0 && m_right > m_left && m_top != m_bottom;
    if (!m_backend || !usable) {
        return nullptr;
    }
    // The request cut to the image.
    const double x1 = std::max(minX, m_left);
    const double x2 = std::min(maxX, m_right);
    const double y1 = std::max(minY, std::min(m_bottom, m_top));
    const double y2 = std::min(maxY, std::max(m_bottom, m_top));
    for (int level = StartLevel(minX, maxX, pixelWidth); level < kLevelLimit; ++level) {
        const std::int64_t width = SizeAtLevel(m_backend->GetWidth(), level);
        const std::int64_t height = SizeAtLevel(m_backend->GetHeight(), level);
        const auto w = static_cast<double>(width);
        const auto h = static_cast<double>(height);
        const std::int64_t column1 = Whole(w * (x1 - m_left) / (m_right - m_left));
        const std::int64_t column2 = Whole(w * (x2 - m_left) / (m_right - m_left));
        // Rows count down from the top edge, so the upper bound y2 gives the first row. With top
        // 100, bottom 0, 50 rows and y2 at 80, row1 is 10.
        const std::int64_t row1 = Whole(h * (y2 - m_top) / (m_bottom - m_top));
        const std::int64_t row2 = Whole(h * (y1 - m_top) / (m_bottom - m_top));
        const std::int64_t across = column2 - column1;
        const std::int64_t down = row2 - row1;
        // Each coarser level halves the window: with a limit of 2000, 5000 pixels become 2500,
        // then 1250, which fits.
        if (across > m_maxSide || down > m_maxSide) {
            continue;
        }
        // Coarser levels would only shrink the window further, so the search ends here. A request
        // beside the image also lands here, its clipped width or height being zero or negative.
        if (across < kMinSide || down < kMinSide || across > plat::kMaxBitmapSide
            || down > plat::kMaxBitmapSide) {
            return nullptr;
        }
        // Set before decoding, so it holds the level even if the decoding then fails.
        m_lastLevel = level;
        const bool grey = m_backend->GetBands() < 3;
        QImage image(static_cast<int>(across), static_cast<int>(down),
                     grey ? QImage::Format_Indexed8 : QImage::Format_BGR888);
        if (image.isNull()) {
            return nullptr;
        }
        if (grey) {
            // Indexed pixels are only table positions; this ramp makes each byte show as its own
            // grey value.
            QList<QRgb> table(256);
            for (int i = 0; i < 256; ++i) {
                table[i] = qRgb(i, i, i);
            }
            image.setColorTable(table);
        }
        // QImage leaves new memory uninitialised, so pixels the backend does not write stay black.
        image.fill(0);
        std::string message;
        bool decoded = false;
        try {
            // The stride comes from the image because QImage pads rows to 4 bytes: 5 colour pixels
            // take 16 bytes, not 15.
            decoded = m_backend->Decode(level, column1, row1, image.width(), image.height(),
                                        grey ? 1 : 3, image.bits(), image.bytesPerLine(), message);
        } catch (const std::exception& error) {
            message = error.what();
        } catch (...) {
            message = "unknown error";
        }
        if (!decoded) {
            // A half-decoded picture is no picture: nothing is drawn.
            qDebug().noquote() << "MrSID decoding failed:" << QString::fromStdString(message);
            return nullptr;
        }
        auto bitmap = std::make_shared<plat::GdiBitmap>();
        bitmap->image = std::move(image);
        bitmap->bitsPerPixel = grey ? 8 : 24;
        bitmap->section = true;
        return bitmap;
    }
    return nullptr;
}
