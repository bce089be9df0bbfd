#pragma once

#include "platform/gdi/Dib.h"
#include "readers/image/ImageDecoder.h"
#include "readers/image/ImageSource.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class CFileCE;
class CMapFile;

/// The base of every raster background: opens the image file read-only,
/// owns the decoder a subclass makes for it, reads the world file that
/// places the image, reports progress and receives the decoded chunks (the
/// chunk operations do nothing here).
class tRasterImageFile
{
public:
    /// Formats of the decoder made for the file.
    static constexpr int kFormatBMP = 0;
    static constexpr int kFormatJPEG = 1;
    static constexpr int kFormatTIFF = 2;
    static constexpr int kFormatNone = 3;

    /// Georeference states.
    static constexpr int kGeoRadians = 0;
    static constexpr int kGeoDegrees = 1;
    static constexpr int kGeoOther = 2;
    static constexpr int kGeoUnclassified = 3;
    static constexpr int kGeoNoWorldFile = 4;

    /// What is wrong with a world file that was refused.
    enum class WorldFileFault
    {
        None,
        Missing,    ///< the file ends before the line
        NotNumber,  ///< the line holds no finite number
        Rotated,    ///< a rotation term (line 2 or 3) is not zero
        ZeroPixel,  ///< the pixel size (line 1 or 4) is zero: read, but places nothing
        TinyPixel,  ///< the pixel size (line 1 or 4) is below the smallest normal double
    };

    /// Progress callback: (user value, percentage); non-zero cancels.
    using tProgress = int (*)(void* user, std::int32_t percentage);

    /// Opens `path` (when not empty) for reading with deny-write sharing:
    /// mapped with `memoryMapping`, else through a buffer of `bufferSize`
    /// bytes. A failed open leaves no open file; the decoder's Open says so.
    tRasterImageFile(const QString& path, std::size_t bufferSize, bool memoryMapping);
    virtual ~tRasterImageFile();

    tRasterImageFile(const tRasterImageFile&) = delete;
    tRasterImageFile& operator=(const tRasterImageFile&) = delete;

    /// The decoder's Open; kImageStatusNoDecoder without one.
    [[nodiscard]] virtual std::int32_t Open();
    [[nodiscard]] virtual std::int32_t ReadRegion(double minX,
                                                  double minY,
                                                  double maxX,
                                                  double maxY);
    /// The decoder's corners; (0, 0, 0) without a decoder.
    [[nodiscard]] virtual tImagePoint GetFirstCorner() const;
    [[nodiscard]] virtual tImagePoint GetSecondCorner() const;
    /// Radians, degrees or other units from the world-file values and the
    /// corners; kGeoNoWorldFile stays.
    virtual int ClassifyGeoreference();

    /// One chunk of bottom-up rows; the block lives only for the call.
    virtual void OnChunk(const tImagePoint& first,
                         const tImagePoint& second,
                         std::int64_t bytes,
                         const unsigned char* rows,
                         std::int32_t& status);
    /// Asked before a chunk of the announced geometry between `first` and
    /// `second` is decoded: a sink that keeps the chunk's pixels one for one
    /// may give the memory its rows belong in, and then hears of the chunk
    /// through OnChunkInPlace instead of OnChunk. Only whole rows of the
    /// chunk's width are written there. None here.
    [[nodiscard]] virtual tChunkTarget GetChunkTarget(const tImagePoint& first,
                                                      const tImagePoint& second);
    /// A chunk decoded into the place GetChunkTarget gave for it.
    virtual void OnChunkInPlace(const tImagePoint& first,
                                const tImagePoint& second,
                                std::int32_t& status);
    /// One chunk given as its place in the file.
    virtual void OnChunkReference(const tImagePoint& first,
                                  const tImagePoint& second,
                                  std::int64_t offset,
                                  std::int64_t bytes,
                                  std::int32_t& status);
    virtual void OnReset();
    virtual void OnCancel();
    /// Asked while a decoder reads without delivering chunks (the scans of a
    /// progressive image): true stops that decoding as cancelled. Never here.
    [[nodiscard]] virtual bool PollCancel() { return false; }
    /// The geometry of the chunks that follow.
    virtual void OnChunkFormat(std::int64_t width, std::int64_t rows, std::int64_t bytes);
    [[nodiscard]] virtual tImagePoint TransformPoint(const tImagePoint& point) const;
    [[nodiscard]] virtual int GetFormat() const { return m_format; }
    /// Makes the decoder for the open file.
    virtual bool CreateDecoder(const QString& path,
                               std::uint64_t chunkBudget,
                               std::uint64_t memoryLimit,
                               bool deliverData,
                               bool memoryMapping) = 0;

