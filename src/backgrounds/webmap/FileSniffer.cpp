/*
 * Decides a file's kind from its leading bytes. Both modes end in SniffBytes: file mode first
 * reads up to kHeadSize bytes into a local buffer, memory mode passes its block straight on.
 * SniffBytes tries binary signatures first, then the looser text tests for DXF and markup, and the
 * first match wins, so the order of the tests is part of the result. The helpers check their
 * offsets against the block's size, so a short or empty block gives a kind and not an overrun.
 */
#include "backgrounds/webmap/FileSniffer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

using tBytes = std::span<const unsigned char>;

/// The bytes at `offset`, `size` of them, as far as the block holds them:
/// a test that reads past the end compares what was read.
bool StartsWith(tBytes bytes, std::size_t offset, std::string_view text)
{
    if (offset + text.size() > bytes.size()) {
        return false;
    }
    return std::memcmp(bytes.data() + offset, text.data(), text.size()) == 0;
}

/// Little-endian value of `width` bytes at `offset`; missing bytes read 0.
std::uint32_t Little(tBytes bytes, std::size_t offset, std::size_t width)
{
    // The first byte is the lowest: E8 03 00 00 gives 0xE8 + 0x03 * 256 = 1000.
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const std::size_t at = offset + i;
        const std::uint32_t byte = at < bytes.size() ? bytes[at] : 0U;
        value |= byte << (8 * i);
    }
    return value;
}

int SniffShapefile(tBytes bytes)
{
    return Little(bytes, 28, 4) == 1000 ? tFileSniffer::kShapefile
                                        : tFileSniffer::kShapefileOtherVersion;
}

/// ASCII DXF: a first line that holds a group code from 0 to 1100. Answers
/// 0 when it is not one.
int SniffAsciiDxf(tBytes bytes)
{
    const std::size_t size = std::min(bytes.size(), tFileSniffer::kHeadSize);
    std::size_t end = 0;
    while (end < size && bytes[end] != '\r' && bytes[end] != '\n') {
        ++end;
    }
    std::string line(reinterpret_cast<const char*>(bytes.data()), end);
    // The line stops at the first NUL, as a C string read would.
    line.resize(std::strlen(line.c_str()));
    int code = 0;
    // The %d skips leading blanks and ignores what follows the digits, so "  0" passes as code 0.
    // An empty line or one that starts with a letter or '<' yields no number and leaves the block
    // to the markup test.
    if (std::sscanf(line.c_str(), "%d", &code) != 1 || code < 0 || code > 1100) {
        return 0;
    }
    // The number was there but no line end within the head, so the DXF flavour cannot be told.
    // This answer is not 0, so SniffBytes returns it without trying markup.
    if (end == size) {
        return tFileSniffer::kUnknown;
    }
    if (bytes[end] == '\n') {
        return tFileSniffer::kDxfLf;
    }
    // A CR in the last byte looked at counts as a lone CR, since the byte after it is not
    // examined.
    return end + 1 < size && bytes[end + 1] == '\n' ? tFileSniffer::kDxfCrLf : tFileSniffer::kDxfCr;
}

/// Where the markup starts: after a UTF-8 byte-order mark and white space.
std::size_t MarkupStart(tBytes bytes)
{
    std::size_t at = StartsWith(bytes, 0, "\xEF\xBB\xBF") ? 3 : 0;
    while (at < bytes.size()
           && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n')) {
        ++at;
    }
    return at;
}

int SniffMarkup(tBytes bytes)
{
    const std::size_t start = MarkupStart(bytes);
    if (StartsWith(bytes, start, "<?xml") || StartsWith(bytes, start, "<?XML")) {
        return tFileSniffer::kXml;
    }
    std::string upper;
    // Upper-casing a short prefix makes the HTML test ignore case; 17 characters cover the longest
    // text compared, which has 14.
    for (std::size_t i = start; i < bytes.size() && upper.size() < 17; ++i) {
        upper.push_back(static_cast<char>(std::toupper(bytes[i])));
    }
    if (upper.starts_with("<HTML>") || upper.starts_with("<!DOCTYPE HTML")) {
        return tFileSniffer::kHtml;
    }
    return tFileSniffer::kUnknown;
}

}  // namespace

tFileSniffer::tFileSniffer(std::string path)
    : m_path(std::move(path))
    , m_fileMode(true)
{}

tFileSniffer::tFileSniffer(std::span<const unsigned char> block)
    : m_block(block)
    , m_fileMode(false)
{}

int tFileSniffer::Sniff() const
{
    if (!m_fileMode) {
        return SniffBytes(m_block);
    }
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return kUnreadable;
    }
    std::array<unsigned char, kHeadSize> head{};
    std::size_t got = 0;
    // A read may deliver fewer bytes than asked for, so it is repeated until the head is full or
    // the file ends.
    while (got < head.size()) {
        const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ::close(fd);
            return kUnreadable;  // a folder, or a read error
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Only the bytes really read are passed on; the zeros behind them would otherwise count as
    // content.
    return SniffBytes(tBytes(head.data(), got));
}

int tFileSniffer::SniffBytes(std::span<const unsigned char> head)
{
    if (StartsWith(head, 0, "\xFF\xD8\xFF")) {
        return kJpeg;
    }
    if (StartsWith(head, 0, "AutoCAD Binary DXF")) {
        return kDxfBinary;
    }
    if (StartsWith(head, 0, "msid")) {
        return kMrSid;
    }
    // The file starts with 00 00 27 0A, which is 9994 in big-endian order, the shapefile file
    // code.
    if (head.size() >= 4 && Little(head, 0, 4) == 0x0A270000U) {
        return SniffShapefile(head);
    }
    if (!head.empty() && head[0] == 0 && Little(head, 1, 4) == 0xFFDDCCAAU) {
        return Little(head, 5, 2) > 6 ? kDuduNewer : kDuduOlder;
    }
    if (head.size() >= 2 && Little(head, 0, 2) == 255) {
        // Read as signed: FF FF is -1 and counts as older, 331 is still older, 332 is newer.
        const auto version = static_cast<std::int16_t>(Little(head, 4, 2));
        return version > 331 ? kRvxNewer : kRvxOlder;
    }
    // A BMP file header is 14 bytes long, so a shorter block that starts with "BM" goes on to the
    // later tests.
    if (head.size() >= 14 && StartsWith(head, 0, "BM")) {
        return kBmp;
    }
    if (StartsWith(head, 0, "MM") || StartsWith(head, 0, "II")) {
        return kTiff;
    }
    if (const int dxf = SniffAsciiDxf(head); dxf != 0) {
        return dxf;
    }
    return SniffMarkup(head);
}
