/*
 * Walks a shapefile record by record and hands each usable shape to virtual callbacks. The
 * constructor opens the file, mapped or buffered, and reads the header; ReadAll then loops over
 * the records, loading one into m_body with ReadBody and passing it to DeliverRecord, which picks
 * a decoder by the file's kind. The decoders check the stored counts against the bytes present
 * before they fill the shared point and part vectors, which the next record overwrites. The
 * progress callback is asked between and within records, and its answer travels back to ReadAll
 * through m_stopWithin.
 */
#include "readers/shape/ShapefileReader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kHeaderSize = 100;
constexpr std::int64_t kRecordHeaderSize = 8;

// The format mixes byte orders: the file code, the lengths and the record numbers are big-endian,
// while shape types, counts and coordinates are little-endian. Each byte is widened before the
// shift so that a high first byte cannot overflow a signed int.
std::uint32_t BigEndian32(const unsigned char* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8)
           | std::uint32_t{p[3]};
}

std::int32_t Little32(const unsigned char* p)
{
    const std::uint32_t v = std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8)
                            | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
    return static_cast<std::int32_t>(v);
}

double LittleDouble(const unsigned char* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) {
        v = (v << 8) | p[i];
    }
    double d = 0.0;
    // The bits are assembled by value and then copied, so the source needs no alignment.
    std::memcpy(&d, &v, sizeof d);
    return d;
}

// Null shapes (type 0) also fall to the default, so a file whose header names type 0 is marked as
// not valid.
std::int32_t KindOf(std::int32_t shapeType)
{
    switch (shapeType) {
    case 1:
        return tShapefileReader::kKindPoint;
    case 21:
        return tShapefileReader::kKindPointM;
    case 11:
        return tShapefileReader::kKindPointZ;
    case 8:
        return tShapefileReader::kKindMultiPoint;
    case 28:
        return tShapefileReader::kKindMultiPointM;
    case 18:
        return tShapefileReader::kKindMultiPointZ;
    case 3:
        return tShapefileReader::kKindPolyline;
    case 23:
        return tShapefileReader::kKindPolylineM;
    case 13:
        return tShapefileReader::kKindPolylineZ;
    case 5:
        return tShapefileReader::kKindPolygon;
    case 25:
        return tShapefileReader::kKindPolygonM;
    case 15:
        return tShapefileReader::kKindPolygonZ;
    default:
        return tShapefileReader::kKindUnsupported;
    }
}

// The content length in words a record must exceed to be read.
std::int64_t MinimumWords(std::int32_t kind)
{
    // The caller skips a record whose length is equal to or below this value. For a multipoint, 20
    // words are 40 bytes: type, box and count with no points. For a polyline, 24 words are 48
    // bytes: type, box, two counts and one part start, again without points. This is only a first
    // sieve; the Deliver methods make the exact size checks.
    switch (kind) {
    case tShapefileReader::kKindPoint:
    case tShapefileReader::kKindPointM:
    case tShapefileReader::kKindPointZ:
        return 4;
    case tShapefileReader::kKindMultiPoint:
    case tShapefileReader::kKindMultiPointM:
    case tShapefileReader::kKindMultiPointZ:
        return 20;
    default:
        return 24;
    }
}

}  // namespace

tShapefileReader::tShapefileReader(const QString& path, bool useMappedFile, std::size_t bufferSize)
{
    // Just one of the two file objects is made, and ReadAt chooses its path by which pointer is
    // set.
    bool open = false;
    if (useMappedFile) {
        m_mapped = std::make_unique<CMapFile>();
        open = m_mapped->Open(path);
    } else {
        m_buffered = std::make_unique<CFileCE>(bufferSize);
        open = m_buffered->Open(path, plat::FileAccess::Read, plat::FileShare::DenyWrite);
    }
    if (open) {
        ReadHeader();
    }
}

tShapefileReader::~tShapefileReader()
{
    if (m_mapped) {
        m_mapped->Close();
    }
    if (m_buffered) {
        m_buffered->Close();
    }
}

void tShapefileReader::SetProgressCallback(tProgress progress, void* user)
{
    m_progress = progress;
    m_progressUser = user;
}

bool tShapefileReader::ReadAt(std::int64_t offset, void* data, std::size_t size)
{
    // A short read counts as a failure, so callers never work on a partly filled block. The two
    // file classes report a seek differently: one by success, the other by the position reached.
    if (m_mapped) {
        return m_mapped->Seek(offset, plat::SeekFrom::Begin) && m_mapped->Read(data, size) == size;
    }
    if (m_buffered && m_buffered->IsOpen()) {
        return m_buffered->Seek(offset, plat::SeekFrom::Begin) == offset
               && m_buffered->Read(data, size) == size;
    }
    return false;
}

