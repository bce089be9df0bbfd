#include "readers/image/TIFFDecoder.h"

#include "readers/MapFile.h"
#include "readers/image/ImageStatus.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define VELMOR_SHUFFLE_BYTES 1
#endif

namespace {

tImageSource& Source(thandle_t handle)
{
    return *static_cast<tImageSource*>(handle);
}

tmsize_t ReadProc(thandle_t handle, void* data, tmsize_t size)
{
    if (size <= 0) {
        return 0;
    }
    return static_cast<tmsize_t>(Source(handle).Read(data, static_cast<std::size_t>(size)));
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t)
{
    return -1;  // only ever read
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    tImageSource& file = Source(handle);
    std::int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = file.GetPosition();
    } else if (whence == SEEK_END) {
        base = file.GetLength();
    }
    // libtiff passes negative offsets as their two's complement.
    const auto delta = static_cast<std::int64_t>(offset);
    const std::int64_t target = base + delta;
    if (target < 0 || !file.Seek(target)) {
        return static_cast<toff_t>(-1);
    }
    return static_cast<toff_t>(target);
}

int CloseProc(thandle_t)
{
    return 0;  // the raster image file owns the file
}

toff_t SizeProc(thandle_t handle)
{
    return static_cast<toff_t>(std::max<std::int64_t>(Source(handle).GetLength(), 0));
}

// The guarded view of the mapped file: a file cut short reads as zeros
// there, and the decoder looks for the cut after every chunk.
int MapProc(thandle_t handle, void** base, toff_t* size)
{
    CMapFile* mapped = Source(handle).GetMapFile();
    if (mapped == nullptr) {
        return 0;
    }
    const std::int64_t position = mapped->GetPosition();
    if (!mapped->Seek(0, plat::SeekFrom::Begin)) {
        return 0;
    }
    std::size_t available = 0;
    const unsigned char* data =
        mapped->GetBufferPointer(std::numeric_limits<std::size_t>::max(), available);
    (void)mapped->Seek(position, plat::SeekFrom::Begin);
    if (data == nullptr || available == 0) {
        return 0;
    }
    *base = const_cast<unsigned char*>(data);  // libtiff only reads a read-only open
    *size = static_cast<toff_t>(available);
    return 1;
}

void UnmapProc(thandle_t, void*, toff_t) {}

bool IsAcceptedCompression(std::uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE:
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_NEXT:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_THUNDERSCAN:
        return true;
    default:
        return false;
    }
}

// Red and blue exchanged, one pixel at a time.
void SwapRedBluePlain(const unsigned char* in, unsigned char* out, std::int64_t pixels)
{
    for (std::int64_t i = 0; i < pixels * 3; i += 3) {
        out[i] = in[i + 2];
        out[i + 1] = in[i + 1];
        out[i + 2] = in[i];
    }
}

#ifdef VELMOR_SHUFFLE_BYTES
// Five pixels a step by one byte shuffle: each 16-byte load holds five whole
// pixels and the first byte of the sixth, which the next step writes again.
__attribute__((target("ssse3"))) void SwapRedBlueShuffled(const unsigned char* in,
                                                          unsigned char* out,
                                                          std::int64_t pixels)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    std::int64_t i = 0;
    // Six pixels left at least: the load's sixteenth byte is inside the row.
    for (; i + 6 <= pixels; i += 5) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 3), _mm_shuffle_epi8(v, order));
    }
    SwapRedBluePlain(in + i * 3, out + i * 3, pixels - i);
}
#endif

// Red and blue of 3-byte pixels exchanged from `in` into `out`, which do not
// overlap: the bitmap's blue-green-red order from the file's red-green-blue.
void SwapRedBlue(const unsigned char* in, unsigned char* out, std::int64_t pixels)
{
#ifdef VELMOR_SHUFFLE_BYTES
    static const bool shuffle = __builtin_cpu_supports("ssse3") != 0;
    if (shuffle) {
        SwapRedBlueShuffled(in, out, pixels);
        return;
    }
#endif
    SwapRedBluePlain(in, out, pixels);
}

}  // namespace

