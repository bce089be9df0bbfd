#pragma once

#include "comui/coord/CoordinateConverter.h"
#include "readers/image/ProgressiveRasterDisplay.h"

#include <QString>

#include <cstdint>
#include <memory>

class tBufferedLayerPort;

/// An image file shown under the data: the progressive raster display with
/// the decoder the file's signature asks for (not its extension), image
/// coordinates scaled by a unit factor and, with a converter, converted from
/// the image's coordinate system into the current one's display
/// coordinates. Each tile drawn grows the buffered port's rectangle that is
/// waiting to be shown.
class tBackgroundRasterFile : public tProgressiveRasterDisplay
{
public:
    /// The converter (null: none) takes the image's grid coordinates and
    /// gives the current system's display coordinates; it is used only by
    /// the thread that draws once the file is open. Makes the decoder.
    tBackgroundRasterFile(const QString& path,
                          std::unique_ptr<CtCoordinateConverter> converter,
                          std::uint64_t chunkBudget,
                          std::uint64_t memoryLimit,
                          bool deliverData,
                          bool memoryMapping,
                          double scale,
                          double yOffset,
                          double xOffset,
                          bool mirror);
    ~tBackgroundRasterFile() override;

    /// x and y times the unit factor, then converted when the converter
    /// can; a point it cannot convert keeps its scaled coordinates.
    [[nodiscard]] tImagePoint TransformPoint(const tImagePoint& point) const override;
    [[nodiscard]] tImagePoint TransformPoint2D(const tImagePoint& point) const override;
    bool CreateDecoder(const QString& path,
                       std::uint64_t chunkBudget,
                       std::uint64_t memoryLimit,
                       bool deliverData,
                       bool memoryMapping) override;
    void OnDirtyRect(const plat::RECT& rect) override;
    using tProgressiveRasterDisplay::Draw;
    /// With a buffered port, behind what its buffer already holds: the
    /// image shows only where the buffer still has the window colour, so
    /// that the backgrounds drawn into the same buffer by other threads
    /// stay, beside the image and over it, whichever draws first. Without
    /// one (a printer), as the display draws.
    std::int32_t Draw(const tRotatedRect& region,
                      plat::DeviceContext& dc,
                      const plat::RECT& deviceRect,
                      std::int32_t option,
                      tPort& port,
                      std::recursive_mutex& portLock) override;

    /// Stores the factor and places the image again (before it is drawn):
    /// kImageStatusBadWorldFile
    /// for inverted corners, the header's status when it cannot be read.
    [[nodiscard]] std::int32_t SetUnitFactor(double factor);
    [[nodiscard]] double GetUnitFactor() const { return m_unitFactor; }
    /// The port of the drawing in progress (null: none).
    void SetPort(tBufferedLayerPort* port) { m_port = port; }
    [[nodiscard]] tBufferedLayerPort* GetPort() const { return m_port; }
    [[nodiscard]] const QString& GetPath() const { return m_path; }

private:
    tBufferedLayerPort* m_port = nullptr;
    std::unique_ptr<CtCoordinateConverter> m_converter;
    double m_unitFactor = 1.0;
    QString m_path;
};
