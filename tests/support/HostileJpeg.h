#pragma once

// JPEG files made in a test: small honest ones, and the hostile forms made
// from them (a header that claims a far larger image than the file holds,
// a progressive image of thousands of scans, restart intervals without
// data).

#include <QByteArray>

// clang-format off
#include <cstdio>  // before jpeglib.h, which uses FILE without including it
#include <jpeglib.h>
// clang-format on

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace velmor::test {

/// A colour JPEG of `width` × `height`, progressive (the library's simple
/// progression) or baseline: a pattern, or one flat colour whose scans take
/// a few bytes each however large the image. With `restartRows`, a restart
/// marker after every that many rows of blocks.
inline QByteArray EncodeJpeg(int width,
                             int height,
                             bool progressive,
                             bool flat = false,
                             int restartRows = 0)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &memory, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (progressive) {
        jpeg_simple_progression(&info);
    }
    info.restart_in_rows = restartRows;
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
    while (info.next_scanline < info.image_height) {
        const auto y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < width; ++x) {
            JSAMPLE* pixel = row.data() + static_cast<std::size_t>(x) * 3;
            pixel[0] = static_cast<JSAMPLE>(flat ? 90 : (x * 7 + y) & 0xFF);
            pixel[1] = static_cast<JSAMPLE>(flat ? 140 : (y * 5) & 0xFF);
            pixel[2] = static_cast<JSAMPLE>(flat ? 60 : ((x ^ y) * 3) & 0xFF);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(memory), static_cast<qsizetype>(size));
    std::free(memory);
    return bytes;
}

/// The file with its frame header saying `width` × `height`; the scans stay
/// those of the small image, so the file ends long before the image would.
inline QByteArray WithClaimedSize(QByteArray jpeg, int width, int height)
{
    for (const char sof : {'\xC0', '\xC2'}) {
        const qsizetype at = jpeg.indexOf(QByteArray("\xFF", 1) + sof);
        if (at > 0) {
            // marker, length (2), precision (1), height (2), width (2)
            jpeg[at + 5] = static_cast<char>((height >> 8) & 0xFF);
            jpeg[at + 6] = static_cast<char>(height & 0xFF);
            jpeg[at + 7] = static_cast<char>((width >> 8) & 0xFF);
            jpeg[at + 8] = static_cast<char>(width & 0xFF);
            return jpeg;
        }
    }
    return {};
}

/// The file with its last scan given `copies` more times before the end of
/// the image: a progressive image of that many more scans, each of which the
/// library reads over the whole image (it warns of the bogus progression and
/// goes on). An FF DA pair never occurs inside entropy-coded data. With
/// `cut`, each copy keeps its header and half of its data: the library meets
/// the next scan's marker before the data it wants, warns of data that ended
/// early, and goes on.
inline QByteArray WithRepeatedLastScan(const QByteArray& jpeg, int copies, bool cut = false)
{
    const qsizetype sos = jpeg.lastIndexOf(QByteArray("\xFF\xDA", 2));
    const qsizetype eoi = jpeg.size() - 2;
    if (sos < 0 || !jpeg.endsWith(QByteArray("\xFF\xD9", 2))) {
        return {};
    }
    QByteArray scan = jpeg.mid(sos, eoi - sos);
    if (cut && scan.size() > 4) {
        // marker (2), length (2) counting itself and the header that follows
        const qsizetype header =
            2 + ((static_cast<unsigned char>(scan[2]) << 8) | static_cast<unsigned char>(scan[3]));
        scan = scan.left(header + (scan.size() - header) / 2);
    }
    QByteArray out = jpeg.left(eoi);
    out.reserve(out.size() + scan.size() * copies + 2);
    for (int i = 0; i < copies; ++i) {
        out += scan;
    }
    out += QByteArray("\xFF\xD9", 2);
    return out;
}

/// The offset of the first scan's coded data; -1 without a scan.
inline qsizetype ScanData(const QByteArray& jpeg)
{
    const qsizetype sos = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    if (sos < 0 || sos + 4 > jpeg.size()) {
        return -1;
    }
    return sos + 2
           + ((static_cast<unsigned char>(jpeg[sos + 2]) << 8)
              | static_cast<unsigned char>(jpeg[sos + 3]));
}

