/*
 * Shows a BMP, JPEG or TIFF image as a background, choosing the decoder by probing the opened
 * source rather than by the file's extension. The decoder gets this object along with the source,
 * and the point transforms here scale image coordinates by the unit factor and then convert them
 * to the target system. Drawing goes into the buffered port when one is set, and straight to the
 * caller's port otherwise. Changing the unit factor cancels decoding and works out corners and
 * resolution again.
 */
#include "backgrounds/images/BackgroundRasterFile.h"

#include "comui/coord/CoordinateConverter.h"
#include "core/geo/CoordTransform.h"
#include "mapview/BufferedLayerPort.h"
#include "platform/gdi/SysColors.h"
#include "readers/image/BMPDecoder.h"
#include "readers/image/ImageProbes.h"
#include "readers/image/ImageStatus.h"
#include "readers/image/JPEGDecoder.h"
#include "readers/image/TIFFDecoder.h"

#include <cmath>

tBackgroundRasterFile::tBackgroundRasterFile(const QString& path,
                                             std::unique_ptr<CtCoordinateConverter> converter,
                                             std::uint64_t chunkBudget,
                                             std::uint64_t memoryLimit,
                                             bool deliverData,
                                             bool memoryMapping,
                                             double scale,
                                             double yOffset,
                                             double xOffset,
                                             bool mirror)
    : tProgressiveRasterDisplay(path,
                                static_cast<std::size_t>(chunkBudget),
                                memoryMapping,
                                scale,
                                yOffset,
                                xOffset,
                                mirror)
    , m_converter(std::move(converter))
    , m_path(path)
{
    // The qualified name runs this class's version. A derived override could not run from here, as
    // that part of the object is not built yet.
    static_cast<void>(tBackgroundRasterFile::CreateDecoder(path, chunkBudget, memoryLimit,
                                                           deliverData, memoryMapping));
    // Without a decoder Open answers kImageStatusNoDecoder.
}

tBackgroundRasterFile::~tBackgroundRasterFile() = default;

tImagePoint tBackgroundRasterFile::TransformPoint(const tImagePoint& point) const
{
    // Scaling comes first because the converter expects its own input units: with a factor of 0.5,
    // x = 1000 enters as 500. The z value passes through unscaled.
    tImagePoint out{point.x * m_unitFactor, point.y * m_unitFactor, point.z};
    if (!m_converter) {
        return out;
    }
    const bool geographic = m_converter->GetTarget().IsGeographic();
    // A geographic target yields latitude and longitude, any other a grid position; the limit
    // check below depends on the same flag.
    const CtPosition::Form outputForm =
        geographic ? CtPosition::Form::SystemLatLongHeight : CtPosition::Form::Grid;
    double north = 0.0;
    double east = 0.0;
    double height = 0.0;
    // The converter takes north before east, hence y before x. If it fails, the caller gets the
    // scaled but unconverted point. The converted height is not used.
    if (!m_converter->Convert(kMapInputForm, out.y, out.x, 0.0, outputForm, north, east, height)) {
        return out;
    }
    // Results wait in locals until they pass, so a rejected one never leaves a half-converted
    // point. The grid limit says nothing about angles and is skipped for geographic targets.
    if (!std::isfinite(north) || !std::isfinite(east)
        || (!geographic && !IsGridWithinLimit(north, east))) {
        return out;
    }
    out.y = north;
    out.x = east;
    return out;
}

tImagePoint tBackgroundRasterFile::TransformPoint2D(const tImagePoint& point) const
{
    tImagePoint out = TransformPoint({point.x, point.y, 0.0});
    out.z = 0.0;
    return out;
}

bool tBackgroundRasterFile::CreateDecoder(const QString& path,
                                          std::uint64_t chunkBudget,
                                          std::uint64_t memoryLimit,
                                          bool deliverData,
                                          bool memoryMapping)
{
    tImageSource source = GetSource();
    if (!source.IsOpen()) {
        return false;
    }
    // The first probe that matches decides. If none does, no decoder is set and the result is
    // false.
    if (IsBMPFile(source)) {
        SetDecoder(std::make_unique<tBMPDecoder>(path, source, *this, chunkBudget, memoryLimit,
                                                 deliverData, memoryMapping),
                   kFormatBMP);
    } else if (IsJPEGFile(source)) {
        SetDecoder(std::make_unique<tJPEGDecoder>(path, source, *this, chunkBudget, memoryLimit,
                                                  deliverData, memoryMapping),
                   kFormatJPEG);
    } else if (IsTIFFFile(source)) {
        SetDecoder(std::make_unique<tTIFFDecoder>(path, source, *this, chunkBudget, memoryLimit,
                                                  deliverData, memoryMapping),
                   kFormatTIFF);
    }
    return GetDecoder() != nullptr;
}

std::int32_t tBackgroundRasterFile::Draw(const tRotatedRect& region,
                                         plat::DeviceContext& dc,
                                         const plat::RECT& deviceRect,
                                         std::int32_t option,
                                         tPort& port,
                                         std::recursive_mutex& portLock)
{
    // Without a buffered port the caller's option and port are passed on unchanged; with one, the
    // window colour and the image's stacking place are used instead.
    if (m_port == nullptr) {
        return tProgressiveRasterDisplay::Draw(region, dc, deviceRect, option, port, portLock);
    }
    // The buffer is erased to the window colour before its layers draw.
    // The images that share it stack by their layers' places, whichever
    // drawing thread comes first: an image draws over a later layer's image,
    // never over a drawing.
    return tProgressiveRasterDisplay::Draw(
        region, dc, deviceRect, plat::GetSysColor(plat::kColorWindow), true, &portLock,
        tImageStacking{m_port->GetHeldImageStack(), m_port->GetLayerPlace()});
}

void tBackgroundRasterFile::OnDirtyRect(const plat::RECT& rect)
{
    // Only the buffered port collects changed areas; without one the rectangle is dropped.
    if (m_port != nullptr) {
        m_port->AddDirtyRect(rect);
    }
}

std::int32_t tBackgroundRasterFile::SetUnitFactor(double factor)
{
    // The new factor is set before the corners are fetched and stays set even when a check below
    // fails.
    m_unitFactor = factor;
    OnCancel();  // what was decoded lies in the old units
    tImagePoint first;
    tImagePoint second;
    GetWorldMin(first);
    GetWorldMax(second);
    CacheWorldCorners();
    // Only reversed corners are refused, such as a minimum x of 500 with a maximum of 200; equal
    // ones pass. Returning here leaves the old pixels per unit in place.
    if (second.x < first.x || second.y < first.y) {
        return kImageStatusBadWorldFile;
    }
    plat::BitmapInfoHeader header;
    const std::int32_t status = GetImageInfo(&header);
    if (status != kImageStatusOk) {
        return status;
    }
    // A bitmap header gives a negative height for rows stored top-down, so -600 has to count as
    // 600 rows.
    SetPixelsPerUnit(PixelsPerUnit(header.width, first.x, second.x),
                     PixelsPerUnit(std::abs(header.height), first.y, second.y));
    return kImageStatusOk;
}
