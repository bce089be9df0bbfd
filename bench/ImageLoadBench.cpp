// An image background's load against plain decoding, side by side in one
// run: 10000 × 10000 TIFFs in the layouts a user meets (RGB in strips of 8
// rows, uncompressed and PackBits; RGB in 256 × 256 tiles; 8-bit grey and
// 8-bit palette strips; RGB with an alpha sample in strips) and a
// 10000 × 10000 JPEG (quality 90), each decoded whole into the display image
// as a background's load does (the file's Open and RenderRegion over its
// whole world region), and by libtiff or libjpeg alone into one block of the
// decoded size: TIFFReadEncodedStrip for strips, TIFFReadEncodedTile and a
// copy of each tile's rows into place for tiles, jpeg_read_scanlines for the
// JPEG. The load and the plain decoding take turns, so that a change of the
// machine's load weighs on both alike; each figure is the median of the
// runs, with the largest growth of the anonymous resident size during a run
// (a mapped file's pages are the kernel's cache, not the decoding's memory).
// Goals: the load within 1.5× of the plain decoding, and its peak at most
// 1.3× the decoded image. Pass a side in pixels as the first argument for
// smaller pictures, a run count as the second, and names of rows (tiff,
// packbits, tiled, grey, palette, rgba, jpeg) after them for those rows
// alone.

#include "backgrounds/images/BackgroundRasterFile.h"
#include "readers/image/TiffMessageHandlers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// clang-format off
#include <cstdio>  // before jpeglib.h, which uses FILE without including it
#include <jpeglib.h>
// clang-format on
#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

/// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
std::int64_t StatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ':';
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::atoll(line.c_str() + prefix.size()) * 1024;
        }
    }
    return 0;
}