/// The file with `bytes` put in at the start of the first scan's restart
/// interval `interval` (counted from 0), after the marker before it; empty
/// where the scan has fewer intervals.
inline QByteArray WithBytesInInterval(const QByteArray& jpeg, int interval, const QByteArray& bytes)
{
    qsizetype at = ScanData(jpeg);
    for (int i = 0; at >= 0 && i < interval; ++i) {
        // The next restart marker: FF D0 .. FF D7 (no coded byte is FF D0).
        qsizetype next = at;
        do {
            next = jpeg.indexOf('\xFF', next);
            if (next < 0 || next + 1 >= jpeg.size()) {
                return {};
            }
            ++next;
        } while ((static_cast<unsigned char>(jpeg[next]) & 0xF8) != 0xD0);
        at = next + 1;
    }
    return at < 0 ? QByteArray() : jpeg.left(at) + bytes + jpeg.mid(at);
}

/// The baseline file with a restart marker put into the middle of its scan's
/// coded data, where the frame has no restart interval: the library never
/// takes up the data after it, and fills the rest of the image.
inline QByteArray WithStrayRestartMarker(const QByteArray& jpeg)
{
    const qsizetype data = ScanData(jpeg);
    if (data < 0 || jpeg.left(data).contains(QByteArray("\xFF\xDD", 2))) {
        return {};
    }
    qsizetype at = data + (jpeg.size() - 2 - data) / 2;
    while (static_cast<unsigned char>(jpeg[at - 1]) == 0xFF) {
        ++at;  // not inside a coded FF 00
    }
    return jpeg.left(at) + QByteArray("\xFF\xD0", 2) + jpeg.mid(at);
}

/// The baseline file with the coded data of its restart intervals
/// [`from`, `to`) taken out, their markers kept: the library reads each as
/// an interval cut short and fills it. Intervals are counted from 0.
inline QByteArray WithEmptyIntervals(const QByteArray& jpeg, int from, int to)
{
    const qsizetype data = ScanData(jpeg);
    if (data < 0) {
        return {};
    }
    QByteArray out = jpeg.left(data);
    int interval = 0;
    for (qsizetype i = data; i < jpeg.size(); ++i) {
        const auto byte = static_cast<unsigned char>(jpeg[i]);
        const auto next = i + 1 < jpeg.size() ? static_cast<unsigned char>(jpeg[i + 1]) : 0;
        if (byte == 0xFF && next != 0x00 && next != 0xFF) {
            // A marker: a restart ends an interval, any other the scan.
            if (next < 0xD0 || next > 0xD7) {
                out += jpeg.mid(i);
                break;
            }
            out += jpeg.mid(i, 2);
            ++interval;
            ++i;
            continue;
        }
        if (interval < from || interval >= to) {
            out += jpeg[i];
        }
    }
    return out;
}

/// A grey baseline file of `width` × `height` whose scan is nothing but the
/// restart markers between its intervals of `interval` blocks: a few bytes
/// for any size, every interval empty.
inline QByteArray EmptyIntervalsJpeg(int width, int height, int interval)
{
    const auto word = [](int value) {
        return QByteArray(1, static_cast<char>((value >> 8) & 0xFF))
               + QByteArray(1, static_cast<char>(value & 0xFF));
    };
    QByteArray out("\xFF\xD8", 2);
    // One quantisation table of ones.
    out += QByteArray("\xFF\xDB\x00\x43\x00", 5) + QByteArray(64, '\x01');
    out += QByteArray("\xFF\xC0\x00\x0B\x08", 5) + word(height) + word(width)
           + QByteArray("\x01\x01\x11\x00", 4);
    // DC and AC tables of one code each, one bit long: difference 0, end of block.
    for (const char table : {'\x00', '\x10'}) {
        out += QByteArray("\xFF\xC4\x00\x14", 4) + QByteArray(1, table) + QByteArray(1, '\x01')
               + QByteArray(15, '\x00') + QByteArray(1, '\x00');
    }
    out += QByteArray("\xFF\xDD\x00\x04", 4) + word(interval);
    out += QByteArray("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
    const std::int64_t blocks = ((std::int64_t{width} + 7) / 8) * ((std::int64_t{height} + 7) / 8);
    const std::int64_t intervals = (blocks + interval - 1) / interval;
    for (std::int64_t i = 0; i + 1 < intervals; ++i) {
        out += QByteArray(1, '\xFF') + QByteArray(1, static_cast<char>(0xD0 + i % 8));
    }
    out += QByteArray("\xFF\xD9", 2);
    return out;
}

}  // namespace velmor::test
