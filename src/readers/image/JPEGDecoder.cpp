#include "readers/image/JPEGDecoder.h"

#include "readers/image/ImageStatus.h"
#include "readers/image/JPEGException.h"

#include <QFile>

// clang-format off
#include <cstdio>  // before jpeglib.h, which uses FILE without including it
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <array>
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

// Codes of the session's own stops, below the library's message codes.
constexpr int kStopLayout = -1;
constexpr int kStopNoLines = -2;
constexpr int kStopTooManyScans = -3;
constexpr int kStopCancelled = -4;

struct tSession
{
    jpeg_decompress_struct info{};
    struct Error
    {
        jpeg_error_mgr manager{};
        std::jmp_buf jump{};
        int code = 0;
        char text[JMSG_LENGTH_MAX] = {};
        bool dataEnded = false;  // the file ended before the image did
        bool fileEnded = false;  // the library read past the file's end
        // The lines from the top that the first scan's data reached, where
        // they ended within it; the rest of its frame is the library's
        // filling. -1: every line has data of its own.
        std::int64_t linesHeld = -1;
        // The file the library reads and the offset in it of the first
        // scan's coded data, looked at once after its first interval cut
        // short: where its last coded byte is (-1: none) and how many MCUs
        // its coded bytes can fill at most; the MCUs of the intervals cut
        // short so far, which the library fills.
        std::FILE* stream = nullptr;
        std::int64_t scanStart = -1;
        bool scanLooked = false;
        std::int64_t lastCoded = -1;
        std::int64_t codedUnits = 0;
        std::int64_t filledUnits = 0;
    } error;
    struct Progress
    {
        jpeg_progress_mgr manager{};
        // Asked at every call of the monitor (each row group of each scan
        // read, each band); false stops the decoding as cancelled.
        bool (*poll)(void* user, const jpeg_decompress_struct& info) = nullptr;
        void* user = nullptr;
    } progress;
    bool created = false;
    bool multiScan = false;  // progressive, or sequential in several scans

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

// Reads the entropy-coded bytes of a scan from its start and finds the last
// coded byte and the MCUs its restart intervals can hold at most: every
// block takes one bit of a Huffman code or more, so an interval holds no
// more MCUs than its bits over `bitsPerUnit`, nor more than the interval.
// Restart markers and fill bytes before a marker are no coded data; another
// marker ends the scan.
class tCodedDataScan
{
public:
    tCodedDataScan(std::int64_t interval, std::int64_t bitsPerUnit)
        : m_interval(interval)
        , m_bitsPerUnit(std::max<std::int64_t>(1, bitsPerUnit))
    {}

    /// Takes `count` bytes from `offset` on; true once the scan has ended.
    bool Take(const unsigned char* bytes, std::size_t count, std::int64_t offset)
    {
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned char byte = bytes[i];
            const std::int64_t at = offset + static_cast<std::int64_t>(i);
            if (!m_afterFF) {
                if (byte != 0xFF) {
                    Coded(at);
                } else {
                    m_afterFF = true;
                }
            } else if (byte == 0x00) {
                m_afterFF = false;
                Coded(at - 1);  // a coded 0xFF
            } else if (byte >= JPEG_RST0 && byte <= JPEG_RST0 + 7) {
                m_afterFF = false;
                EndInterval();
            } else if (byte != 0xFF) {
                EndInterval();  // another marker: the scan ends
                m_ended = true;
                return true;
            }
        }
        return false;
    }
    /// At the end of the data: the last interval is counted.
    void Finish()
    {
        if (!m_ended) {
            EndInterval();
            m_ended = true;
        }
    }
    [[nodiscard]] bool Ended() const { return m_ended; }
    /// The offset of the last coded byte; -1: none.
    [[nodiscard]] std::int64_t LastCoded() const { return m_lastCoded; }
    [[nodiscard]] std::int64_t Units() const { return m_units; }

private:
    void Coded(std::int64_t at)
    {
        m_lastCoded = at;
        ++m_bytes;
    }
    void EndInterval()
    {
        const std::int64_t bits = m_bytes * 8;
        const std::int64_t units = (bits + m_bitsPerUnit - 1) / m_bitsPerUnit;
        m_units += m_interval > 0 ? std::min(units, m_interval) : units;
        m_bytes = 0;
    }

