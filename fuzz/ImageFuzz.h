// Shared by the image fuzz targets: writes the input as an image file with a
// unit world file beside it, opens it with the decoder the target names,
// reads the whole image and copies every delivered byte, so that a chunk
// that lies about its size shows under the sanitizers. Every path must end
// with a status.
#pragma once

#include "ScratchFolder.h"
#include "readers/image/ImageStatus.h"
#include "readers/image/RasterImageFile.h"
#include "readers/image/TiffMessageHandlers.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace fuzz {

// Small limits: a hostile header must not make the decoders allocate much.
inline constexpr std::uint64_t kBudget = 64 * 1024;
inline constexpr std::uint64_t kMemoryLimit = 32 * 1024 * 1024;
// The bytes a reading delivers before the target stops it. A file of a few
// hundred bytes may hold an image of 65500 x 65500 pixels (arithmetic coding
// codes a flat image in next to nothing): its decoding costs what the image
// holds, not what the file does, and is cut off after this much.
inline constexpr std::int64_t kDeliveryLimit = 32 * 1024 * 1024;

class tImageFuzzFile : public tRasterImageFile
{
public:
    using tMake = std::unique_ptr<tImageDecoder> (*)(const QString&,
                                                     tImageSource,
                                                     tRasterImageFile&,
                                                     bool mapping);

    tImageFuzzFile(const QString& path, bool mapping, tMake make)
        : tRasterImageFile(path, 4096, mapping)
    {
        if (GetSource().IsOpen()) {
            SetDecoder(make(path, GetSource(), *this, mapping), kFormatBMP);
        }
    }

    bool CreateDecoder(const QString&, std::uint64_t, std::uint64_t, bool, bool) override
    {
        return GetDecoder() != nullptr;
    }

    void OnChunkFormat(std::int64_t width, std::int64_t rows, std::int64_t bytes) override
    {
        if (width < 0 || rows < 0 || bytes < 0) {
            std::abort();
        }
        m_bytes = bytes;
    }

    void OnChunk(const tImagePoint&,
                 const tImagePoint&,
                 std::int64_t bytes,
                 const unsigned char* rows,
                 std::int32_t& status) override
    {
        if (bytes != m_bytes) {
            std::abort();
        }
        // One copy of the whole chunk: the sanitizers check its range at
        // once, where a loop over its bytes costs the fuzzer's tracing of
        // every one.
        m_copy.resize(static_cast<std::size_t>(bytes));
        if (bytes > 0) {
            std::memcpy(m_copy.data(), rows, m_copy.size());
        }
        m_delivered += bytes;
        if (m_delivered > kDeliveryLimit) {
            status = kImageStatusCancelled;
        }
    }

    /// Counts the bytes delivered anew, for a new reading.
    void StartReading() { m_delivered = 0; }
    [[nodiscard]] std::int64_t Delivered() const { return m_delivered; }

private:
    std::int64_t m_bytes = 0;
    std::int64_t m_delivered = 0;
    std::vector<unsigned char> m_copy;
};

/// A decoder of class `tDecoder` with the targets' limits: a tImageFuzzFile::tMake.
template <class tDecoder>
std::unique_ptr<tImageDecoder> MakeDecoder(const QString& path,
                                           tImageSource source,
                                           tRasterImageFile& sink,
                                           bool mapping)
{
    return std::make_unique<tDecoder>(path, source, sink, kBudget, kMemoryLimit, true, mapping);
}

// One folder per process, its files rewritten for every input.
inline const std::string& Folder()
{
    static const std::string s_folder = ScratchFolder("fuzz_image").string();
    return s_folder;
}

inline void Write(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::abort();
    }
    if (size > 0 && std::fwrite(data, 1, size, file) != size) {
        std::abort();
    }
    std::fclose(file);
}

// A progress callback that cancels at its `*user`-th call (counting down).
inline int CancelAtCall(void* user, std::int32_t /*percent*/)
{
    int& left = *static_cast<int*>(user);
    return --left == 0 ? 1 : 0;
}

// Decodes the input as an image through `make`, mapped for odd sizes and
// buffered for even ones. With `cancelAt`, a first reading is cancelled at
// that progress call, and the whole image is read after it as well. Each
// reading stops after kDeliveryLimit bytes; answers the bytes the last one
// delivered.
inline std::int64_t DecodeImage(const std::uint8_t* data,
                                std::size_t size,
                                tImageFuzzFile::tMake make,
                                int cancelAt = 0)
{
    static const tTiffMessageHandlers s_quiet;
    const std::string image = Folder() + "/a.img";
    Write(image, data, size);
    static const char kUnit[] = "1\n0\n0\n-1\n0.5\n-0.5\n";
    Write(Folder() + "/a.wld", reinterpret_cast<const std::uint8_t*>(kUnit), sizeof kUnit - 1);
    tImageFuzzFile file(QString::fromStdString(image), size % 2 == 1, make);
    if (file.Open() != kImageStatusOk) {
        return 0;
    }
    const tImagePoint first = file.GetFirstCorner();
    const tImagePoint second = file.GetSecondCorner();
    if (cancelAt > 0) {
        int left = cancelAt;
        file.SetProgressCallback(&CancelAtCall, &left, 0);
        file.StartReading();
        const std::int32_t status = file.ReadRegion(first.x, first.y, second.x, second.y);
        if (status == kImageStatusOk && left <= 0) {
            std::abort();  // cancelled, yet read to the end
        }
        file.SetProgressCallback(nullptr, nullptr, 0);
    }
    file.StartReading();
    (void)file.ReadRegion(first.x, first.y, second.x, second.y);
    return file.Delivered();
}

}  // namespace fuzz
