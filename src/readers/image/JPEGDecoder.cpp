#include "readers/image/JPEGDecoder.h"

#include "readers/image/ImageStatus.h"
#include "readers/image/JPEGException.h"

#include <QFile>

// clang-format off
#include <cstdio>  // before jpeglib.h, which uses FILE without including it
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

// libjpeg's error exit must not return, and a C++ exception must not pass
// through the library's C frames. Every library call therefore runs in one of
// the small functions below, which set a jump point and answer false after
// the error exit jumped back; their callers throw CJPEGException from their
// own frames. Nothing with a destructor lives in a frame that is jumped over.
namespace {

struct tSession
{
    jpeg_decompress_struct info{};
    struct Error
    {
        jpeg_error_mgr manager{};
        std::jmp_buf jump{};
        int code = 0;
        char text[JMSG_LENGTH_MAX] = {};
    } error;
    jpeg_progress_mgr progress{};
    bool created = false;

    ~tSession()
    {
        if (created) {
            jpeg_destroy_decompress(&info);
        }
    }
};

tSession::Error& ErrorOf(j_common_ptr info)
{
    // The manager is the first member of Error.
    return *reinterpret_cast<tSession::Error*>(info->err);
}

[[noreturn]] void OnErrorExit(j_common_ptr info)
{
    tSession::Error& error = ErrorOf(info);
    error.code = info->err->msg_code;
    info->err->format_message(info, error.text);
    std::longjmp(error.jump, 1);
}

// Warnings are not shown; a damaged stream still decodes as far as it goes.
void OnOutputMessage(j_common_ptr) {}

void OnProgress(j_common_ptr) {}

void Prepare(tSession* session)
{
    session->info.err = jpeg_std_error(&session->error.manager);
    session->error.manager.error_exit = OnErrorExit;
    session->error.manager.output_message = OnOutputMessage;
    session->progress.progress_monitor = OnProgress;
}

// Creates the decompressor, reads the header from the start of `stream`
// and, with `start`, starts decompression into blue-green-red.
bool Begin(tSession* session, std::FILE* stream, long maxMemory, bool start)
{
    if (setjmp(session->error.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&session->info);
    session->created = true;
    session->info.progress = &session->progress;
    session->info.mem->max_memory_to_use = maxMemory;
    std::rewind(stream);
    jpeg_stdio_src(&session->info, stream);
    (void)jpeg_read_header(&session->info, TRUE);
    const J_COLOR_SPACE space = session->info.jpeg_color_space;
    const int components = session->info.num_components;
    const bool grey = space == JCS_GRAYSCALE && components == 1;
    const bool colour = (space == JCS_YCbCr || space == JCS_RGB) && components == 3;
    if (!grey && !colour) {
        session->error.code = -1;  // CMYK, YCCK and the like: not converted
        return false;
    }
    session->info.out_color_space = JCS_EXT_BGR;
    if (start) {
        (void)jpeg_start_decompress(&session->info);
    }
    return true;
}

// Reads `count` scanlines into `rows`; false after a library error or when
// the source gives nothing more.
bool ReadLines(tSession* session, JSAMPARRAY rows, JDIMENSION count)
{
    if (setjmp(session->error.jump) != 0) {
        return false;
    }
    JDIMENSION done = 0;
    while (done < count) {
        const JDIMENSION read = jpeg_read_scanlines(&session->info, rows + done, count - done);
        if (read == 0) {
            session->error.code = -2;
            return false;
        }
        done += read;
    }
    return true;
}

[[noreturn]] void Throw(const tSession& session)
{
    if (session.error.code < 0) {
        throw CJPEGException(std::string(), session.error.code == -1 ? kImageStatusLayout
                                                                     : kImageStatusReadFailed);
    }
    throw CJPEGException(session.error.text, kImageStatusJpegBase | (session.error.code & 0xFFFF));
}

long MaxMemory(std::uint64_t limit)
{
    return static_cast<long>(std::min<std::uint64_t>(limit, std::numeric_limits<long>::max()));
}

}  // namespace

tJPEGDecoder::tJPEGDecoder(QString path,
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
    m_stream = std::fopen(QFile::encodeName(m_path).constData(), "rb");
}

tJPEGDecoder::~tJPEGDecoder()
{
    CloseStream();
}

void tJPEGDecoder::CloseStream()
{
    if (m_stream != nullptr) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
}

std::int32_t tJPEGDecoder::Open()
{
    if (m_stream == nullptr) {
        return kImageStatusReadFailed;
    }
    std::int64_t width = 0;
    std::int64_t height = 0;
    try {
        auto session = std::make_unique<tSession>();
        Prepare(session.get());
        if (!Begin(session.get(), m_stream, MaxMemory(m_memoryLimit), true)) {
            Throw(*session);
        }
        width = session->info.output_width;
        height = session->info.output_height;
    } catch (const CJPEGException& e) {
        CloseStream();
        return e.GetCode() == kImageStatusLayout ? kImageStatusLayout : kImageStatusReadFailed;
    }
    m_header = {};
    m_header.width = static_cast<std::int32_t>(width);
    m_header.height = static_cast<std::int32_t>(height);
    m_header.bitCount = 24;
    m_rowStride = GetRowStride(width, 24);
    const std::int64_t imageBytes = m_rowStride * height;
    m_header.sizeImage = imageBytes <= UINT32_MAX ? static_cast<std::uint32_t>(imageBytes) : 0;
    m_palette = nullptr;
    return ReadPlace(width, height);
}

void tJPEGDecoder::PrepareChunk(bool /*band*/)
{
    m_chunkRows = std::max<std::int64_t>(
        1, static_cast<std::int64_t>(m_chunkBudget / static_cast<std::uint64_t>(m_rowStride)));
    m_chunkRows = std::min<std::int64_t>(m_chunkRows, m_header.height);
    m_chunkWidth = m_header.width;
    m_chunkBytes = m_chunkRows * m_rowStride;
    AnnounceChunk(m_chunkWidth, m_chunkRows, m_chunkBytes);
}

std::int32_t tJPEGDecoder::ReadRegion(double minX, double minY, double maxX, double maxY)
{
    (void)minX;
    (void)maxX;
    if (m_stream == nullptr || m_rowStride <= 0) {
        return kImageStatusReadFailed;
    }
    double px = 0.0;
    double py = 0.0;
    if (!GetPixelSize(px, py)) {
        return kImageStatusOutside;
    }
    PrepareChunk(true);
    std::unique_ptr<unsigned char[]> block = AllocateBlock(m_chunkBytes);
    if (!block) {
        return kImageStatusNoMemory;
    }
    const double left = GetFirstCorner().x;
    const double right = GetSecondCorner().x;
    const double top = GetSecondCorner().y;
    const double low = std::min(minY, maxY);
    const double high = std::max(minY, maxY);
    const std::int64_t height = m_header.height;
    const std::int64_t total = m_rowStride * height;
    // Row pointers bottom-up: the band's first scanline goes to the last slot.
    std::vector<JSAMPROW> rows(static_cast<std::size_t>(m_chunkRows));

    std::int32_t status = kImageStatusOk;
    m_bytesDone = 0;
    try {
        auto session = std::make_unique<tSession>();
        Prepare(session.get());
        if (!Begin(session.get(), m_stream, MaxMemory(m_memoryLimit), true)) {
            Throw(*session);
        }
        if (session->info.output_width != static_cast<JDIMENSION>(m_header.width)
            || session->info.output_height != static_cast<JDIMENSION>(height)) {
            return kImageStatusReadFailed;  // not the image Open saw
        }
        std::int64_t scanline = 0;
        while (scanline < height && status == kImageStatusOk) {
            const std::int64_t count = std::min(m_chunkRows, height - scanline);
            if (count != m_chunkRows) {
                m_chunkRows = count;
                m_chunkBytes = count * m_rowStride;
                AnnounceChunk(m_chunkWidth, m_chunkRows, m_chunkBytes);
            }
            for (std::int64_t r = 0; r < count; ++r) {
                rows[static_cast<std::size_t>(r)] = block.get() + (count - 1 - r) * m_rowStride;
            }
            if (!ReadLines(session.get(), rows.data(), static_cast<JDIMENSION>(count))) {
                Throw(*session);
            }
            const double bandTop = top - static_cast<double>(scanline) * py;
            const double bandBottom = top - static_cast<double>(scanline + count) * py;
            m_currentRow = scanline;
            scanline += count;
            if (bandTop > low && bandBottom < high) {
                const double bottom = SnapEdge(bandBottom, minY, -py);
                DeliverChunk({left, bottom, 0.0}, {right, bandTop, 0.0}, m_chunkBytes, block.get(),
                             status);
            }
            m_bytesDone += m_chunkBytes;
            if (status == kImageStatusOk) {
                ReportProgress(0, total, m_bytesDone, status);
            }
        }
    } catch (const CJPEGException& e) {
        CloseStream();
        return e.GetCode();
    }
    return status;
}