void tShapefileReader::ReadHeader()
{
    unsigned char h[kHeaderSize];
    if (!ReadAt(0, h, sizeof h)) {
        return;
    }
    m_fileCode = BigEndian32(h) == 9994;
    m_valid = m_fileCode;
    // Lengths in the file count 16-bit words. 50 words are the 100 bytes of the header itself, so
    // a file must be longer than that to hold a record.
    m_fileLength = BigEndian32(h + 24);
    if (m_fileLength <= 50) {
        m_valid = false;
    }
    m_version = Little32(h + 28);
    if (m_version != 1000) {
        m_valid = false;
    }
    m_kind = KindOf(Little32(h + 32));
    if (m_kind == kKindUnsupported) {
        m_valid = false;
    }
    // The remaining fields are filled in even when a check above has failed, so the bounds can be
    // available for a file that is not valid.
    m_boundsMin = {LittleDouble(h + 36), LittleDouble(h + 44)};
    m_boundsMax = {LittleDouble(h + 52), LittleDouble(h + 60)};
    m_boundsValid = true;
}

std::int32_t tShapefileReader::ReadAll()
{
    m_position = static_cast<std::int64_t>(kHeaderSize);
    OnBegin();
    // This relies on the numeric order of the kinds: those above kKindMultiPointM are refused
    // here. OnEnd is still called, so that it pairs with OnBegin on this path too.
    if (m_kind > kKindMultiPointM) {
        OnEnd();
        return kShapeStatusUnsupported;
    }
    std::int32_t status = 0;
    const std::int64_t realSize =
        m_mapped ? m_mapped->GetLength() : (m_buffered ? m_buffered->GetLength() : 0);
    // Nothing past the header's length counts, nor past the real end.
    const std::int64_t limit = std::min(m_fileLength * 2, realSize);
    for (;;) {
        const std::int64_t at = m_position;
        unsigned char h[12];
        if (at + kRecordHeaderSize > limit || !ReadAt(at, h, kRecordHeaderSize)) {
            break;
        }
        m_recordNumber = static_cast<std::int32_t>(BigEndian32(h));
        const std::int64_t words = BigEndian32(h + 4);
        const std::int64_t content = 2 * words;
        // The next position is set before any test, so each continue below moves on by at least
        // the 8 header bytes and the loop must end. A record at 100 with 10 words has 20 bytes of
        // content and puts the next one at 128.
        m_position = at + kRecordHeaderSize + content;
        // A last record that runs past the limit is cut to the bytes present and still tried; the
        // Deliver methods refuse it if its shape does not fit. At least 4 bytes are needed to read
        // the shape type.
        const std::int64_t available = std::min(content, limit - at - kRecordHeaderSize);
        if (words <= MinimumWords(m_kind) || available < 4) {
            continue;
        }
        m_recordStart = at;
        m_stopWithin = 0;
        // A failed read ends the loop but leaves the status at 0.
        if (!ReadBody(at + kRecordHeaderSize, available)) {
            break;
        }
        // After a stop inside ReadBody the body may be incomplete, so it is not decoded.
        if (m_stopWithin == 0) {
            const std::int32_t shapeType = Little32(m_body.data());
            // A null shape, or one of another type than the file's, is
            // passed over.
            if (shapeType == 0 || KindOf(shapeType) != m_kind) {
                continue;
            }
            const bool delivered = DeliverRecord(m_body.data() + 4, m_body.size() - 4);
            if (!delivered && m_stopWithin == 0) {
                continue;
            }
        }
        // A stop raised within the record takes precedence, and the callback is not asked again.
        // An answer of 1 reports a cancel; other non-zero answers end the reading with status 0.
        // Records skipped by a continue above do not reach this question.
        const std::int32_t answer = m_stopWithin != 0 ? m_stopWithin : Ask(m_position);
        if (answer != 0) {
            if (answer == 1) {
                status = kShapeStatusCancelled;
            }
            break;
        }
    }
    OnEnd();
    return status;
}

