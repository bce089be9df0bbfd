/*
 * Captures what a raster decoder delivers so that a test can check it after the read. The
 * constructor probes the source, makes the matching decoder and gives it the recorder itself as
 * receiver. A test then calls Open and ReadRegion, and the decoder calls back with a geometry
 * followed by the chunks it applies to. Those callbacks append to public lists, from which
 * Assemble() rebuilds one picture using the corner coordinates of the chunks.
 */
#pragma once

#include "readers/MapFile.h"
#include "readers/image/BMPDecoder.h"
#include "readers/image/ImageProbes.h"
#include "readers/image/ImageStatus.h"
#include "readers/image/JPEGDecoder.h"
#include "readers/image/RasterImageFile.h"
#include "readers/image/TIFFDecoder.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace velmor::test {

/// A raster image file that probes its file, makes the decoder and records
/// what the decoder hands over: chunk geometry, chunks (copied), references
/// and progress; Assemble() puts the chunks of a whole-image region together.
class ImageRecorder : public tRasterImageFile
{
public:
    struct Format
    {
        std::int64_t width = 0;
        std::int64_t rows = 0;
        std::int64_t bytes = 0;
    };
    // The corners are in world units, not pixels: first is the lower left and second the upper
    // right, which Assemble() relies on.
    struct Chunk
    {
        tImagePoint first;
        tImagePoint second;
        Format format;  // the geometry announced for it
        std::vector<unsigned char> rows;
        // Kept for its address, for instance to compare with MappedStart(); the bytes to inspect
        // are the copy in rows.
        const unsigned char* pointer = nullptr;  // as handed over
    };
    struct Reference
    {
        tImagePoint first;
        tImagePoint second;
        std::int64_t offset = 0;
        std::int64_t bytes = 0;
    };