    std::int64_t m_interval;
    std::int64_t m_bitsPerUnit;
    bool m_afterFF = false;
    bool m_ended = false;
    std::int64_t m_lastCoded = -1;
    std::int64_t m_bytes = 0;  // coded bytes of the interval being read
    std::int64_t m_units = 0;
};

// Looks at the first scan's coded data once, from its start to its end, and
// puts the file back where the library left it; false where the file could
// not be read or put back.
bool LookAtScan(tSession::Error& error, const jpeg_decompress_struct& d)
{
    std::FILE* stream = error.stream;
    const long position = stream != nullptr ? std::ftell(stream) : -1;
    if (position < 0 || error.scanStart < 0
        || std::fseek(stream, static_cast<long>(error.scanStart), SEEK_SET) != 0) {
        return false;
    }
    tCodedDataScan scan(d.restart_interval, d.blocks_in_MCU);
    std::array<unsigned char, 4096> block{};
    std::int64_t offset = error.scanStart;
    std::size_t read = 0;
    while (!scan.Ended() && (read = std::fread(block.data(), 1, block.size(), stream)) > 0) {
        static_cast<void>(scan.Take(block.data(), read, offset));
        offset += static_cast<std::int64_t>(read);
    }
    scan.Finish();
    if (std::fseek(stream, position, SEEK_SET) != 0) {
        return false;
    }
    error.lastCoded = scan.LastCoded();
    error.codedUnits = scan.Units();
    return true;
}

// Whether the decoding goes on past an interval of the first scan that the
// restart marker the library has just read cut short: the library fills the
// rest of the interval and takes up the data after the marker. It goes on
// only with a restart interval (without one the library never takes up the
// data again), where coded data follow the marker, and while the MCUs of
// the intervals filled so far stay within those the scan's coded data can
// hold: beyond that the image would be mostly filling, decoded at the cost
// of the size its header claims, not of the data the file holds. (Only
// Huffman-coded data get here: arithmetic decoding takes a marker inside
// the data as the data's end, without a warning.)
bool GoesOnPastInterval(tSession::Error& error, const jpeg_decompress_struct& d)
{
    if (d.restart_interval == 0) {
        return false;
    }
    if (!error.scanLooked) {
        error.scanLooked = true;
        if (!LookAtScan(error, d)) {
            // Not known: as if coded data followed and could hold any image.
            error.lastCoded = std::numeric_limits<std::int64_t>::max();
            error.codedUnits = std::numeric_limits<std::int64_t>::max();
        }
    }
    const long position = error.stream != nullptr ? std::ftell(error.stream) : -1;
    const std::int64_t next = position - static_cast<std::int64_t>(d.src->bytes_in_buffer);
    if (position >= 0 && error.lastCoded < next) {
        return false;  // nothing but restart markers up to the scan's end
    }
    error.filledUnits += d.restart_interval;
    return error.filledUnits <= error.codedUnits;
}

// Warnings are not shown; a damaged stream still decodes as far as it goes.
// Data that ends inside a scan (the file, the scan's data at a marker other
// than a restart, after which the data go on, or in the first scan an
// interval cut short that the decoding does not go on past, see
// GoesOnPastInterval) is noted with the line it reached: the rest of the
// image is the library's filling, not the file's.
void OnEmitMessage(j_common_ptr info, int level)
{
    const int code = info->err->msg_code;
    if (level >= 0 || (code != JWRN_JPEG_EOF && code != JWRN_HIT_MARKER)) {
        return;
    }
    // Only decompression has a session here.
    const auto& d = *reinterpret_cast<j_decompress_ptr>(info);
    tSession::Error& error = ErrorOf(info);
    error.fileEnded = error.fileEnded || code == JWRN_JPEG_EOF;
    if (error.dataEnded || d.input_iMCU_row >= d.total_iMCU_rows) {
        return;  // noted before, or a scan that was read whole
    }
    const bool restart = d.unread_marker >= JPEG_RST0 && d.unread_marker <= JPEG_RST0 + 7;
    if (code == JWRN_HIT_MARKER && restart
        && (d.input_scan_number > 1 || GoesOnPastInterval(error, d))) {
        return;  // an interval cut short, after which the data go on
    }
    error.dataEnded = true;
    if (d.input_scan_number <= 1) {
        // The iMCU row being read holds data in part.
        error.linesHeld = (std::int64_t{d.input_iMCU_row} + 1) * d.max_v_samp_factor * DCTSIZE;
    }
}