bool tShapefileReader::ReadBody(std::int64_t offset, std::int64_t size)
{
    // The bytes of kPointsPerAsk points at a time: only what is read is
    // filled, and the progress is asked between.
    constexpr std::int64_t kChunk = kPointsPerAsk * 16;
    m_body.clear();
    // The caller has cut size to the real end of the file, so a false length in a record cannot
    // reserve more than the file holds.
    m_body.reserve(static_cast<std::size_t>(size));
    for (std::int64_t done = 0; done < size;) {
        const std::int64_t n = std::min(kChunk, size - done);
        m_body.resize(static_cast<std::size_t>(done + n));
        if (!ReadAt(offset + done, m_body.data() + done, static_cast<std::size_t>(n))) {
            return false;
        }
        done += n;
        // Nothing is asked after the last piece, since ReadAll goes on to the record itself. A
        // stop still returns true: false means a failed read only, and the caller looks at
        // m_stopWithin.
        if (done < size) {
            m_stopWithin = Ask(m_recordStart);
            if (m_stopWithin != 0) {
                break;  // the rest of the record is not read
            }
        }
    }
    return true;
}

bool tShapefileReader::DeliverRecord(const unsigned char* body, std::size_t size)
{
    const auto bytes = static_cast<std::int64_t>(size);
    // Cleared for each record so that a shape without z values or measures does not show the
    // ranges of the one before.
    m_zMin = m_zMax = m_mMin = m_mMax = 0.0;
    // The body starts after the 4-byte shape type, so offsets in the decoders count from there.
    // The M kinds share the plain decoders: their x and y are delivered and their measures are not
    // read.
    switch (m_kind) {
    case kKindPoint:
    case kKindPointM:
        return DeliverPoint(body, bytes);
    case kKindPointZ:
        return DeliverPointZ(body, bytes);
    case kKindMultiPoint:
    case kKindMultiPointM:
    case kKindMultiPointZ:
        return DeliverMultiPoint(body, bytes);
    default:
        return DeliverPartedShape(body, bytes);
    }
}

bool tShapefileReader::DeliverPoint(const unsigned char* body, std::int64_t bytes)
{
    if (bytes < 16) {
        return false;
    }
    OnPointShape({LittleDouble(body), LittleDouble(body + 8)});
    return true;
}

bool tShapefileReader::DeliverPointZ(const unsigned char* body, std::int64_t bytes)
{
    if (bytes < 24) {
        return false;
    }
    // A measure only where the length holds one.
    const double m = bytes >= 32 ? LittleDouble(body + 24) : 0.0;
    OnPointZShape(LittleDouble(body), LittleDouble(body + 8), LittleDouble(body + 16), m);
    return true;
}

bool tShapefileReader::DeliverMultiPoint(const unsigned char* body, std::int64_t bytes)
{
    if (bytes < 36) {
        return false;
    }
    m_recordMin = {LittleDouble(body), LittleDouble(body + 8)};
    m_recordMax = {LittleDouble(body + 16), LittleDouble(body + 24)};
    const std::int64_t n = Little32(body + 32);
    const bool z = m_kind == kKindMultiPointZ;
    // The count is widened to 64 bits, so these sums cannot overflow. With n = 3 the points end at
    // 36 + 48 = 84 and the z block, a range of 16 bytes and 3 values, at 84 + 16 + 24 = 124.
    const std::int64_t pointsEnd = 36 + 16 * n;
    const std::int64_t zEnd = pointsEnd + 16 + 8 * n;
    if (n < 0 || (z ? zEnd : pointsEnd) > bytes) {
        return false;
    }
    if (!z) {
        ReadPoints2(body + 36, n);
        // The points are incomplete after a stop, so the callback is left out, yet the record
        // counts as delivered and ReadAll finds the stop by itself.
        if (!IsStopped()) {
            OnMultiPointShape(m_points2.data(), static_cast<std::int32_t>(n));
        }
        return true;
    }
    ReadPoints4(body, 36, n, bytes);
    if (!IsStopped()) {
        OnMultiPointZShape(m_points4.data(), static_cast<std::int32_t>(n));
    }
    return true;
}

