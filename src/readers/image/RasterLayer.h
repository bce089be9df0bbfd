#pragma once

#include "platform/gdi/Dib.h"
#include "readers/image/RasterImageFile.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

/// A raster image file placed on the map: keeps the image's bitmap header and
/// colour table, the header of the chunk the decoder delivers next, the
/// image's resolution in pixels per world unit, and maps the image's world
/// coordinates into map coordinates by a scale and an offset.
class tRasterLayer : public tRasterImageFile
{
public:
    /// With `mirror` set a map point is (x × scale − x offset, y × scale −
    /// y offset); with it clear the scale and the offsets are negated, so
    /// that a point is mirrored through the origin and shifted by the
    /// offsets. The raster backgrounds pass 1, 0, 0 and set: the identity.
    tRasterLayer(const QString& path,
                 std::size_t bufferSize,
                 bool memoryMapping,
                 double scale,
                 double yOffset,
                 double xOffset,
                 bool mirror);

    /// The decoder's Open; an image without a world file opens with
    /// kImageStatusNoWorldFile, zero corners and no resolution. Inverted
    /// corners give kImageStatusBadWorldFile.
    [[nodiscard]] std::int32_t Open() override;
    void OnChunkFormat(std::int64_t width, std::int64_t rows, std::int64_t bytes) override;
    /// x' = x × scale − x offset, y' likewise; z unchanged.
    [[nodiscard]] tImagePoint TransformPoint(const tImagePoint& point) const override;
    [[nodiscard]] virtual double GetScale() const { return m_scale; }
    /// Keeps the scale unchanged for 0.
    virtual void SetScale(double scale);
    [[nodiscard]] virtual double ScaleLength(double length) const { return length * m_scale; }
    /// As TransformPoint for x and y; z of the answer is 0.
    [[nodiscard]] virtual tImagePoint TransformPoint2D(const tImagePoint& point) const;

    /// The decoder's corners in map coordinates; a corner of (0, 0, 0) (no
    /// world file) stays as it is.
    void GetWorldMin(tImagePoint& corner) const;
    void GetWorldMax(tImagePoint& corner) const;
    [[nodiscard]] tImagePoint GetRawFirstCorner() const { return GetFirstCorner(); }
    [[nodiscard]] tImagePoint GetRawSecondCorner() const { return GetSecondCorner(); }

    [[nodiscard]] const plat::BitmapInfoHeader& GetImageHeader() const { return m_imageInfo; }
    [[nodiscard]] const std::array<tRgbQuad, 256>& GetImageColours() const
    {
        return m_imageColours;
    }
    [[nodiscard]] const plat::BitmapInfoHeader& GetChunkHeader() const { return m_chunkInfo; }
    [[nodiscard]] bool IsChunkChanged() const { return m_chunkChanged; }
    [[nodiscard]] double GetPixelsPerUnitX() const { return m_pixelsPerUnitX; }
    [[nodiscard]] double GetPixelsPerUnitY() const { return m_pixelsPerUnitY; }

protected:
    void SetPixelsPerUnit(double x, double y)
    {
        m_pixelsPerUnitX = x;
        m_pixelsPerUnitY = y;
    }
    void ClearChunkChanged() { m_chunkChanged = false; }
    /// Pixels per unit across `pixels` over the extent from `from` to `to`:
    /// 0 for an extent that is 0 or not a finite number.
    [[nodiscard]] static double PixelsPerUnit(double pixels, double from, double to);

private:
    [[nodiscard]] tImagePoint MapCorner(const tImagePoint& corner) const;

    plat::BitmapInfoHeader m_imageInfo;
    std::array<tRgbQuad, 256> m_imageColours{};
    plat::BitmapInfoHeader m_chunkInfo;
    bool m_chunkChanged = false;
    double m_pixelsPerUnitX = 0.0;
    double m_pixelsPerUnitY = 0.0;
    double m_scale;
    double m_effectiveX;
    double m_effectiveY;
};