    // The result of CreateDecoder is dropped, so a file that no probe accepts still constructs,
    // but without a decoder set here. The qualified name makes plain that this class's version
    // runs, as virtual dispatch in a constructor goes no further down.
    explicit ImageRecorder(const QString& path,
                           bool mapping = true,
                           std::uint64_t budget = 64 * 1024,
                           std::uint64_t limit = 256 * 1024 * 1024,
                           bool deliver = true)
        : tRasterImageFile(path, 4096, mapping)
    {
        (void)ImageRecorder::CreateDecoder(path, budget, limit, deliver, mapping);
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
        // The probes run in this order and the first match wins. Passing *this makes the recorder
        // the target of the OnChunk callbacks.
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

    void OnChunkFormat(std::int64_t width, std::int64_t rows, std::int64_t bytes) override
    {
        // Grows per announcement, not per chunk: 16-row bands with a shorter last one may give two
        // formats for many chunks.
        formats.push_back({width, rows, bytes});
    }
    void OnChunk(const tImagePoint& first,
                 const tImagePoint& second,
                 std::int64_t bytes,
                 const unsigned char* data,
                 std::int32_t& status) override
    {
        // A chunk belongs to the geometry announced last, hence formats.back(); without an
        // announcement it gets an all-zero Format, and Assemble() finds no rows in it.
        Chunk chunk{first, second, formats.empty() ? Format{} : formats.back(), {}, data};
        chunk.rows.assign(data, data + bytes);
        chunks.push_back(std::move(chunk));
        // The chunk is stored before the test, so cancelAfter = 1 records one chunk and then
        // cancels. Zero leaves the status as the decoder passed it.
        if (cancelAfter > 0 && static_cast<int>(chunks.size()) >= cancelAfter) {
            status = kImageStatusCancelled;
        }
        // Runs last, so the hook already sees the new chunk in the list.
        if (onChunk) {
            onChunk();
        }
    }
    void OnChunkReference(const tImagePoint& first,
                          const tImagePoint& second,
                          std::int64_t offset,
                          std::int64_t bytes,
                          std::int32_t& /*status*/) override
    {
        references.push_back({first, second, offset, bytes});
    }

    /// The chunks of a whole-image region as RGBA8, top row first; empty when
    /// they do not tile the image.
    [[nodiscard]] QByteArray Assemble() const
    {
        plat::BitmapInfoHeader header;
        // A height of zero or less also ends here, because the row arithmetic below needs a
        // positive count.
        if (GetImageInfo(&header) != kImageStatusOk || header.width <= 0 || header.height <= 0) {
            return {};
        }
        // Stays null if GetPalette sets nothing; Pixel() copes with that.
        const tRgbQuad* palette = nullptr;
        (void)GetPalette(palette);
        const std::int64_t width = header.width;
        const std::int64_t height = header.height;
        QByteArray out(static_cast<qsizetype>(width * height * 4), '\0');
        const tImagePoint first = GetFirstCorner();
        const tImagePoint second = GetSecondCorner();
        // World units per pixel. An image spanning x 0 to 157 with 157 columns gives px = 1.
        const double px = (second.x - first.x) / static_cast<double>(width);
        const double py = (second.y - first.y) / static_cast<double>(height);
        std::vector<bool> seen(static_cast<std::size_t>(width * height), false);
        for (const Chunk& chunk : chunks) {
            // Rounding, not truncating, absorbs floating-point error in the corners, which would
            // otherwise shift a chunk by a pixel.
            const auto left = std::llround((chunk.first.x - first.x) / px);
            const auto bottom = std::llround((chunk.first.y - first.y) / py);
            // Rows are padded, so the step comes from the chunk's own width and the bit count, not
            // from width times pixel size.
            const std::int64_t stride =
                tRasterImageFile::GetRowStride(chunk.format.width, header.bitCount);
            for (std::int64_t r = 0; r < chunk.format.rows; ++r) {
                // Chunk rows run bottom up. With height 151 and a band whose lower edge lies at y
                // = -80 over an image from -151, bottom is 71: r = 0 lands in row 79 and r = 15 in
                // row 64.
                const std::int64_t imageRow = height - 1 - (bottom + r);  // from the top
                const unsigned char* row = chunk.rows.data() + r * stride;
                for (std::int64_t c = 0; c < chunk.format.width; ++c) {
                    const std::int64_t x = left + c;
                    // Must precede the writes to seen and out, which are indexed without a check
                    // of their own.
                    if (imageRow < 0 || imageRow >= height || x < 0 || x >= width) {
                        return {};
                    }
                    seen[static_cast<std::size_t>(imageRow * width + x)] = true;
                    auto* pixel =
                        reinterpret_cast<unsigned char*>(out.data()) + (imageRow * width + x) * 4;
                    Pixel(row, c, header.bitCount, palette, pixel);
                }
            }
        }
        // One uncovered pixel voids the result. Overlaps are not detected: the later chunk
        // overwrites the earlier.
        for (const bool s : seen) {
            if (!s) {
                return {};
            }
        }
        return out;
    }

    /// The start of the mapped view, or null when the file is read through a
    /// buffer.
    [[nodiscard]] const unsigned char* MappedStart() const
    {
        // Seeking to the start moves the map file's position, so call this between reads and not
        // from a callback.
        CMapFile* mapped = GetSource().GetMapFile();
        std::size_t available = 0;
        if (mapped == nullptr || !mapped->Seek(0, plat::SeekFrom::Begin)) {
            return nullptr;
        }
        return mapped->GetBufferPointer(1, available);
    }

    [[nodiscard]] static QString Md5(const QByteArray& bytes)
    {
        // toHex() gives lower-case digits, so expected values must be written in lower case.
        return QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    }

    // Nothing here clears the lists: a second ReadRegion appends to them, and both cancelAfter and
    // Assemble() count the older chunks too. Clear them or use a new recorder for another region.
    std::vector<Format> formats;
    std::vector<Chunk> chunks;
    std::vector<Reference> references;
    int cancelAfter = 0;
    std::function<void()> onChunk;

private:
    // Converts pixel c of one row to RGBA, always opaque.
    static void Pixel(const unsigned char* row,
                      std::int64_t c,
                      int bits,
                      const tRgbQuad* palette,
                      unsigned char* out)
    {
        out[3] = 255;
        if (bits <= 8) {
            const int perByte = 8 / bits;
            // The leftmost pixel sits in the highest bits. With 4 bits and c = 3, perByte is 2 and
            // the shift is 8 - 4 - 4 = 0, which picks the low half of row[1].
            const int shift = 8 - bits - static_cast<int>(c % perByte) * bits;
            const int index = (row[c / perByte] >> shift) & ((1 << bits) - 1);
            const tRgbQuad q = palette != nullptr ? palette[index] : tRgbQuad{};
            out[0] = q.red;
            out[1] = q.green;
            out[2] = q.blue;
            return;
        }
        if (bits == 16) {
            // Little-endian 5-5-5 with red highest; the top bit is ignored.
            const int v = row[2 * c] | (row[2 * c + 1] << 8);
            const auto five = [](int x) {
                // Repeating the high bits at the bottom stretches 0..31 over 0..255: 31 becomes
                // 255 and 16 becomes 132, where a plain shift would stop at 248.
                return static_cast<unsigned char>((x << 3) | (x >> 2));
            };
            out[0] = five((v >> 10) & 31);
            out[1] = five((v >> 5) & 31);
            out[2] = five(v & 31);
            return;
        }
        // 24 and 32 bits store blue, green, red; a fourth byte is skipped.
        const int step = bits / 8;
        out[0] = row[c * step + 2];
        out[1] = row[c * step + 1];
        out[2] = row[c * step];
    }
};

}  // namespace velmor::test