// Where one chunk lies: its index in the file and its pixel rectangle.
struct tTIFFDecoder::tChunk
{
    std::uint32_t index = 0;
    std::int64_t firstColumn = 0;
    std::int64_t firstRow = 0;
    std::int64_t columns = 0;
    std::int64_t rows = 0;
    bool tiled = false;
};

// How the image is cut into strips or tiles.
struct tTIFFDecoder::tLayout
{
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool tiled = false;
    std::uint32_t chunkWidth = 0;
    std::uint32_t chunkRows = 0;
    std::uint64_t* byteCounts = nullptr;  // libtiff's, per chunk; may be missing
    std::uint32_t chunkCount = 0;
    std::int64_t across = 0;  // chunks per chunk row
    std::int64_t down = 0;    // chunk rows
};

// The chunks a requested region touches, and where the image lies.
struct tTIFFDecoder::tSpan
{
    double minY = 0.0;  // the request's bottom and right edges
    double maxX = 0.0;
    double left = 0.0;  // the image's top-left corner
    double top = 0.0;
    double px = 0.0;  // pixel size
    double py = 0.0;
    std::int64_t firstColumn = 0;
    std::int64_t firstChunkRow = 0;
    std::int64_t lastColumn = 0;
    std::int64_t lastChunkRow = 0;
};

tTIFFDecoder::tTIFFDecoder(QString path,
                           tImageSource file,
                           tRasterImageFile& sink,
                           std::uint64_t chunkBudget,
                           std::uint64_t memoryLimit,
                           bool deliverData,
                           bool memoryMapping)
    : tImageDecoder(std::move(path),
                    file,
                    sink,
                    chunkBudget,
                    memoryLimit,
                    deliverData,
                    memoryMapping)
{
    m_fileLength = m_file.GetLength();
    if (!m_file.IsOpen()) {
        return;
    }
    const bool map = memoryMapping && m_file.GetMapFile() != nullptr
                     && static_cast<std::uint64_t>(m_fileLength) <= memoryLimit;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) {
        return;
    }
    // libtiff's own blocks stay inside the memory limit too.
    const std::uint64_t maxAlloc =
        std::min<std::uint64_t>(memoryLimit, std::numeric_limits<tmsize_t>::max());
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(maxAlloc));
    (void)m_file.Seek(0);
    m_tiff =
        TIFFClientOpenExt(m_path.toLocal8Bit().constData(), map ? "r" : "rm", &m_file, ReadProc,
                          WriteProc, SeekProc, CloseProc, SizeProc, MapProc, UnmapProc, options);
    TIFFOpenOptionsFree(options);
}

tTIFFDecoder::~tTIFFDecoder()
{
    if (m_tiff != nullptr) {
        TIFFClose(m_tiff);
    }
}

