// An image background's load against plain decoding, side by side in one
// run: a 10000 × 10000 RGB TIFF of strips (300 MB, uncompressed) and a
// 10000 × 10000 JPEG (quality 90), each decoded whole into the display image
// as a background's load does (the file's Open and RenderRegion over its
// whole world region), and by libtiff (TIFFReadEncodedStrip) or libjpeg
// (jpeg_read_scanlines) alone into one block of the decoded size. Each
// figure is the median of the runs, with the largest growth of the
// anonymous resident size during a run (a mapped file's pages are the
// kernel's cache, not the decoding's memory). Goals: the load within 1.5×
// of the plain decoding, and its peak at most 1.3× the decoded image.
// Pass a side in pixels as the first argument for smaller pictures, and a
// run count as the second.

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

/// The median time and the largest peak growth of `runs` runs of `work`.
tFigure Measure(int runs, const std::function<bool()>& work)
{
    std::vector<double> times;
    std::int64_t peak = 0;
    for (int i = 0; i < runs; ++i) {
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
        if (!ok) {
            std::fprintf(stderr, "a decoding failed\n");
            return {};
        }
        times.push_back(took);
        peak = std::max(peak, top - before);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], peak};
}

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

bool WriteTiff(const std::string& path, int side)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w8");
    if (tif == nullptr) {
        return false;
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, side);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, side);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 8);
    std::vector<unsigned char> row(static_cast<std::size_t>(side) * 3);
    for (int y = 0; y < side; ++y) {
        PictureRow(y, side, row);
        if (TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0) < 0) {
            TIFFClose(tif);
            return false;
        }
    }
    TIFFClose(tif);
    return true;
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

/// libtiff alone: every strip into one block of the decoded size.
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
    const std::size_t bytes = std::size_t{width} * height * 3;
    std::unique_ptr<unsigned char[]> image(new unsigned char[bytes]);
    const tstrip_t strips = TIFFNumberOfStrips(tif);
    const tmsize_t stripSize = TIFFStripSize(tif);
    std::size_t at = 0;
    bool ok = true;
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
    const QTemporaryDir folder;
    const std::string base = folder.path().toStdString();
    const std::string tiff = base + "/picture.tif";
    const std::string jpeg = base + "/picture.jpg";
    if (!WriteTiff(tiff, side) || !WriteJpeg(jpeg, side)) {
        std::fprintf(stderr, "the pictures could not be written\n");
        return 1;
    }
    for (const char* world : {"/picture.tfw", "/picture.jgw"}) {
        std::ofstream(base + world) << "1\n0\n0\n-1\n0.5\n-0.5\n";
    }
    const tTiffMessageHandlers quiet;
    const double decoded = static_cast<double>(side) * side * 3;
    std::printf("%d x %d pixels, decoded %.0f MB; TIFF %.0f MB, JPEG %.1f MB; median of %d\n", side,
                side, decoded / 1e6,
                static_cast<double>(QFile(QString::fromStdString(tiff)).size()) / 1e6,
                static_cast<double>(QFile(QString::fromStdString(jpeg)).size()) / 1e6, runs);
    std::printf("%-6s %12s %12s %7s %14s %14s %9s\n", "file", "load ms", "plain ms", "ratio",
                "load peak MB", "plain peak MB", "peak/img");
    const struct
    {
        const char* name;
        const std::string& path;
        bool (*plain)(const std::string&);
    } files[] = {{"tiff", tiff, &PlainTiff}, {"jpeg", jpeg, &PlainJpeg}};
    for (const auto& f : files) {
        // The file's pages are in the cache for both.
        (void)f.plain(f.path);
        const tFigure load = Measure(runs, [&] { return LoadAsBackground(f.path); });
        const tFigure plain = Measure(runs, [&] { return f.plain(f.path); });
        if (load.milliseconds <= 0.0 || plain.milliseconds <= 0.0) {
            return 1;
        }
        std::printf("%-6s %12.1f %12.1f %6.2fx %14.0f %14.0f %8.2fx\n", f.name, load.milliseconds,
                    plain.milliseconds, load.milliseconds / plain.milliseconds,
                    static_cast<double>(load.peakGrowth) / 1e6,
                    static_cast<double>(plain.peakGrowth) / 1e6,
                    static_cast<double>(load.peakGrowth) / decoded);
    }
    std::printf("goals: ratio <= 1.50x, load peak <= 1.30x the decoded image\n");
    return 0;
}
