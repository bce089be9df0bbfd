#pragma once

#include "platform/gdi/GdiBitmap.h"
#include "platform/gdi/Palette.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// One metadata element of a MrSID file: the kit's value type code and its
/// values (numbers of every numeric type read as doubles).
struct tSidMetadataElement
{
    static constexpr int kUint8 = 1;
    static constexpr int kUint16 = 2;
    static constexpr int kUint32 = 3;
    static constexpr int kFloat = 6;
    static constexpr int kDouble = 7;
    static constexpr int kSint8 = 8;
    static constexpr int kSint16 = 9;
    static constexpr int kSint32 = 10;

    int type = 0;
    std::vector<double> values;
};

/// What a MrSID decoding kit gives the facade: the file's zoom levels,
/// sizes, bands and metadata, and the decoding of a window of one level.
/// Level L shows the image reduced by 2^L (negative: magnified).
class tSidBackend
{
public:
    virtual ~tSidBackend() = default;

    [[nodiscard]] virtual int GetMinLevel() const = 0;
    [[nodiscard]] virtual int GetMaxLevel() const = 0;
    [[nodiscard]] virtual std::int64_t GetWidth() const = 0;
    [[nodiscard]] virtual std::int64_t GetHeight() const = 0;
    /// Images of fewer than three bands are grey and decode into one band,
    /// the others into three.
    [[nodiscard]] virtual int GetBands() const = 0;
    /// Decodes `width` × `height` pixels from (x, y) of `level` into top-down
    /// rows of `stride` bytes: one byte per pixel for one band, else blue,
    /// green, red. False (and a message) for an error of the kit; may also
    /// throw, which the facade catches.
    [[nodiscard]] virtual bool Decode(int level,
                                      std::int64_t x,
                                      std::int64_t y,
                                      int width,
                                      int height,
                                      int bands,
                                      unsigned char* rows,
                                      std::int64_t stride,
                                      std::string& message) = 0;
    [[nodiscard]] virtual bool IsMetadataEmpty() const = 0;
    [[nodiscard]] virtual std::optional<tSidMetadataElement> GetMetadata(
        const std::string& key) const = 0;
};

/// Reads MrSID images (multi-resolution wavelet images) for a world
/// rectangle at the coarsest level that still gives the detail asked for.
/// The decoding kit is a backend; this build has none, so every image from
/// a path is not open (the caller says "MrSID images cannot be shown by this
/// version") while the rest of the program works.
class CSidImage
{
public:
    static constexpr int kDefaultMaxBitmapSide = 2000;

    /// An image from the file at `path`: not open without a backend.
    explicit CSidImage(const QString& path);
    /// An image over a backend (null: not open).
    explicit CSidImage(std::unique_ptr<tSidBackend> backend);
    ~CSidImage();
    CSidImage(const CSidImage&) = delete;
    CSidImage& operator=(const CSidImage&) = delete;

    /// Whether this build can decode MrSID files at all.
    [[nodiscard]] static bool HasDecoder();

    [[nodiscard]] bool IsOpen() const { return m_backend != nullptr; }
    /// Full-resolution pixels; -1 when not open.
    [[nodiscard]] std::int64_t GetWidth() const;
    [[nodiscard]] std::int64_t GetHeight() const;
    /// 256 grey entries for an image of fewer than three bands; null for a
    /// colour image or when not open.
    [[nodiscard]] std::unique_ptr<plat::LogPalette> GetLogicalPalette() const;
    /// The image's place: its edges in world units and world units per
    /// full-resolution pixel.
    void SetView(double bottom, double left, double top, double right, double resX, double resY);
    void SetMaxBitmapSide(int pixels);
    /// The origin and resolutions stored in the file's metadata; false when
    /// any is missing, not a double, or the origin has not two values.
    [[nodiscard]] bool GetGeoreference(double& xOrigin,
                                       double& yOrigin,
                                       double& xResolution,
                                       double& yResolution) const;
    /// The rectangle decoded for about `pixelWidth` pixels across, at the
    /// coarsest level whose request fits the largest bitmap side. Null when
    /// not open, when the request is under 4 pixels either way, when the
    /// bitmap cannot be had or when the decoding fails.
    [[nodiscard]] plat::BitmapHandle DecodeToDIB(double minX,
                                                 double minY,
                                                 double maxX,
                                                 double maxY,
                                                 int pixelWidth,
                                                 int pixelHeight);

    /// The zoom level DecodeToDIB starts from for a request (before the
    /// largest side is applied).
    [[nodiscard]] int StartLevel(double minX, double maxX, int pixelWidth) const;
    /// The level of the last DecodeToDIB that reached the decoding.
    [[nodiscard]] int GetLastLevel() const { return m_lastLevel; }

private:
    std::unique_ptr<tSidBackend> m_backend;
    double m_bottom = 0.0;
    double m_left = 0.0;
    double m_top = 0.0;
    double m_right = 0.0;
    double m_resX = 0.0;
    double m_resY = 0.0;
    int m_maxSide = kDefaultMaxBitmapSide;
    int m_lastLevel = 0;
};