// Stops the decoding from inside the library, as its error exit does.
[[noreturn]] void Stop(j_common_ptr info, int code)
{
    ErrorOf(info).code = code;
    std::longjmp(ErrorOf(info).jump, 1);
}

void OnProgress(j_common_ptr common)
{
    // The manager is the first member of Progress; only decompression has one.
    auto& progress = *reinterpret_cast<tSession::Progress*>(common->progress);
    const auto& info = *reinterpret_cast<j_decompress_ptr>(common);
    if (info.input_scan_number > tJPEGDecoder::kMaxScans) {
        Stop(common, kStopTooManyScans);
    }
    if (progress.poll != nullptr && !progress.poll(progress.user, info)) {
        Stop(common, kStopCancelled);
    }
}

void Prepare(tSession* session)
{
    session->info.err = jpeg_std_error(&session->error.manager);
    session->error.manager.error_exit = OnErrorExit;
    session->error.manager.emit_message = OnEmitMessage;
    session->progress.manager.progress_monitor = OnProgress;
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
    session->info.progress = &session->progress.manager;
    session->info.mem->max_memory_to_use = maxMemory;
    std::rewind(stream);
    session->error.stream = stream;
    jpeg_stdio_src(&session->info, stream);
    (void)jpeg_read_header(&session->info, TRUE);
    // The header ends with the first scan's: its coded data come next.
    const long afterHeader = std::ftell(stream);
    if (afterHeader >= 0) {
        session->error.scanStart =
            afterHeader - static_cast<std::int64_t>(session->info.src->bytes_in_buffer);
    }
    const J_COLOR_SPACE space = session->info.jpeg_color_space;
    const int components = session->info.num_components;
    const bool grey = space == JCS_GRAYSCALE && components == 1;
    const bool colour = (space == JCS_YCbCr || space == JCS_RGB) && components == 3;
    if (!grey && !colour) {
        session->error.code = kStopLayout;  // CMYK, YCCK and the like: not converted
        return false;
    }
    session->info.out_color_space = JCS_EXT_BGR;
    session->multiScan = jpeg_has_multiple_scans(&session->info) != 0;
    if (start) {
        // A multi-scan image is read here, scan by scan, into the library's
        // buffer, and put out from it: read whole, or down to where its
        // data end in its first scan, since all below is filling.
        session->info.buffered_image = session->multiScan ? TRUE : FALSE;
        (void)jpeg_start_decompress(&session->info);
        if (session->multiScan) {
            const auto common = reinterpret_cast<j_common_ptr>(&session->info);
            int read = JPEG_SUSPENDED;
            while (read != JPEG_REACHED_EOI
                   && !(session->error.dataEnded && session->error.linesHeld >= 0)) {
                OnProgress(common);
                read = jpeg_consume_input(&session->info);
            }
            (void)jpeg_start_output(&session->info, session->info.input_scan_number);
        }
    } else {
        jpeg_calc_output_dimensions(&session->info);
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
            session->error.code = kStopNoLines;
            return false;
        }
        done += read;
    }
    return true;
}