    void SetProgressCallback(tProgress progress, void* user, std::int32_t step);
    /// Copies the decoder's bitmap header.
    [[nodiscard]] std::int32_t GetImageInfo(plat::BitmapInfoHeader* header) const;
    /// The decoder's colour table (null for images without one).
    [[nodiscard]] std::int32_t GetPalette(const tRgbQuad*& palette) const;
    [[nodiscard]] static std::int64_t GetRowStride(std::int64_t width, int bitsPerPixel)
    {
        return tImageDecoder::GetRowStride(width, bitsPerPixel);
    }
    [[nodiscard]] int GetSamplesPerPixel() const;
    [[nodiscard]] std::uint64_t GetMemoryLimit() const;
    [[nodiscard]] int GetGeoreferenceState() const { return m_state; }
    /// Why the last world file read was refused or places the image
    /// nowhere, and the line (1 to 6) at fault; None and 0 after a good one.
    [[nodiscard]] WorldFileFault GetWorldFileFault() const { return m_worldFault; }
    [[nodiscard]] int GetWorldFileFaultLine() const { return m_worldFaultLine; }
    [[nodiscard]] std::int64_t GetFileLength() const { return m_fileLength; }
    [[nodiscard]] tImageDecoder* GetDecoder() const { return m_decoder.get(); }
    /// A region read so far found the file ending before its image did (a
    /// JPEG cut short): only the rows the file holds were delivered, the
    /// rest of the image stays empty. Stays set once set; any thread may ask
    /// while another reads.
    [[nodiscard]] bool IsCutShort() const { return m_cutShort.load(); }

    /// The world file that exists beside `imagePath`, or empty. Candidates,
    /// first found wins: ".sid" images only base.sdw; else for a
    /// three-letter extension base + first + third letter + "w"; base +
    /// extension + "w"; base.wld; base.tfw; without an extension path + "w".
    /// Each is looked up case-insensitively in its folder, its exact name
    /// first.
    [[nodiscard]] static QString MakeWorldFileName(const QString& imagePath);
    /// Reads the world file of an image of `width` × `height` pixels and
    /// sets the outer corners: `first` the lower left, `second` the upper
    /// right of a north-up image. kImageStatusNoWorldFile without a file,
    /// kImageStatusBadWorldFile for fewer than six numbers, a value that is
    /// not a finite number, or rotation terms; the fault and its line are
    /// kept (GetWorldFileFault), as is a pixel size of zero, which is read.
    [[nodiscard]] std::int32_t ReadWorldFile(const QString& imagePath,
                                             tImagePoint& first,
                                             tImagePoint& second,
                                             double width,
                                             double height);

    /// For the decoders: percentage of current between first and last to
    /// the callback; a cancel becomes kImageStatusCancelled in `status`.
    void ReportProgress(std::int64_t first,
                        std::int64_t last,
                        std::int64_t current,
                        std::int32_t& status);

protected:
    /// The open file, for probing and for the decoder.
    [[nodiscard]] tImageSource GetSource() const;
    void SetDecoder(std::unique_ptr<tImageDecoder> decoder, int format);

private:
    std::unique_ptr<CMapFile> m_mapFile;
    std::unique_ptr<CFileCE> m_bufferedFile;
    std::unique_ptr<tImageDecoder> m_decoder;
    std::atomic<bool> m_cutShort{false};
    int m_format = kFormatNone;
    double m_pixelX = 0.0;   // A: world units per pixel across
    double m_pixelY = 0.0;   // E: negative for rows that run north to south
    double m_centreX = 0.0;  // C: centre of the upper-left pixel
    double m_centreY = 0.0;  // F
    int m_state = kGeoNoWorldFile;
    WorldFileFault m_worldFault = WorldFileFault::None;
    int m_worldFaultLine = 0;
    std::int64_t m_fileLength = 0;
    std::int32_t m_lastPercent = 0;
    tProgress m_progress = nullptr;
    void* m_progressUser = nullptr;
    std::int32_t m_progressStep = 0;
};