std::int32_t tTIFFDecoder::Open()
{
    if (m_tiff == nullptr) {
        return kImageStatusReadFailed;
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t bits = 0;
    std::uint16_t samples = 0;
    if (TIFFGetField(m_tiff, TIFFTAG_IMAGEWIDTH, &width) != 1
        || TIFFGetField(m_tiff, TIFFTAG_IMAGELENGTH, &height) != 1
        || TIFFGetFieldDefaulted(m_tiff, TIFFTAG_BITSPERSAMPLE, &bits) != 1
        || TIFFGetFieldDefaulted(m_tiff, TIFFTAG_SAMPLESPERPIXEL, &samples) != 1) {
        return kImageStatusReadFailed;
    }
    // The bitmap header holds 32-bit signed sizes.
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) {
        return kImageStatusReadFailed;
    }
    const std::int32_t status = ReadPlace(width, height);
    m_fileSamples = samples;
    m_samples = std::min<int>(samples, 3);
    m_bitsPerSample = bits;

    std::uint16_t compression = 0;
    if (TIFFGetField(m_tiff, TIFFTAG_COMPRESSION, &compression) != 1
        || !IsAcceptedCompression(compression)) {
        return kImageStatusCompression;
    }

    std::uint16_t* maps[3] = {nullptr, nullptr, nullptr};
    const bool hasMap = TIFFGetField(m_tiff, TIFFTAG_COLORMAP, &maps[0], &maps[1], &maps[2]) == 1;
    std::uint16_t photometric = 0;
    if (TIFFGetField(m_tiff, TIFFTAG_PHOTOMETRIC, &photometric) != 1) {
        // RGB for several samples, min-is-black for 1 bit, palette with a
        // colour map, else min-is-black.
        if (samples > 1) {
            photometric = PHOTOMETRIC_RGB;
        } else if (bits != 1 && hasMap) {
            photometric = PHOTOMETRIC_PALETTE;
        } else {
            photometric = PHOTOMETRIC_MINISBLACK;
        }
    }
    // What a bitmap can show: one sample of 1, 4 or 8 bits through a colour
    // table, or 8-bit RGB with any extra samples dropped.
    const bool indexed =
        (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK
         || (photometric == PHOTOMETRIC_PALETTE && hasMap))
        && samples == 1 && GetPaletteSize(bits) > 0;
    m_rgb = photometric == PHOTOMETRIC_RGB && samples >= 3 && bits == 8;
    if (!indexed && !m_rgb) {
        return kImageStatusLayout;
    }

    m_header = {};
    m_header.width = static_cast<std::int32_t>(width);
    m_header.height = static_cast<std::int32_t>(height);
    m_header.bitCount = static_cast<std::uint16_t>(bits * m_samples);
    m_rowStride = GetRowStride(width, m_header.bitCount);
    // Both below 2^34: the product fits.
    const std::int64_t imageBytes = m_rowStride * std::int64_t{height};
    m_header.sizeImage = imageBytes <= UINT32_MAX ? static_cast<std::uint32_t>(imageBytes) : 0;

    const int entries = GetPaletteSize(bits);
    if (indexed) {
        std::vector<std::uint16_t> ramp;
        if (photometric == PHOTOMETRIC_PALETTE) {
            bool wide = false;
            for (const std::uint16_t* map : maps) {
                wide = wide
                       || std::any_of(map, map + entries, [](std::uint16_t v) { return v > 255; });
            }
            const int shift = wide ? 8 : 0;
            for (int i = 0; i < entries; ++i) {
                m_colours[static_cast<std::size_t>(i)] = {
                    static_cast<std::uint8_t>(maps[2][i] >> shift),
                    static_cast<std::uint8_t>(maps[1][i] >> shift),
                    static_cast<std::uint8_t>(maps[0][i] >> shift), 0};
            }
        } else {
            for (int i = 0; i < entries; ++i) {
                const int grey = photometric == PHOTOMETRIC_MINISWHITE
                                     ? (255 * (entries - 1) - 255 * i) / (entries - 1)
                                     : 255 * i / (entries - 1);
                const auto value = static_cast<std::uint8_t>(grey);
                m_colours[static_cast<std::size_t>(i)] = {value, value, value, 0};
            }
        }
        m_palette = m_colours.data();
    }
    m_bytesDone = photometric == PHOTOMETRIC_PALETTE || m_rgb ? 2200 : 700;
    return status;
}

void tTIFFDecoder::PrepareChunk(bool /*band*/)
{
    m_chunkBytes = m_chunkRows * GetRowStride(m_chunkWidth, m_header.bitCount);
    AnnounceChunk(m_chunkWidth, m_chunkRows, m_chunkBytes);
}

// One stored row or tile row as bitmap pixels: extra samples dropped, red
// and blue exchanged for RGB.
void tTIFFDecoder::ConvertRow(const unsigned char* in,
                              unsigned char* out,
                              std::int64_t pixels) const
{
    if (!m_rgb) {
        // Unpadded: a tile row holds no more.
        std::memcpy(out, in, static_cast<std::size_t>((pixels * m_bitsPerSample + 7) / 8));
        return;
    }
    const auto step = static_cast<std::size_t>(m_fileSamples);
    if (step == 3) {
        SwapRedBlue(in, out, pixels);
        return;
    }
    for (std::int64_t i = 0; i < pixels; ++i) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out += 3;
        in += step;
    }
}

