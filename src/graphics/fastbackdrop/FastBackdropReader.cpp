/*
 * Decodes a binary drawing from a QIODevice into a tBackdropDisplayList. ReadHeader must succeed
 * in reading the header and any owner data before ReadRecords will run; ReadRecords then takes one
 * tag at a time and hands it to ReadRecord, which picks the routine for that tag. Bytes flow from
 * the device through tInput into small arrays, and tFields picks the values out of those. Each
 * decoded primitive goes through Keep, which counts it, drops it if a coordinate is not finite,
 * and notes whether the finished list has to be reordered. Unknown tags carry their own size and
 * are skipped.
 */
#include "graphics/fastbackdrop/FastBackdropReader.h"

#include "graphics/fastbackdrop/BackdropDisplayList.h"
#include "graphics/fastbackdrop/FastBackdropPrimitives.h"
#include "graphics/fastbackdrop/FastBackdropText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

namespace {

/// Bytes asked of the device at a time once the records are read.
constexpr qint64 kChunk = qint64{256} * 1024;
/// The smallest primitive record (a point): no file holds more primitives
/// than its bytes divided by this.
constexpr std::uint64_t kSmallestRecord = 19;
// Two doubles, x then y.
constexpr std::size_t kPointBytes = 16;

/// Little-endian fields from a record's bytes, read whole before.
class tFields
{
public:
    // Only a view is kept, so the bytes must outlive this object. Nothing here checks bounds: the
    // caller must supply a span at least as long as the fields it goes on to read.
    explicit tFields(std::span<const std::uint8_t> bytes)
        : m_bytes(bytes)
    {}
    std::uint8_t Byte() { return m_bytes[m_at++]; }
    // Copying through raw avoids an unaligned access, since fields are packed at odd offsets: in a
    // segment the first double starts at byte 4.
    template <class T>
    T Number()
    {
        std::array<std::uint8_t, sizeof(T)> raw{};
        std::memcpy(raw.data(), m_bytes.data() + m_at, sizeof(T));
        m_at += sizeof(T);
        // The copy is reversed, not the source bytes, so the span stays as read.
        if constexpr (std::endian::native == std::endian::big) {
            std::reverse(raw.begin(), raw.end());
        }
        T value{};
        std::memcpy(&value, raw.data(), sizeof(T));
        return value;
    }
    // x is read in a statement of its own, so that it plainly comes before y in the file.
    QPointF Point()
    {
        const auto x = Number<double>();
        return {x, Number<double>()};
    }
    tExtents Extent()
    {
        tExtents e;
        e.x1 = Number<double>();
        e.y1 = Number<double>();
        e.x2 = Number<double>();
        e.y2 = Number<double>();
        return e;
    }
    tFbkPen Pen()
    {
        tFbkPen pen;
        pen.colour = Byte();
        pen.width = Byte();
        pen.pattern = Byte();
        return pen;
    }
    tFbkFillBytes Fill()
    {
        tFbkFillBytes fill;
        fill.colour = Byte();
        fill.kind = Byte();
        fill.transparent = Byte();
        return fill;
    }
    tFbkMarkerBytes Marker()
    {
        tFbkMarkerBytes marker;
        marker.shape = Byte();
        marker.colour = Byte();
        marker.size = Byte();
        marker.mode = Byte();
        return marker;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

// NaN or infinity would spoil the ordering by left edge and the width comparison in Keep, so each
// primitive is tested with these overloads first.
bool Finite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

bool Finite(const tExtents& e)
{
    return std::isfinite(e.x1) && std::isfinite(e.y1) && std::isfinite(e.x2) && std::isfinite(e.y2);
}

// True for an empty list, so a primitive with no points depends on its extent alone.
bool Finite(std::span<const QPointF> points)
{
    return std::all_of(points.begin(), points.end(), [](const QPointF& p) { return Finite(p); });
}

/// The bytes after the tag of the fixed part of each primitive record; the
/// list and text records' counted arrays follow theirs.
std::size_t FixedSize(std::uint8_t tag)
{
    // Each size is the sum of what ReadPrimitive or ReadListPrimitive takes from the fixed part,
    // and must change with them. A segment is layer 1 + pen 3 + two points 32 = 36; an area is
    // layer 1 + pen 3 + fill 3 + marker 4 + extent 32 + count 2 = 45.
    switch (tag) {
    case kFbkTagPoint:
        return 18;
    case kFbkTagSegment:
        return 36;
    case kFbkTagArc:
        return 97;
    case kFbkTagCircle:
        return 60;
    case kFbkTagPolyline:
        return 38;
    case kFbkTagFilledPolyline:
        return 41;
    case kFbkTagText:
    case kFbkTagTextAlternate:
        return 61;
    case kFbkTagSymbol:
        return 50;
    case kFbkTagPolygon:
        return 42;
    case kFbkTagArea:
        return 45;
    default:
        // Zero means "not a primitive"; ReadRecord then treats the record as one that states its
        // own size.
        return 0;
    }
}

}  // namespace

/// The file through a buffer: one request to the device per chunk, never
/// one per field. Knows how many bytes the file has left, so that no size
/// read from it is trusted beyond them.
class tFastBackdropReader::tInput
{
public:
    explicit tInput(QIODevice& device)
        : m_device(device)
    {
        // A sequential device has no size to subtract from, so what is available now counts as the
        // whole rest of the file.
        m_deviceLeft = device.isSequential() ? device.bytesAvailable()
                                             : std::max<qint64>(0, device.size() - device.pos());
    }