/// The largest anonymous resident size while it lives, sampled every
/// millisecond: the memory a decoding takes, without the pages of a mapped
/// file (which the kernel keeps in its cache and may drop at will).
class tPeakSampler
{
public:
    tPeakSampler()
        : m_thread([this] {
            while (!m_stop.load()) {
                const std::int64_t now = StatusBytes("RssAnon");
                std::int64_t seen = m_peak.load();
                while (now > seen && !m_peak.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        })
    {}
    ~tPeakSampler()
    {
        m_stop.store(true);
        m_thread.join();
    }
    tPeakSampler(const tPeakSampler&) = delete;
    tPeakSampler& operator=(const tPeakSampler&) = delete;
    [[nodiscard]] std::int64_t Peak() const { return m_peak.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<std::int64_t> m_peak{0};
    std::thread m_thread;
};

struct tFigure
{
    double milliseconds = 0.0;
    std::int64_t peakGrowth = 0;
};

/// Times and peak growths of runs of one piece of work.
class tRuns
{
public:
    /// One run of `work`; false when it failed.
    bool Run(const std::function<bool()>& work)
    {
        const std::int64_t before = StatusBytes("RssAnon");
        bool ok = false;
        double took = 0.0;
        std::int64_t top = 0;
        {
            const tPeakSampler sampler;
            QElapsedTimer timer;
            timer.start();
            ok = work();
            took = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            top = sampler.Peak();
        }
        m_times.push_back(took);
        m_peak = std::max(m_peak, top - before);
        return ok;
    }
    /// The median time and the largest peak growth.
    [[nodiscard]] tFigure Figure() const
    {
        std::vector<double> times = m_times;
        std::sort(times.begin(), times.end());
        return {times.empty() ? 0.0 : times[times.size() / 2], m_peak};
    }

private:
    std::vector<double> m_times;
    std::int64_t m_peak = 0;
};

/// Colour bands with grain, as an orthophoto has: JPEG keeps much of it
/// (about 35 MB at quality 90 for 10000 × 10000).
void PictureRow(int y, int side, std::vector<unsigned char>& row)
{
    std::uint32_t grain = 2654435761U * static_cast<std::uint32_t>(y + 1);
    for (int x = 0; x < side; ++x) {
        grain = grain * 1664525U + 1013904223U;
        const auto noise = static_cast<int>(grain >> 28);
        const auto i = static_cast<std::size_t>(x) * 3;
        row[i] = static_cast<unsigned char>((x / 16) * 3 + (y & 7) + noise);
        row[i + 1] = static_cast<unsigned char>((y / 8) * 5 + noise);
        row[i + 2] = static_cast<unsigned char>(((x + y) / 32) * 7 + noise);
    }
}

/// How a TIFF of the bench stores its pixels.
struct tTiffLayout
{
    int samples = 3;  // 3: RGB, 1: grey or palette
    bool palette = false;
    bool tiled = false;
    std::uint16_t compression = COMPRESSION_NONE;
};

constexpr std::uint32_t kTileSide = 256;

/// One stored row of the picture: RGB as it is, one sample a channel mix.
void StoredRow(int y,
               int side,
               const tTiffLayout& layout,
               std::vector<unsigned char>& rgb,
               unsigned char* out)
{
    PictureRow(y, side, rgb);
    if (layout.samples == 3) {
        std::copy(rgb.begin(), rgb.end(), out);
        return;
    }
    if (layout.samples == 4) {
        for (std::size_t x = 0; x < static_cast<std::size_t>(side); ++x) {
            std::copy_n(rgb.data() + x * 3, 3, out + x * 4);
            out[x * 4 + 3] = 255;
        }
        return;
    }
    for (std::size_t x = 0; x < static_cast<std::size_t>(side); ++x) {
        out[x] = static_cast<unsigned char>((rgb[x * 3] + 2 * rgb[x * 3 + 1] + rgb[x * 3 + 2]) / 4);
    }
}

bool WriteTiff(const std::string& path, int side, const tTiffLayout& layout)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w8");
    if (tif == nullptr) {
        return false;
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, side);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, side);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, layout.samples);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, layout.compression);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (layout.samples >= 3) {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        if (layout.samples == 4) {
            const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
    } else if (layout.palette) {
        // A ramp through the colours, as a classified map has.
        std::vector<std::uint16_t> map(std::size_t{3} * 256);
        for (std::size_t i = 0; i < 256; ++i) {
            map[i] = static_cast<std::uint16_t>(i * 257);
            map[256 + i] = static_cast<std::uint16_t>((255 - i) * 257);
            map[512 + i] = static_cast<std::uint16_t>(((i * 7) & 255) * 257);
        }
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    } else {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    }
    const auto sideBytes = static_cast<std::size_t>(side) * layout.samples;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(side) * 3);
    bool ok = true;
    if (!layout.tiled) {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 8);
        std::vector<unsigned char> row(sideBytes);
        for (int y = 0; y < side && ok; ++y) {
            StoredRow(y, side, layout, rgb, row.data());
            ok = TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0) >= 0;
        }
    } else {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, kTileSide);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, kTileSide);
        const std::size_t tileRow = std::size_t{kTileSide} * layout.samples;
        std::vector<unsigned char> band(sideBytes * kTileSide);
        std::vector<unsigned char> tile(tileRow * kTileSide);
        for (int top = 0; top < side && ok; top += static_cast<int>(kTileSide)) {
            std::fill(band.begin(), band.end(), 0);
            for (int r = 0; r < static_cast<int>(kTileSide) && top + r < side; ++r) {
                StoredRow(top + r, side, layout, rgb,
                          band.data() + static_cast<std::size_t>(r) * sideBytes);
            }
            for (int left = 0; left < side && ok; left += static_cast<int>(kTileSide)) {
                std::fill(tile.begin(), tile.end(), 0);
                const std::size_t from = static_cast<std::size_t>(left) * layout.samples;
                const std::size_t bytes = std::min(tileRow, sideBytes - from);
                for (std::size_t r = 0; r < kTileSide; ++r) {
                    std::copy_n(band.data() + r * sideBytes + from, bytes,
                                tile.data() + r * tileRow);
                }
                ok = TIFFWriteTile(tif, tile.data(), static_cast<std::uint32_t>(left),
                                   static_cast<std::uint32_t>(top), 0, 0)
                     >= 0;
            }
        }
    }
    TIFFClose(tif);
    return ok;
}