std::int32_t tTIFFDecoder::ReadChunk(const tChunk& chunk,
                                     const tChunkTarget& rows,
                                     unsigned char* scratch,
                                     std::int64_t scratchBytes)
{
    // The place of the file's row r of the chunk: the chunk's rows run up.
    const auto slotOf = [&](std::int64_t r) {
        return rows.lowestRow + (chunk.rows - 1 - r) * rows.rowStep;
    };
    if (chunk.tiled) {
        if (TIFFReadEncodedTile(m_tiff, chunk.index, scratch, scratchBytes) < 0) {
            return kImageStatusReadFailed;
        }
        const auto tileRow = static_cast<std::int64_t>(TIFFTileRowSize64(m_tiff));
        for (std::int64_t r = 0; r < chunk.rows; ++r) {
            ConvertRow(scratch + r * tileRow, slotOf(r), chunk.columns);
        }
        return kImageStatusOk;
    }
    // Rows of one sample are read straight into their slots; RGB rows are
    // read aside and their red and blue exchanged on the way into the slot,
    // which is faster than exchanging them in place.
    const bool direct = !m_rgb && scratchBytes <= GetRowStride(chunk.columns, m_header.bitCount);
    for (std::int64_t r = 0; r < chunk.rows; ++r) {
        const auto row = static_cast<std::uint32_t>(chunk.firstRow + r);
        unsigned char* slot = slotOf(r);
        if (TIFFReadScanline(m_tiff, direct ? slot : scratch, row, 0) < 0) {
            return kImageStatusReadFailed;
        }
        if (!direct) {
            ConvertRow(scratch, slot, chunk.columns);
        }
    }
    return kImageStatusOk;
}

std::int32_t tTIFFDecoder::ReadRegion(double minX, double minY, double maxX, double maxY)
{
    if (m_tiff == nullptr || m_header.width <= 0) {
        return kImageStatusReadFailed;
    }
    tLayout layout;
    std::int32_t status = ReadLayout(layout);
    if (status != kImageStatusOk) {
        return status;
    }
    tSpan span;
    status = FindSpan(layout, minX, minY, maxX, maxY, span);
    if (status != kImageStatusOk) {
        return status;
    }
    const std::int64_t progressTotal = GetProgressTotal(layout, span);

    // One chunk block and one block of stored bytes (a tile or a row) for
    // the whole region, both inside the memory limit.
    std::unique_ptr<unsigned char[]> chunkBlock;
    std::unique_ptr<unsigned char[]> scratch;
    const auto scratchBytes = static_cast<std::int64_t>(layout.tiled ? TIFFTileSize64(m_tiff)
                                                                     : TIFFScanlineSize64(m_tiff));
    if (m_deliverData) {
        chunkBlock = AllocateBlock(m_chunkBytes);
        scratch = AllocateBlock(scratchBytes);
        if (!chunkBlock || !scratch) {
            return kImageStatusNoMemory;
        }
    }

    m_bytesDone = 0;
    status = kImageStatusReadFailed;
    for (std::int64_t chunkRow = span.firstChunkRow; chunkRow <= span.lastChunkRow; ++chunkRow) {
        for (std::int64_t column = span.firstColumn; column <= span.lastColumn; ++column) {
            status = ReadSpanChunk(layout, span, chunkRow, column, progressTotal, chunkBlock.get(),
                                   scratch.get(), scratchBytes);
            if (status != kImageStatusOk) {
                return status;
            }
        }
    }
    return status;
}

