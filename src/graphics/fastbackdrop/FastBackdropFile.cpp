/*
 * Turns the header and the layer entries of a fast backdrop file into fixed-size byte arrays and
 * back, and writes the small records around them to a device. Encode and Decode walk the same
 * fields in the same order through a writer and a reader that keep nothing but a running position,
 * so a field moved in one has to move in the other. The Decode methods check lengths before they
 * let the reader go on, and the record writers answer whether the device took the whole record.
 */
#include "graphics/fastbackdrop/FastBackdropFile.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr char kFileType[] = "Korvane Dudu Dedezare File";
constexpr char kDefaultDescription[] = "Created by Vorn's wonderful Dudu Dedezare Writer";

/// Appends little-endian fields to a fixed buffer.
template <std::size_t N>
class tFieldWriter
{
public:
    // at() throws once the fields exceed N bytes. Too few fields go unnoticed and leave zeros at
    // the end, so the sizes written in an Encode have to add up to exactly N.
    void Byte(std::uint8_t value) { m_bytes.at(m_at++) = value; }
    template <class T>
    void Number(T value)
    {
        std::array<std::uint8_t, sizeof(T)> raw{};
        std::memcpy(raw.data(), &value, sizeof(T));
        if constexpr (std::endian::native == std::endian::big) {
            std::reverse(raw.begin(), raw.end());
        }
        for (const std::uint8_t b : raw) {
            Byte(b);
        }
    }
    template <std::size_t M>
    void Text(const std::array<char, M>& text)
    {
        for (const char c : text) {
            Byte(static_cast<std::uint8_t>(c));
        }
    }
    void Extent(const tExtents& e)
    {
        Number(e.x1);
        Number(e.y1);
        Number(e.x2);
        Number(e.y2);
    }
    [[nodiscard]] const std::array<std::uint8_t, N>& Bytes() const { return m_bytes; }

private:
    std::array<std::uint8_t, N> m_bytes{};
    std::size_t m_at = 0;
};

/// Reads little-endian fields from bytes known to be long enough.
class tFieldReader
{
public:
    explicit tFieldReader(std::span<const std::uint8_t> bytes)
        : m_bytes(bytes)
    {}
    // The index is not checked here: a caller compares the span's size with what it will read
    // before it reads.
    std::uint8_t Byte() { return m_bytes[m_at++]; }
    template <class T>
    T Number()
    {
        std::array<std::uint8_t, sizeof(T)> raw{};
        for (std::uint8_t& b : raw) {
            b = Byte();
        }
        if constexpr (std::endian::native == std::endian::big) {
            std::reverse(raw.begin(), raw.end());
        }
        T value{};
        std::memcpy(&value, raw.data(), sizeof(T));
        return value;
    }
    template <std::size_t M>
    void Text(std::array<char, M>& text)
    {
        for (char& c : text) {
            c = static_cast<char>(Byte());
        }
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

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

// Clears the whole field first, so a shorter text replacing a longer one leaves no old characters
// behind. A ten-character date put into the eight-byte field loses its last two; a text that fills
// the field has no terminating zero.
template <std::size_t M>
void CopyText(std::array<char, M>& field, const char* text, std::size_t length)
{
    field.fill('\0');
    std::memcpy(field.data(), text, std::min(length, M));
}

// Looks for the zero within the first `limit` bytes, which must not exceed M; without one the
// result is `limit` bytes long, so a completely filled field is still read within its bounds.
template <std::size_t M>
QByteArray TextUpToZero(const std::array<char, M>& field, std::size_t limit)
{
    const auto end =
        std::find(field.begin(), field.begin() + static_cast<std::ptrdiff_t>(limit), '\0');
    return {field.data(), static_cast<qsizetype>(end - field.begin())};
}

bool WriteAll(QIODevice& out, const char* data, qint64 size)
{
    // A short write counts as failure just as an error does; bytes already taken by the device are
    // not undone.
    return out.write(data, size) == size;
}

}  // namespace

tFbkHeader tFbkHeader::MakeNew(const QByteArray& date)
{
    tFbkHeader header;
    CopyText(header.fileType, kFileType, sizeof kFileType - 1);
    CopyText(header.date, date.constData(), static_cast<std::size_t>(date.size()));
    CopyText(header.description, kDefaultDescription, sizeof kDefaultDescription - 1);
    return header;
}

std::array<std::uint8_t, kFbkHeaderSize> tFbkHeader::Encode() const
{
    tFieldWriter<kFbkHeaderSize> w;
    w.Byte(lead);
    w.Number(signature);
    w.Number(version);
    w.Text(fileType);
    w.Text(date);
    w.Text(description);
    w.Byte(reserved1);
    w.Extent(extent);
    w.Number(objectCount);
    w.Number(largestWidth);
    w.Byte(reserved2);
    for (const auto& text : reservedTexts) {
        w.Text(text);
    }
    w.Byte(ownerFlag);
    w.Number(ownerValue);
    for (const std::uint8_t b : trailer) {
        w.Byte(b);
    }
    return w.Bytes();
}

tFbkStatus tFbkHeader::Decode(std::span<const std::uint8_t> bytes)
{
    // Seven bytes cover the lead byte, the signature and the version (1 + 4 + 2). The signature is
    // judged before the full length, so a short file of another kind is reported as foreign and
    // not as a damaged backdrop.
    if (bytes.size() < 7) {
        return kFbkStatusBadSignature;
    }
    tFieldReader r(bytes);
    const std::uint8_t readLead = r.Byte();
    const auto readSignature = r.Number<std::uint32_t>();
    if (readLead != kFbkLeadByte || readSignature != kFbkSignature) {
        return kFbkStatusBadSignature;
    }
    if (bytes.size() < kFbkHeaderSize) {
        return kFbkStatusBadRecord;
    }
    // Members change from here on; the failures above leave the header as it was.
    lead = readLead;
    signature = readSignature;
    version = r.Number<std::uint16_t>();
    r.Text(fileType);
    r.Text(date);
    r.Text(description);
    reserved1 = r.Byte();
    extent = r.Extent();
    objectCount = r.Number<std::uint32_t>();
    largestWidth = r.Number<double>();
    reserved2 = r.Byte();
    for (auto& text : reservedTexts) {
        r.Text(text);
    }
    ownerFlag = r.Byte();
    ownerValue = r.Number<std::uint32_t>();
    for (std::uint8_t& b : trailer) {
        b = r.Byte();
    }
    return version > kFbkFormatVersion ? kFbkStatusNewerVersion : kFbkStatusOk;
}

QByteArray tFbkHeader::GetDescription() const
{
    return TextUpToZero(description, description.size());
}

void tFbkHeader::SetDescription(const QByteArray& text)
{
    CopyText(description, text.constData(), static_cast<std::size_t>(text.size()));
}

std::array<std::uint8_t, kFbkLayerEntrySize> tFbkLayerEntry::Encode() const
{
    tFieldWriter<kFbkLayerEntrySize> w;
    w.Text(name);
    w.Number(reserved1);
    w.Number(reserved2);
    w.Extent(extent);
    w.Number(userValue);
    return w.Bytes();
}

bool tFbkLayerEntry::Decode(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kFbkLayerEntrySize) {
        return false;
    }
    tFieldReader r(bytes);
    r.Text(name);
    reserved1 = r.Number<std::uint32_t>();
    reserved2 = r.Number<std::uint32_t>();
    extent = r.Extent();
    userValue = r.Number<std::uint32_t>();
    return true;
}