// The polyline and polygon families.
bool tShapefileReader::DeliverPartedShape(const unsigned char* body, std::int64_t bytes)
{
    if (bytes < 40) {
        return false;
    }
    m_recordMin = {LittleDouble(body), LittleDouble(body + 8)};
    m_recordMax = {LittleDouble(body + 16), LittleDouble(body + 24)};
    const std::int64_t p = Little32(body + 32);
    const std::int64_t n = Little32(body + 36);
    const bool z = m_kind == kKindPolylineZ || m_kind == kKindPolygonZ;
    // The part starts lie between the counts and the points. With p = 2 and n = 7 the points begin
    // at 48 and end at 160, and the z block ends at 160 + 16 + 56 = 232.
    const std::int64_t pointsAt = 40 + 4 * p;
    const std::int64_t pointsEnd = pointsAt + 16 * n;
    const std::int64_t zEnd = pointsEnd + 16 + 8 * n;
    if (p < 0 || n < 0 || (z ? zEnd : pointsEnd) > bytes) {
        return false;
    }
    if (!ReadParts(body + 40, p, n)) {
        return false;
    }
    const auto count = static_cast<std::int32_t>(n);
    const auto partCount = static_cast<std::int32_t>(p);
    if (!z) {
        ReadPoints2(body + pointsAt, n);
        if (IsStopped()) {
            return true;
        }
        if (m_kind == kKindPolygon || m_kind == kKindPolygonM) {
            OnPolygonShape(m_points2.data(), count, m_parts.data(), partCount);
        } else {
            OnPolylineShape(m_points2.data(), count, m_parts.data(), partCount);
        }
        return true;
    }
    ReadPoints4(body, pointsAt, n, bytes);
    if (IsStopped()) {
        return true;
    }
    if (m_kind == kKindPolygonZ) {
        OnPolygonZShape(m_points4.data(), count, m_parts.data(), partCount);
    } else {
        OnPolylineZShape(m_points4.data(), count, m_parts.data(), partCount);
    }
    return true;
}

bool tShapefileReader::ReadParts(const unsigned char* starts, std::int64_t p, std::int64_t n)
{
    m_parts.resize(static_cast<std::size_t>(p));
    for (std::int64_t i = 0; i < p; ++i) {
        const std::int32_t start = Little32(starts + 4 * i);
        const std::int32_t previous = i == 0 ? 0 : m_parts[static_cast<std::size_t>(i - 1)];
        // The starts must begin at 0, never fall and stay below n, which lets a callback use them
        // as indexes without further checks. With n = 7, starts 0, 4, 4 pass with an empty part,
        // while 0, 5, 4 fail. A record with parts but no points fails as well, because 0 is not
        // below 0.
        if ((i == 0 && start != 0) || start < previous || start >= n) {
            return false;
        }
        m_parts[static_cast<std::size_t>(i)] = start;
    }
    return true;
}

void tShapefileReader::ReadPoints2(const unsigned char* q, std::int64_t n)
{
    // The vector is reused from record to record, so after an early return its tail may hold older
    // points; callers test IsStopped before using it.
    m_points2.resize(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i, q += 16) {
        m_points2[static_cast<std::size_t>(i)] = {LittleDouble(q), LittleDouble(q + 8)};
        AskWithinRecord(i);
        if (IsStopped()) {
            return;
        }
    }
}

void tShapefileReader::ReadPoints4(const unsigned char* body,
                                   std::int64_t pointsAt,
                                   std::int64_t n,
                                   std::int64_t bytes)
{
    const std::int64_t pointsEnd = pointsAt + 16 * n;
    const std::int64_t zEnd = pointsEnd + 16 + 8 * n;
    // The caller has made sure that the z block fits, but measures are optional and count only if
    // their whole block is there. With the points at 36 and n = 2, they end at 68, the z block at
    // 100, and measures need 132 bytes. Otherwise each m is 0 and the m range keeps the zeros set
    // by DeliverRecord.
    const bool measures = zEnd + 16 + 8 * n <= bytes;
    m_zMin = LittleDouble(body + pointsEnd);
    m_zMax = LittleDouble(body + pointsEnd + 8);
    if (measures) {
        m_mMin = LittleDouble(body + zEnd);
        m_mMax = LittleDouble(body + zEnd + 8);
    }
    m_points4.resize(static_cast<std::size_t>(n));
    const unsigned char* q = body + pointsAt;
    for (std::int64_t i = 0; i < n; ++i, q += 16) {
        const std::int64_t k = 8 * i;
        // Gathers one point from up to three separate arrays: x and y as pairs, then z and m, each
        // array behind its own 16-byte range.
        m_points4[static_cast<std::size_t>(i)] = {
            LittleDouble(q), LittleDouble(q + 8), LittleDouble(body + pointsEnd + 16 + k),
            measures ? LittleDouble(body + zEnd + 16 + k) : 0.0};
        AskWithinRecord(i);
        if (IsStopped()) {
            return;
        }
    }
}
