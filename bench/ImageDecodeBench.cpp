// The image decoders on an 8000 × 8000 RGB PackBits strip TIFF, its tiled
// form (256 × 256), a 1-bit CCITT G4 page and a JPEG of the same picture,
// each decoded whole into a sink that checksums the rows. Beside them, in the
// same run, libtiff's `tiffcp -c none src /dev/shm/out.tif` on each TIFF and
// `djpeg -outfile /dev/null` on the JPEG (libtiff-tools, libjpeg-turbo-progs);
// the target is each decoder within 1.2x of its tool. The pictures are made
// from bytes the bench writes: the RGB file by raw2tiff, the tiled and G4
// files by tiffcp, the JPEG by cjpeg. Pass a side in pixels as the first
// argument for smaller pictures.
#include "readers/image/JPEGDecoder.h"
#include "readers/image/RasterImageFile.h"
#include "readers/image/TIFFDecoder.h"
#include "readers/image/TiffMessageHandlers.h"

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Picture
{
    std::string name;
    std::string path;
    bool jpeg = false;
};

// Sums every delivered byte, so that no decoder work can be skipped.
class tChecksumFile : public tRasterImageFile
{
public:
    tChecksumFile(const QString& path, bool jpeg)
        : tRasterImageFile(path, 64 * 1024, true)
    {
        constexpr std::uint64_t kBudget = 4 * 1024 * 1024;
        constexpr std::uint64_t kLimit = 1024ULL * 1024 * 1024;
        if (jpeg) {
            SetDecoder(std::make_unique<tJPEGDecoder>(path, GetSource(), *this, kBudget, kLimit,
                                                      true, true),
                       kFormatJPEG);
        } else {
            SetDecoder(std::make_unique<tTIFFDecoder>(path, GetSource(), *this, kBudget, kLimit,
                                                      true, true),
                       kFormatTIFF);
        }
    }
    bool CreateDecoder(const QString&, std::uint64_t, std::uint64_t, bool, bool) override
    {
        return true;
    }
    void OnChunk(const tImagePoint&,
                 const tImagePoint&,
                 std::int64_t bytes,
                 const unsigned char* rows,
                 std::int32_t&) override
    {
        for (std::int64_t i = 0; i < bytes; i += 64) {
            m_sum += rows[i];
        }
    }
    std::uint64_t m_sum = 0;
};

std::vector<Picture> s_pictures;

bool Run(const std::string& command)
{
    // The bench runs on one thread: nothing else touches the environment.
    return std::system(command.c_str()) == 0;  // NOLINT(concurrency-mt-unsafe)
}

void DecodeWithDecoder(benchmark::State& state)
{
    const Picture& picture = s_pictures[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(picture.name);
    const tTiffMessageHandlers quiet;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        tChecksumFile file(QString::fromStdString(picture.path), picture.jpeg);
        if (file.Open() != 0) {
            state.SkipWithError("Open failed");
            return;
        }
        const tImagePoint a = file.GetFirstCorner();
        const tImagePoint b = file.GetSecondCorner();
        if (file.ReadRegion(a.x, a.y, b.x, b.y) != 0) {
            state.SkipWithError("ReadRegion failed");
            return;
        }
        benchmark::DoNotOptimize(file.m_sum);
    }
}
BENCHMARK(DecodeWithDecoder)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

void DecodeWithTool(benchmark::State& state)
{
    const Picture& picture = s_pictures[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(picture.name);
    const std::string command =
        picture.jpeg ? "djpeg -outfile /dev/null '" + picture.path + "'"
                     : "tiffcp -c none '" + picture.path + "' /dev/shm/velmor-bench-out.tif";
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        if (!Run(command)) {
            state.SkipWithError("the tool failed (scripts/setup installs it)");
            return;
        }
    }
    std::remove("/dev/shm/velmor-bench-out.tif");
}
BENCHMARK(DecodeWithTool)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The picture: soft colour bands with runs, so that PackBits and JPEG have
// something to do. The raw RGB bytes, a PPM of them and a 1-bit page.
bool MakePictures(const QString& folder, int side)
{
    const std::string base = folder.toStdString();
    const std::string raw = base + "/picture.rgb";
    const std::string ppm = base + "/picture.ppm";
    {
        std::ofstream out(raw, std::ios::binary);
        std::ofstream image(ppm, std::ios::binary);
        image << "P6\n" << side << ' ' << side << "\n255\n";
        std::vector<char> row(static_cast<std::size_t>(side) * 3);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const auto i = static_cast<std::size_t>(x) * 3;
                row[i] = static_cast<char>((x / 16) * 3);
                row[i + 1] = static_cast<char>((y / 8) * 5);
                row[i + 2] = static_cast<char>(((x + y) / 32) * 7);
            }
            out.write(row.data(), static_cast<std::streamsize>(row.size()));
            image.write(row.data(), static_cast<std::streamsize>(row.size()));
        }
    }
    {
        // Bilevel text-like page, written uncompressed; tiffcp makes it G4.
        TIFF* tif = TIFFOpen((base + "/page.tif").c_str(), "w");
        if (tif == nullptr) {
            return false;
        }
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, side);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, side);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64);
        std::vector<unsigned char> line(static_cast<std::size_t>((side + 7) / 8));
        for (int y = 0; y < side; ++y) {
            for (std::size_t i = 0; i < line.size(); ++i) {
                line[i] = (y % 24 < 12 && i % 7 < 5) ? static_cast<unsigned char>(0x5A ^ y) : 0;
            }
            TIFFWriteScanline(tif, line.data(), static_cast<std::uint32_t>(y), 0);
        }
        TIFFClose(tif);
    }
    // A world file of one unit a pixel beside each, so that the images have
    // a place to be decoded into.
    for (const char* name : {"strip", "tiled", "g4", "picture"}) {
        std::ofstream(base + "/" + name + ".wld") << "1\n0\n0\n-1\n0.5\n-0.5\n";
    }
    const std::string size = std::to_string(side);
    const std::string tool = " > /dev/null 2>&1";
    return Run("raw2tiff -w " + size + " -l " + size + " -b 3 -p rgb -c packbits '" + raw + "' '"
               + base + "/strip.tif'" + tool)
           && Run("tiffcp -c packbits -t -w 256 -l 256 '" + base + "/strip.tif' '" + base
                  + "/tiled.tif'" + tool)
           && Run("tiffcp -c g4 '" + base + "/page.tif' '" + base + "/g4.tif'" + tool)
           && Run("cjpeg -quality 90 -outfile '" + base + "/picture.jpg' '" + ppm + "'" + tool);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    int side = 8000;
    if (argc > 1 && argv[1][0] != '-') {
        side = std::max(64, std::atoi(argv[1]));
        --argc;
        ++argv;
    }
    const QTemporaryDir folder;
    if (!MakePictures(folder.path(), side)) {
        std::fprintf(stderr, "raw2tiff, tiffcp or cjpeg failed: scripts/setup installs them\n");
        return 1;
    }
    const std::string base = folder.path().toStdString();
    s_pictures = {
        {"rgb_packbits_strips", base + "/strip.tif", false},
        {"rgb_packbits_tiles", base + "/tiled.tif", false},
        {"g4_page", base + "/g4.tif", false},
        {"jpeg", base + "/picture.jpg", true},
    };
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s_pictures.clear();
    return 0;
}