    /// Bytes of the file not read yet.
    [[nodiscard]] std::uint64_t Left() const
    {
        // Unread buffer bytes plus what the device still holds. Refill moves bytes from the second
        // part to the first, so the sum changes only when bytes are consumed or a device read
        // falls short.
        return static_cast<std::uint64_t>(m_buffer.size() - m_at)
               + static_cast<std::uint64_t>(std::max<qint64>(0, m_deviceLeft));
    }
    /// Once set, the device is asked for whole chunks (before: for exactly
    /// what is read, so that a refused header has read only its first
    /// bytes).
    void UseChunks() { m_chunked = true; }

    /// False when the file ends first; what was there is copied.
    [[nodiscard]] bool Read(void* out, std::size_t size)
    {
        auto* to = static_cast<char*>(out);
        while (size > 0) {
            // Refill replaces the buffer, so it may run only when every buffered byte has been
            // used. A read that spans two chunks takes the tail of the first, then goes round
            // again for the rest.
            if (m_at == m_buffer.size() && !Refill(size)) {
                return false;
            }
            const std::size_t n = std::min(size, m_buffer.size() - m_at);
            std::memcpy(to, m_buffer.data() + m_at, n);
            m_at += n;
            to += n;
            size -= n;
        }
        return true;
    }
    template <std::size_t N>
    [[nodiscard]] bool Read(std::array<std::uint8_t, N>& bytes)
    {
        return Read(bytes.data(), N);
    }
    /// False, at the end of the file, when it ends first.
    [[nodiscard]] bool Skip(std::uint64_t size)
    {
        // The device already stands past the buffered bytes, so those are used up first and only
        // the remainder moves the device. With 10 bytes buffered and 30 on the device, Skip(25)
        // uses the 10 and moves the device by 15; Skip(100) moves it by 30, leaves nothing and
        // returns false.
        const std::size_t inBuffer = std::min<std::uint64_t>(size, m_buffer.size() - m_at);
        m_at += inBuffer;
        size -= inBuffer;
        if (size == 0) {
            return true;
        }
        const bool whole = size <= static_cast<std::uint64_t>(std::max<qint64>(0, m_deviceLeft));
        const qint64 step = whole ? static_cast<qint64>(size) : std::max<qint64>(0, m_deviceLeft);
        if (m_device.isSequential()) {
            m_device.skip(step);
        } else {
            (void)m_device.seek(m_device.pos() + step);
        }
        m_deviceLeft -= step;
        return whole;
    }

private:
    bool Refill(std::size_t wanted)
    {
        if (m_deviceLeft <= 0) {
            return false;
        }
        // With chunks on and 300000 bytes left, a request for 1 byte asks for 262144, and the next
        // refill for the remaining 37856. Without chunks, a request for 7 asks for 7.
        const qint64 ask = std::min<qint64>(
            m_deviceLeft, m_chunked ? std::max<qint64>(kChunk, static_cast<qint64>(wanted))
                                    : static_cast<qint64>(wanted));
        m_buffer.resize(static_cast<std::size_t>(ask));
        const qint64 got = m_device.read(m_buffer.data(), ask);
        m_buffer.resize(static_cast<std::size_t>(std::max<qint64>(0, got)));
        m_at = 0;
        // An error or an empty read counts as the end of the file. Left() then drops to 0, which
        // is what ends the loop in ReadRecords.
        m_deviceLeft = got > 0 ? m_deviceLeft - got : 0;
        return got > 0;
    }