bool WriteJpeg(const std::string& path, int side)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return false;
    }
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = static_cast<JDIMENSION>(side);
    info.image_height = static_cast<JDIMENSION>(side);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(side) * 3);
    while (info.next_scanline < info.image_height) {
        PictureRow(static_cast<int>(info.next_scanline), side, row);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(out) == 0;
}

/// The background's load: the file opened and decoded whole into its
/// display image, as the loader does for an image that fits the memory.
bool LoadAsBackground(const std::string& path)
{
    constexpr std::uint64_t kLimit = std::uint64_t{8} * 1024 * 1024 * 1024;
    tBackgroundRasterFile file(QString::fromStdString(path), nullptr, 4096, kLimit, true, true, 1.0,
                               0.0, 0.0, true);
    if (file.Open() < 0) {
        return false;
    }
    plat::BitmapInfoHeader header;
    if (file.GetImageInfo(&header) != 0) {
        return false;
    }
    const QPointF low = file.GetWorldMin();
    const QPointF high = file.GetWorldMax();
    return file.RenderRegion({low.x(), low.y(), 0.0}, {high.x(), high.y(), 0.0},
                             plat::RECT{0, 0, header.width, std::abs(header.height)})
           == 0;
}

/// libtiff alone: every strip into one block of the decoded size, or every
/// tile read whole and its rows copied into their places in that block.
bool PlainTiff(const std::string& path)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (tif == nullptr) {
        return false;
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    const auto rowBytes = static_cast<std::size_t>(TIFFScanlineSize64(tif));
    const std::size_t bytes = rowBytes * height;
    std::unique_ptr<unsigned char[]> image(new unsigned char[bytes]);
    bool ok = true;
    if (TIFFIsTiled(tif) != 0) {
        std::uint32_t tileWidth = 0;
        std::uint32_t tileRows = 0;
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileRows);
        const tmsize_t tileSize = TIFFTileSize(tif);
        const auto tileRow = static_cast<std::size_t>(TIFFTileRowSize64(tif));
        const std::size_t pixelBytes = rowBytes / width;
        std::unique_ptr<unsigned char[]> tile(
            new unsigned char[static_cast<std::size_t>(tileSize)]);
        for (std::uint32_t top = 0; top < height && ok; top += tileRows) {
            for (std::uint32_t left = 0; left < width && ok; left += tileWidth) {
                ok = TIFFReadEncodedTile(tif, TIFFComputeTile(tif, left, top, 0, 0), tile.get(),
                                         tileSize)
                     > 0;
                const std::size_t across =
                    std::min<std::size_t>(tileWidth, width - left) * pixelBytes;
                for (std::uint32_t r = 0; r < tileRows && top + r < height; ++r) {
                    std::memcpy(image.get() + (top + r) * rowBytes + left * pixelBytes,
                                tile.get() + r * tileRow, across);
                }
            }
        }
        TIFFClose(tif);
        return ok;
    }
    const tstrip_t strips = TIFFNumberOfStrips(tif);
    const tmsize_t stripSize = TIFFStripSize(tif);
    std::size_t at = 0;
    for (tstrip_t s = 0; s < strips && ok; ++s) {
        const tmsize_t read =
            TIFFReadEncodedStrip(tif, s, image.get() + at,
                                 static_cast<tmsize_t>(std::min<std::size_t>(
                                     static_cast<std::size_t>(stripSize), bytes - at)));
        ok = read > 0;
        at += static_cast<std::size_t>(std::max<tmsize_t>(read, 0));
    }
    TIFFClose(tif);
    return ok && at == bytes;
}