// The chunk sizes and count from the file; announces the first chunk size.
std::int32_t tTIFFDecoder::ReadLayout(tLayout& layout)
{
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    (void)TIFFGetFieldDefaulted(m_tiff, TIFFTAG_PLANARCONFIG, &planar);
    if (planar != PLANARCONFIG_CONTIG) {
        return kImageStatusLayout;
    }
    layout.width = m_header.width;
    layout.height = m_header.height;
    layout.tiled = TIFFIsTiled(m_tiff) != 0;
    if (layout.tiled) {
        (void)TIFFGetFieldDefaulted(m_tiff, TIFFTAG_TILEWIDTH, &layout.chunkWidth);
        (void)TIFFGetFieldDefaulted(m_tiff, TIFFTAG_TILELENGTH, &layout.chunkRows);
        (void)TIFFGetField(m_tiff, TIFFTAG_TILEBYTECOUNTS, &layout.byteCounts);
        layout.chunkCount = TIFFNumberOfTiles(m_tiff);
    } else {
        layout.chunkWidth = static_cast<std::uint32_t>(layout.width);
        (void)TIFFGetFieldDefaulted(m_tiff, TIFFTAG_ROWSPERSTRIP, &layout.chunkRows);
        if (layout.chunkRows == 0 || layout.chunkRows > layout.height) {
            layout.chunkRows = static_cast<std::uint32_t>(layout.height);  // 0xFFFFFFFF: one strip
        }
        (void)TIFFGetField(m_tiff, TIFFTAG_STRIPBYTECOUNTS, &layout.byteCounts);
        layout.chunkCount = TIFFNumberOfStrips(m_tiff);
    }
    if (layout.chunkWidth == 0 || layout.chunkRows == 0) {
        return kImageStatusReadFailed;
    }
    layout.across = (layout.width + layout.chunkWidth - 1) / layout.chunkWidth;
    layout.down = (layout.height + layout.chunkRows - 1) / layout.chunkRows;
    m_chunkWidth = std::min<std::int64_t>(layout.chunkWidth, layout.width);
    m_chunkRows = std::min<std::int64_t>(layout.chunkRows, layout.height);
    PrepareChunk(false);
    return kImageStatusOk;
}

// The chunk columns and chunk rows the region touches, clamped to the image.
std::int32_t tTIFFDecoder::FindSpan(const tLayout& layout,
                                    double minX,
                                    double minY,
                                    double maxX,
                                    double maxY,
                                    tSpan& span) const
{
    if (!GetPixelSize(span.px, span.py)) {
        return kImageStatusOutside;
    }
    const double px = span.px;
    const double py = span.py;
    span.minY = minY;
    span.maxX = maxX;
    span.left = GetFirstCorner().x;
    span.top = GetSecondCorner().y;
    const double left = span.left;
    const double top = span.top;
    const double chunkX = static_cast<double>(layout.chunkWidth) * px;
    const double chunkY = static_cast<double>(layout.chunkRows) * py;
    if (!TruncateToIndex((minX - left) / chunkX, span.firstColumn)
        || !TruncateToIndex((top - maxY) / chunkY, span.firstChunkRow)
        || !TruncateToIndex(std::ceil((maxX - left) / chunkX) - 1.0, span.lastColumn)
        || !TruncateToIndex(std::ceil((top - minY) / chunkY) - 1.0, span.lastChunkRow)) {
        return kImageStatusOutside;
    }
    // A request that lies wholly beside the image touches no chunk, even
    // where it lies inside the last chunk's rounded-up span.
    if ((minX - left) / px >= static_cast<double>(layout.width) || (maxX - left) / px <= 0.0
        || (top - maxY) / py >= static_cast<double>(layout.height) || (top - minY) / py <= 0.0) {
        return kImageStatusReadFailed;
    }
    span.firstColumn = std::max<std::int64_t>(span.firstColumn, 0);
    span.firstChunkRow = std::max<std::int64_t>(span.firstChunkRow, 0);
    span.lastColumn = std::min(span.lastColumn, layout.across - 1);
    span.lastChunkRow = std::min(span.lastChunkRow, layout.down - 1);
    if (span.firstColumn > span.lastColumn || span.firstChunkRow > span.lastChunkRow) {
        return kImageStatusReadFailed;  // the region covers no chunk
    }
    return kImageStatusOk;
}