[[noreturn]] void Throw(const tSession& session)
{
    switch (session.error.code) {
    case kStopLayout:
        throw CJPEGException(std::string(), kImageStatusLayout);
    case kStopTooManyScans:
        throw CJPEGException(std::string(), kImageStatusTooManyScans);
    case kStopCancelled:
        throw CJPEGException(std::string(), kImageStatusCancelled);
    default:
        break;
    }
    if (session.error.code < 0) {
        throw CJPEGException(std::string(), kImageStatusReadFailed);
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
    if (m_stream != nullptr && std::fseek(m_stream, 0, SEEK_END) == 0) {
        m_fileLength = std::max<long>(0, std::ftell(m_stream));
        std::rewind(m_stream);
    }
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
    const auto session = std::make_unique<tSession>();
    try {
        Prepare(session.get());
        // The header alone: the output size needs no decoding, and a
        // progressive image would be read whole by the start.
        if (!Begin(session.get(), m_stream, MaxMemory(m_memoryLimit), false)) {
            Throw(*session);
        }
        width = session->info.output_width;
        height = session->info.output_height;
    } catch (const CJPEGException& e) {
        CloseStream();
        if (e.GetCode() == kImageStatusLayout) {
            return kImageStatusLayout;
        }
        // A header the file ends in: cut short (a download that stopped),
        // not damaged.
        return session->error.fileEnded ? kImageStatusHeaderCut : kImageStatusReadFailed;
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
    m_dataEnded = false;
    try {
        auto session = std::make_unique<tSession>();
        Prepare(session.get());
        // Progress and Cancel while the library reads: a progressive image
        // is read whole, scan by scan, before its first band comes.
        m_reading = true;
        m_readTotal = total;
        session->progress.user = this;
        session->progress.poll = [](void* user, const jpeg_decompress_struct& info) {
            return static_cast<tJPEGDecoder*>(user)->PollLibrary(info);
        };
        const bool begun = Begin(session.get(), m_stream, MaxMemory(m_memoryLimit), true);
        m_reading = false;
        if (!begun) {
            Throw(*session);
        }
        if (session->info.output_width != static_cast<JDIMENSION>(m_header.width)
            || session->info.output_height != static_cast<JDIMENSION>(height)) {
            return kImageStatusReadFailed;  // not the image Open saw
        }
        // A multi-scan image was read in the start: its bands are the second
        // half of the progress.
        const std::int64_t bandsFrom = session->multiScan ? total / 2 : 0;
        std::int64_t scanline = 0;
        // Once the data ran out, the rows below those they reached are the
        // library's filling: the decoding stops there, whatever the header
        // claims and the region asks.
        const auto heldEnds = [&session, &scanline] {
            const tSession::Error& error = session->error;
            return error.dataEnded && error.linesHeld >= 0 && scanline >= error.linesHeld;
        };
        m_dataEnded = session->error.dataEnded;
        while (scanline < height && status == kImageStatusOk && !heldEnds()) {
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
            m_dataEnded = session->error.dataEnded;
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
                const std::int64_t current =
                    bandsFrom == 0
                        ? m_bytesDone
                        : bandsFrom
                              + static_cast<std::int64_t>(static_cast<double>(m_bytesDone)
                                                          * static_cast<double>(total - bandsFrom)
                                                          / static_cast<double>(total));
                ReportProgress(0, total, current, status);
            }
        }
    } catch (const CJPEGException& e) {
        m_reading = false;
        if (e.GetCode() == kImageStatusCancelled) {
            return e.GetCode();  // the stream stays good for the next call
        }
        CloseStream();
        return e.GetCode();
    }
    return status;
}

bool tJPEGDecoder::PollLibrary(const jpeg_decompress_struct& info)
{
    if (!m_reading) {
        return true;  // the bands report their own progress
    }
    // The share of the file read so far: the library's buffer is not yet
    // consumed.
    std::int64_t consumed = 0;
    if (m_fileLength > 0) {
        const long position = std::ftell(m_stream);
        const auto buffered = static_cast<std::int64_t>(info.src->bytes_in_buffer);
        consumed = std::clamp<std::int64_t>(position - buffered, 0, m_fileLength);
    }
    // The reading is the first half of the progress, the bands the second.
    const std::int64_t current =
        m_fileLength > 0 ? static_cast<std::int64_t>(0.5 * static_cast<double>(m_readTotal)
                                                     * static_cast<double>(consumed)
                                                     / static_cast<double>(m_fileLength))
                         : 0;
    std::int32_t status = kImageStatusOk;
    ReportProgress(0, m_readTotal, current, status);
    return status == kImageStatusOk && !StopRequested();
}