/// libjpeg alone: every scanline into one block of the decoded size.
bool PlainJpeg(const std::string& path)
{
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        return false;
    }
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, in);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    const std::size_t stride = std::size_t{info.output_width} * 3;
    std::unique_ptr<unsigned char[]> image(new unsigned char[stride * info.output_height]);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.get() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(in);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int side = argc > 1 ? std::max(64, std::atoi(argv[1])) : 10000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::vector<std::string> chosen(argv + std::min(argc, 3), argv + argc);
    const QTemporaryDir folder;
    const std::string base = folder.path().toStdString();
    const struct
    {
        const char* name;
        tTiffLayout layout;
        bool jpeg;
    } rows[] = {
        {"tiff", {}, false},
        {"packbits", {3, false, false, COMPRESSION_PACKBITS}, false},
        {"tiled", {3, false, true, COMPRESSION_NONE}, false},
        {"grey", {1, false, false, COMPRESSION_NONE}, false},
        {"palette", {1, true, false, COMPRESSION_NONE}, false},
        {"rgba", {4, false, false, COMPRESSION_NONE}, false},
        {"jpeg", {}, true},
    };
    const tTiffMessageHandlers quiet;
    std::printf("%d x %d pixels; median of %d\n", side, side, runs);
    std::printf("%-9s %8s %10s %10s %7s %13s %14s %9s\n", "file", "file MB", "load ms", "plain ms",
                "ratio", "load peak MB", "plain peak MB", "peak/img");
    for (const auto& r : rows) {
        if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), r.name) == chosen.end()) {
            continue;
        }
        // Each file is written when its row runs and removed after it, so
        // that the folder never holds more than one picture.
        const std::string path = base + "/" + r.name + (r.jpeg ? ".jpg" : ".tif");
        const std::string world = base + "/" + r.name + (r.jpeg ? ".jgw" : ".tfw");
        if (!(r.jpeg ? WriteJpeg(path, side) : WriteTiff(path, side, r.layout))) {
            std::fprintf(stderr, "the %s picture could not be written\n", r.name);
            return 1;
        }
        std::ofstream(world) << "1\n0\n0\n-1\n0.5\n-0.5\n";
        bool (*const plain)(const std::string&) = r.jpeg ? &PlainJpeg : &PlainTiff;
        // The file's pages are in the cache for both.
        (void)plain(path);
        tRuns loads;
        tRuns plains;
        for (int i = 0; i < runs; ++i) {
            if (!loads.Run([&] { return LoadAsBackground(path); })
                || !plains.Run([&] { return plain(path); })) {
                std::fprintf(stderr, "a decoding of the %s picture failed\n", r.name);
                return 1;
            }
        }
        const tFigure load = loads.Figure();
        const tFigure decoding = plains.Figure();
        // The display image: an extra sample is dropped.
        const double decoded =
            static_cast<double>(side) * side * (r.jpeg ? 3 : std::min(r.layout.samples, 3));
        std::printf("%-9s %8.1f %10.1f %10.1f %6.2fx %13.0f %14.0f %8.2fx\n", r.name,
                    static_cast<double>(QFile(QString::fromStdString(path)).size()) / 1e6,
                    load.milliseconds, decoding.milliseconds,
                    load.milliseconds / decoding.milliseconds,
                    static_cast<double>(load.peakGrowth) / 1e6,
                    static_cast<double>(decoding.peakGrowth) / 1e6,
                    static_cast<double>(load.peakGrowth) / decoded);
        std::fflush(stdout);
        QFile::remove(QString::fromStdString(path));
        QFile::remove(QString::fromStdString(world));
    }
    std::printf("goals: ratio <= 1.50x, load peak <= 1.30x the decoded image\n");
    return 0;
}