QByteArray tFbkLayerEntry::GetName() const
{
    // Byte 31 is left out of the search, so a name read with all 32 bytes in use still comes back
    // as 31 characters.
    return TextUpToZero(name, name.size() - 1);
}

void tFbkLayerEntry::SetName(const QByteArray& text)
{
    CopyText(name, text.constData(),
             std::min<std::size_t>(static_cast<std::size_t>(text.size()), name.size() - 1));
}

bool WriteFbkOpening(QIODevice& out)
{
    // The tag, then a four-byte content size of zero.
    constexpr char kBytes[] = {1, 0, 0, 0, 0};
    return WriteAll(out, kBytes, sizeof kBytes);
}

bool WriteFbkClosing(QIODevice& out)
{
    // The tag, the size 1 in little-endian order, then the single content byte.
    constexpr char kBytes[] = {3, 1, 0, 0, 0, 0};
    return WriteAll(out, kBytes, sizeof kBytes);
}

bool WriteFbkOwnerData(QIODevice& out, const QByteArray& data)
{
    QByteArray record;
    record.append(static_cast<char>(kFbkTagOwnerData));
    // The size counts the content alone: three bytes of data make a record of 1 + 4 + 3 = 8 bytes.
    // The header's owner-data flag is not touched here.
    const std::uint32_t size = qToLittleEndian(static_cast<std::uint32_t>(data.size()));
    record.append(reinterpret_cast<const char*>(&size), sizeof size);
    record.append(data);
    return WriteAll(out, record.constData(), record.size());
}

bool WriteFbkLayerTable(QIODevice& out, std::span<const tFbkLayerEntry> layers)
{
    // The count is stored in one byte, so a 256th entry would wrap it to 0. Two layers give 2 + 2
    // · 76 = 154 bytes; an empty list still writes the tag and a zero count.
    if (layers.size() > kFbkMaxLayers) {
        return false;
    }
    QByteArray record;
    record.append(static_cast<char>(kFbkTagLayerTable));
    record.append(static_cast<char>(layers.size()));
    for (const tFbkLayerEntry& layer : layers) {
        const auto bytes = layer.Encode();
        record.append(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
    }
    return WriteAll(out, record.constData(), record.size());
}