    QIODevice& m_device;
    std::vector<char> m_buffer;
    std::size_t m_at = 0;
    qint64 m_deviceLeft = 0;
    bool m_chunked = false;
};

// Both the device and the target are held by reference and must outlive the reader.
tFastBackdropReader::tFastBackdropReader(QIODevice& file, tBackdropDisplayList& target)
    : m_input(std::make_unique<tInput>(file))
    , m_target(target)
{}

// Defined here because the unique_ptr needs the complete tInput to destroy it.
tFastBackdropReader::~tFastBackdropReader() = default;

// A callback set here replaces OnProgress; passing null goes back to OnProgress. A nonzero return
// from the callback cancels the reading.
void tFastBackdropReader::SetProgress(tProgress progress, void* user)
{
    m_progress = progress;
    m_progressUser = user;
}

QString tFastBackdropReader::GetDescription() const
{
    return FbkDecodeText(m_header.GetDescription());
}

// An owner block of size zero gives the same answer as none at all: false, with data left
// untouched.
bool tFastBackdropReader::GetOwnerData(QByteArray& data) const
{
    if (m_ownerData.isEmpty()) {
        return false;
    }
    data = m_ownerData;
    return true;
}

std::uint32_t tFastBackdropReader::ReadHeader()
{
    std::array<std::uint8_t, kFbkHeaderSize> bytes{};
    // The first 7 bytes are read and judged alone, so a file of another kind is told apart (bad
    // signature) from one of this kind that is cut short (bad record).
    if (!m_input->Read(bytes.data(), 7)) {
        return kFbkStatusBadSignature;
    }
    tFbkHeader header;
    if (header.Decode(std::span<const std::uint8_t>(bytes.data(), 7)) == kFbkStatusBadSignature) {
        return kFbkStatusBadSignature;
    }
    if (!m_input->Read(bytes.data() + 7, kFbkHeaderSize - 7)) {
        return kFbkStatusBadRecord;
    }
    // This status is held back until the owner data is read, so that on return the input stands at
    // the first record.
    const tFbkStatus status = header.Decode(bytes);
    m_header = header;
    m_consumed = kFbkHeaderSize;
    if (m_header.HasOwnerData()) {
        std::array<std::uint8_t, 5> frame{};
        if (!m_input->Read(frame)) {
            return kFbkStatusBadRecord;
        }
        tFields fields(frame);
        (void)fields.Byte();  // the tag, 28 as written
        const auto size = fields.Number<std::uint32_t>();
        // Checked before the allocation, so a corrupt size cannot ask for more memory than the
        // file has bytes.
        if (size > m_input->Left()) {
            return kFbkStatusBadRecord;
        }
        QByteArray data(static_cast<qsizetype>(size), '\0');
        if (!m_input->Read(data.data(), size)) {
            return kFbkStatusBadRecord;
        }
        m_ownerData = data;
        // The 5 are the tag and the 32-bit size; m_consumed has to match the file position for the
        // progress reports.
        m_consumed += 5 + std::uint64_t{size};
    }
    // Set only when the owner data was read in full, since after a short read the input no longer
    // stands at a record.
    m_headerRead = true;
    return status;
}

std::uint32_t tFastBackdropReader::ReadRecords(std::uint8_t /*option*/)
{
    if (!m_headerRead) {
        return kFbkStatusBadRecord;
    }
    m_input->UseChunks();
    // Room for the header's count, but never for more primitives than the
    // file's bytes can hold.
    const auto room = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(m_header.objectCount, m_input->Left() / kSmallestRecord));
    // A width that is not a number, or negative, is measured instead.
    const double width = m_header.largestWidth;
    // The target is given 0.0 in place of an unusable width, and m_tooWide starts out true, so
    // that Reorder runs at the end even if the records are in order.
    const bool widthUsable = std::isfinite(width) && width >= 0.0;
    m_target.CreatePrimitiveList(m_header.extent, room, widthUsable ? width : 0.0);
    m_recordsRead = 0;
    m_nonFinite = 0;
    m_outOfOrder = false;
    m_tooWide = !widthUsable;
    // Minus infinity, so the first primitive cannot count as out of order.
    m_lastLeft = -std::numeric_limits<double>::infinity();
    std::uint32_t result = kFbkStatusOk;
    for (;;) {
        std::uint8_t tag = 0;
        // A tag with nothing after it ends the data as well.
        if (!m_input->Read(&tag, 1) || m_input->Left() == 0) {
            // Records dropped as not finite are counted too: with 10 in the header and one holding
            // a NaN, 10 are read, 9 reach the target and the status is still OK.
            result = m_recordsRead == m_header.objectCount ? kFbkStatusOk : kFbkStatusCountMismatch;
            break;
        }
        // The drop in Left() covers whatever the record used, including skipped bytes; the 1 is
        // the tag, read before the measurement.
        const std::uint64_t before = m_input->Left();
        const std::uint32_t status = ReadRecord(tag);
        m_consumed += 1 + (before - m_input->Left());
        if (FbkFailed(status)) {
            result = status;
            break;
        }
        // Asked after each record, also those that add no primitive. Cancelling keeps what the
        // target has received so far.
        const bool cancel = m_progress != nullptr ? m_progress(m_progressUser, m_consumed) != 0
                                                  : OnProgress(m_consumed);
        if (cancel) {
            result = kFbkStatusReadCancelled;
            break;
        }
    }
    // Runs after a failure or a cancel as well, so a partly read list is put in order too.
    if (m_outOfOrder || m_tooWide) {
        m_target.Reorder(widthUsable ? width : 0.0);
    }
    return result;
}

std::uint32_t tFastBackdropReader::ReadRecord(std::uint8_t tag)
{
    if (tag == kFbkTagInvalid) {
        return kFbkStatusBadRecord;
    }
    // Handled before the swap below because ReadTextLook sets m_textLook; of two looks in a row,
    // only the second can reach the text.
    if (tag == kFbkTagTextLook) {
        return ReadTextLook();
    }
    // A look belongs to the record right after it, and only to a text.
    std::optional<tFbkTextLook> look;
    // Empties m_textLook for every other record. It is put back further down only for a text, so a
    // look followed by a point is lost.
    look.swap(m_textLook);
    if (tag == kFbkTagLayerTable) {
        return ReadLayerTable();
    }
    if (FixedSize(tag) == 0) {
        return SkipSized();
    }
    if (tag == kFbkTagText || tag == kFbkTagTextAlternate) {
        m_textLook = look;
    }
    return ReadPrimitive(tag);
}

std::uint32_t tFastBackdropReader::ReadTextLook()
{
    // Cleared first, so a look that is skipped or fails to decode does not leave an earlier one in
    // place.
    m_textLook.reset();
    std::array<std::uint8_t, 4> bytes{};
    if (!m_input->Read(bytes)) {
        return kFbkStatusBadRecord;
    }
    const auto size = tFields(bytes).Number<std::uint32_t>();
    // A look of another size is passed over whole, so the next tag is still found and the text
    // merely goes without it.
    if (size != kFbkTextLookSize) {
        (void)m_input->Skip(size);
        return kFbkStatusOk;
    }
    std::array<std::uint8_t, kFbkTextLookSize> content{};
    if (!m_input->Read(content)) {
        return kFbkStatusOk;  // cut short: the file ends here, with the count check
    }
    tFbkTextLook look;
    if (DecodeFbkTextLook(content, look)) {
        m_textLook = look;
    }
    return kFbkStatusOk;
}

std::uint32_t tFastBackdropReader::SkipSized()
{
    std::array<std::uint8_t, 4> bytes{};
    if (!m_input->Read(bytes)) {
        return kFbkStatusBadRecord;
    }
    // A size past the end of the file skips to the end, and the reading
    // ends there with the count check.
    (void)m_input->Skip(tFields(bytes).Number<std::uint32_t>());
    return kFbkStatusOk;
}

std::uint32_t tFastBackdropReader::ReadLayerTable()
{
    std::uint8_t count = 0;
    if (!m_input->Read(&count, 1)) {
        return kFbkStatusBadRecord;
    }
    std::vector<tFbkLayerEntry> layers;
    layers.reserve(count);
    std::uint32_t status = kFbkStatusOk;
    // count is at most 255, which i can reach, so the 8-bit counter ends without wrapping round.
    for (std::uint8_t i = 0; i < count; ++i) {
        std::array<std::uint8_t, kFbkLayerEntrySize> bytes{};
        tFbkLayerEntry entry;
        if (!m_input->Read(bytes) || !entry.Decode(bytes)) {
            status = kFbkStatusBadRecord;
            break;
        }
        layers.push_back(entry);
    }
    // Entries decoded before a failure are still handed over, although the bad status then ends
    // the reading.
    m_target.SetLayerTable(std::move(layers));
    return status;
}

// Takes ownership; a primitive that is not finite is counted and then destroyed here. Both flags
// only ever go from false to true during one reading.
void tFastBackdropReader::Keep(std::unique_ptr<tFBKPrimitive> primitive, bool finite)
{
    ++m_recordsRead;
    if (!finite) {
        ++m_nonFinite;
        return;
    }
    const double left = primitive->GetLeft();
    // Compared with the largest left edge so far: for 0, 5, 3 the third sets the flag. Equal edges
    // are in order.
    if (left < m_lastLeft) {
        m_outOfOrder = true;
    }
    m_lastLeft = std::max(m_lastLeft, left);
    // Written as a negated "<=" so that a NaN on either side also counts as too wide. With a
    // largest width of 8, a primitive from 2 to 12 sets the flag.
    if (!(primitive->GetRight() - left <= m_header.largestWidth)) {
        m_tooWide = true;
    }
    m_target.AddPrimitive(std::move(primitive));
}

std::uint32_t tFastBackdropReader::ReadPrimitive(std::uint8_t tag)
{
    // 97 is the largest FixedSize, that of an arc; a longer fixed part would need a larger array.
    std::array<std::uint8_t, 97> fixed{};
    const std::size_t size = FixedSize(tag);
    if (!m_input->Read(fixed.data(), size)) {
        return kFbkStatusBadRecord;
    }
    tFields in(std::span<const std::uint8_t>(fixed.data(), size));
    const std::uint8_t layer = in.Byte();
    switch (tag) {
    case kFbkTagPoint: {
        const std::uint8_t colour = in.Byte();
        const QPointF point = in.Point();
        Keep(std::make_unique<tFBKPoint>(layer, colour, point), Finite(point));
        return kFbkStatusOk;
    }
    case kFbkTagSegment: {
        // Fields go into locals first because C++ leaves the order of evaluating function
        // arguments open, and each read moves the position on.
        const tFbkPen pen = in.Pen();
        const QPointF first = in.Point();
        const QPointF second = in.Point();
        Keep(std::make_unique<tFBKSegment>(layer, pen, first, second),
             Finite(first) && Finite(second));
        return kFbkStatusOk;
    }
    case kFbkTagArc: {
        const tFbkPen pen = in.Pen();
        tFbkArcGeometry arc;
        arc.start = in.Point();
        arc.end = in.Point();
        arc.centre = in.Point();
        arc.radius = in.Number<float>();
        arc.startAngle = in.Number<float>();
        arc.endAngle = in.Number<float>();
        arc.extent = in.Extent();
        arc.direction = in.Byte();
        const bool finite = Finite(arc.start) && Finite(arc.end) && Finite(arc.centre)
                            && std::isfinite(arc.radius) && std::isfinite(arc.startAngle)
                            && std::isfinite(arc.endAngle) && Finite(arc.extent);
        Keep(std::make_unique<tFBKArc>(layer, pen, arc), finite);
        return kFbkStatusOk;
    }
    case kFbkTagCircle: {
        const tFbkPen pen = in.Pen();
        const QPointF centre = in.Point();
        const auto radius = in.Number<double>();
        const tExtents extent = in.Extent();
        auto circle = std::make_unique<tFBKCircle>(layer, pen, centre, radius);
        // The extent is the one stored in the file, not one worked out from centre and radius.
        circle->SetExtent(extent);
        Keep(std::move(circle), Finite(centre) && std::isfinite(radius) && Finite(extent));
        return kFbkStatusOk;
    }
    case kFbkTagText:
    case kFbkTagTextAlternate: {
        tFbkTextFields text;
        text.colour = in.Byte();
        text.transparent = in.Byte();
        text.angle = in.Number<float>();
        text.height = in.Number<float>();
        text.anchor = in.Point();
        text.extent = in.Extent();
        // The length is 16 bits, so at most 65535 bytes are allocated before Read finds out
        // whether the file holds them.
        const auto length = in.Number<std::uint16_t>();
        text.text = QByteArray(length, '\0');
        if (!m_input->Read(text.text.data(), length)) {
            return kFbkStatusBadRecord;
        }
        const bool finite = std::isfinite(text.angle) && std::isfinite(text.height)
                            && Finite(text.anchor) && Finite(text.extent);
        auto primitive = std::make_unique<tFBKText>(layer, std::move(text));
        if (m_textLook) {
            primitive->SetLook(*m_textLook);
            // Used once, so the look cannot carry over to a later text.
            m_textLook.reset();
        }
        Keep(std::move(primitive), finite);
        return kFbkStatusOk;
    }
    case kFbkTagSymbol: {
        const std::uint8_t symbol = in.Byte();
        const QPointF anchor = in.Point();
        const tExtents extent = in.Extent();
        Keep(std::make_unique<tFBKSymbol>(layer, symbol, anchor, extent),
             Finite(anchor) && Finite(extent));
        return kFbkStatusOk;
    }
    default:
        // The whole fixed part is passed on, so ReadListPrimitive starts again from the layer
        // byte.
        return ReadListPrimitive(tag, std::span<const std::uint8_t>(fixed.data(), size));
    }
}

std::uint32_t tFastBackdropReader::ReadListPrimitive(std::uint8_t tag,
                                                     std::span<const std::uint8_t> fixed)
{
    // Attribute bytes, extent, count; then the points, bounded by what the
    // file holds.
    tFields in(fixed);
    const std::uint8_t layer = in.Byte();
    const tFbkPen pen = in.Pen();
    tFbkFillBytes fill;
    tFbkMarkerBytes marker;
    // Fill comes before marker in the file, and an area has both. Types without one of them leave
    // it at its default and do not pass it on.
    if (tag == kFbkTagFilledPolyline || tag == kFbkTagArea) {
        fill = in.Fill();
    }
    if (tag == kFbkTagPolygon || tag == kFbkTagArea) {
        marker = in.Marker();
    }
    const tExtents extent = in.Extent();
    const auto n = in.Number<std::uint16_t>();
    // Widened before multiplying; the largest list, 65535 points, is 1048560 bytes.
    const std::size_t bytes = std::size_t{n} * kPointBytes;
    // The buffer is never larger than what the file has left, and a shortfall is refused before
    // any point is decoded. A count of 0 passes and gives a primitive without points.
    std::vector<std::uint8_t> raw(std::min<std::uint64_t>(bytes, m_input->Left()));
    if (raw.size() < bytes || !m_input->Read(raw.data(), bytes)) {
        return kFbkStatusBadRecord;
    }
    tFields values(raw);
    std::vector<QPointF> points(n);
    for (QPointF& p : points) {
        p = values.Point();
    }
    // One bad point drops the whole primitive rather than just that point. The test must come
    // before the points are moved away below.
    const bool finite = Finite(extent) && Finite(points);
    switch (tag) {
    case kFbkTagPolyline:
        Keep(std::make_unique<tFBKPolyline>(layer, pen, extent, std::move(points)), finite);
        break;
    case kFbkTagFilledPolyline:
        Keep(std::make_unique<tFBKFilledPolyline>(layer, pen, fill, extent, std::move(points)),
             finite);
        break;
    case kFbkTagPolygon:
        Keep(std::make_unique<tFBKPolygon>(layer, pen, marker, extent, std::move(points)), finite);
        break;
    default:
        Keep(std::make_unique<tFBKArea>(layer, pen, fill, marker, extent, std::move(points)),
             finite);
        break;
    }
    return kFbkStatusOk;
}