// The bytes of bitmap rows the span delivers, for the progress reports.
std::int64_t tTIFFDecoder::GetProgressTotal(const tLayout& layout, const tSpan& span) const
{
    const double total = static_cast<double>(GetRowStride(layout.chunkWidth, m_header.bitCount))
                         * static_cast<double>(span.lastColumn - span.firstColumn + 1)
                         * static_cast<double>(span.lastChunkRow - span.firstChunkRow + 1)
                         * static_cast<double>(layout.chunkRows);
    std::int64_t progressTotal = 0;
    if (!TruncateToIndex(total, progressTotal)) {
        progressTotal = INT64_MAX;
    }
    return progressTotal;
}

// Reads, delivers and reports one chunk of the span.
std::int32_t tTIFFDecoder::ReadSpanChunk(const tLayout& layout,
                                         const tSpan& span,
                                         std::int64_t chunkRow,
                                         std::int64_t column,
                                         std::int64_t progressTotal,
                                         unsigned char* chunkBlock,
                                         unsigned char* scratch,
                                         std::int64_t scratchBytes)
{
    tChunk chunk;
    chunk.tiled = layout.tiled;
    chunk.firstColumn = column * layout.chunkWidth;
    chunk.firstRow = chunkRow * layout.chunkRows;
    chunk.columns = std::min<std::int64_t>(layout.chunkWidth, layout.width - chunk.firstColumn);
    chunk.rows = std::min<std::int64_t>(layout.chunkRows, layout.height - chunk.firstRow);
    const std::int64_t index = chunkRow * layout.across + column;
    if (index >= layout.chunkCount) {
        return kImageStatusReadFailed;
    }
    chunk.index = static_cast<std::uint32_t>(index);
    if (chunk.columns != m_chunkWidth || chunk.rows != m_chunkRows) {
        m_chunkWidth = chunk.columns;
        m_chunkRows = chunk.rows;
        PrepareChunk(false);
    }
    const double chunkLeft = span.left + static_cast<double>(chunk.firstColumn) * span.px;
    const double chunkTop = span.top - static_cast<double>(chunk.firstRow) * span.py;
    const double chunkRight =
        SnapEdge(chunkLeft + static_cast<double>(chunk.columns) * span.px, span.maxX, span.px);
    const double chunkBottom =
        SnapEdge(chunkTop - static_cast<double>(chunk.rows) * span.py, span.minY, -span.py);
    m_currentRow = chunk.firstRow;
    std::int32_t status = kImageStatusOk;
    if (m_deliverData) {
        const tImagePoint first{chunkLeft, chunkBottom, 0.0};
        const tImagePoint second{chunkRight, chunkTop, 0.0};
        // Straight into the sink's memory where it keeps the pixels as they
        // are, else through the chunk block.
        const tChunkTarget target = GetChunkTarget(first, second);
        const bool inPlace = target.lowestRow != nullptr;
        const tChunkTarget rows =
            inPlace ? target
                    : tChunkTarget{chunkBlock, GetRowStride(chunk.columns, m_header.bitCount)};
        status = ReadChunk(chunk, rows, scratch, scratchBytes);
        if (status == kImageStatusOk && m_file.IsTruncated()) {
            status = kImageStatusReadFailed;  // read zeros past a cut
        }
        if (status == kImageStatusOk && inPlace) {
            DeliverChunkInPlace(first, second, status);
        } else if (status == kImageStatusOk) {
            DeliverChunk(first, second, m_chunkBytes, chunkBlock, status);
        }
    }
    if (layout.byteCounts != nullptr) {
        m_bytesDone +=
            static_cast<std::int64_t>(std::min<std::uint64_t>(layout.byteCounts[index], INT32_MAX));
    }
    if (status == kImageStatusOk) {
        ReportProgress(0, progressTotal, m_bytesDone, status);
    }
    return status;
}
