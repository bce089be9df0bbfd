#pragma once

#include "graphics/geometry/Extents.h"

#include <QByteArray>
#include <QIODevice>

#include <array>
#include <cstdint>
#include <span>

/// The frame of a fast backdrop file: the 766-byte header, the owner-data
/// record that may follow it, the two marker records and the layer table
/// that come before the primitive records, with their tags, limits and the
/// status codes of the family. Little-endian, no padding; a point is x and
/// y as doubles, an extent x1, y1, x2, y2.

inline constexpr std::size_t kFbkHeaderSize = 766;
inline constexpr std::size_t kFbkLayerEntrySize = 76;
inline constexpr std::uint8_t kFbkLeadByte = 0;
/// The bytes AA CC DD FF.
inline constexpr std::uint32_t kFbkSignature = 0xFFDDCCAAu;
inline constexpr std::uint16_t kFbkFormatVersion = 6;
/// The most layers a layer table lists; a record's layer index 255 means
/// its layer is not listed.
inline constexpr std::size_t kFbkMaxLayers = 255;
inline constexpr std::uint8_t kFbkNoLayer = 255;
/// Fill kinds of the filled records; any other value is a hatch kind.
inline constexpr std::uint8_t kFbkFillSolid = 254;
inline constexpr std::uint8_t kFbkFillNone = 255;
/// Colour bytes index the library's palette, 0 … 16.
inline constexpr std::uint8_t kFbkPaletteEntries = 17;

/// Record tags. 1, 3 and 28 are sized records (tag, size, content), as is
/// every tag a reader does not know; 0 is invalid.
enum tFbkTag : std::uint8_t
{
    kFbkTagInvalid = 0,
    kFbkTagOpening = 1,
    kFbkTagLayerTable = 2,
    kFbkTagClosing = 3,
    kFbkTagPoint = 16,
    kFbkTagSegment = 17,
    kFbkTagArc = 18,
    kFbkTagCircle = 19,
    kFbkTagPolyline = 20,
    kFbkTagFilledPolyline = 21,
    kFbkTagText = 22,
    kFbkTagSized = 23,
    kFbkTagSymbol = 24,
    kFbkTagPolygon = 25,
    kFbkTagArea = 26,
    kFbkTagTextAlternate = 27,
    kFbkTagOwnerData = 28,
};

/// Status codes of the family; negative values (as 32-bit signed) are
/// failures.
enum tFbkStatus : std::uint32_t
{
    kFbkStatusOk = 0,
    kFbkStatusNoSourceList = 0x81050001u,
    kFbkStatusNoConverter = 0x81050002u,
    kFbkStatusEmptySource = 0x01050003u,
    kFbkStatusBadSourceExtent = 0x81050004u,
    kFbkStatusObjectRefused = 0x81050005u,
    kFbkStatusConversionCancelled = 0x81050007u,
    /// Writing: a write, seek or flush of the file failed; the file stays
    /// refused (its lead byte is not 0).
    kFbkStatusWriteFailed = 0x81050008u,
    kFbkStatusBadSignature = 0x8105000Cu,
    kFbkStatusNewerVersion = 0x8105000Du,
    kFbkStatusBadRecord = 0x8105000Eu,
    kFbkStatusReadCancelled = 0x81050010u,
    kFbkStatusNothingSelected = 0x01050014u,
    kFbkStatusCountMismatch = 0x80070026u,
};

[[nodiscard]] constexpr bool FbkFailed(std::uint32_t status)
{
    return (status & 0x80000000u) != 0;
}

/// The owner value the backgrounds keep in the header: the kind of the
/// source background in bits 5 to 9, bit 0 set.
[[nodiscard]] constexpr std::uint32_t FbkOwnerValueOfKind(std::uint32_t kind)
{
    return ((kind & 31u) << 5) | 1u;
}
[[nodiscard]] constexpr std::uint32_t FbkKindOfOwnerValue(std::uint32_t value)
{
    return (value >> 5) & 31u;
}

/// The file's header as a value: every field, reserved ones included, kept
/// as read so that a header written back is the header read.
struct tFbkHeader
{
    /// The header a writer starts from: lead byte, signature and version,
    /// the file-type text, the date (eight digits YYYYMMDD, cut or
    /// zero-padded to eight), the default description; everything else 0.
    [[nodiscard]] static tFbkHeader MakeNew(const QByteArray& date);

    /// The 766 bytes.
    [[nodiscard]] std::array<std::uint8_t, kFbkHeaderSize> Encode() const;
    /// Reads the header from the bytes. kFbkStatusBadSignature when the
    /// lead byte or the signature is wrong (nothing else read) or fewer
    /// than seven bytes are given; kFbkStatusBadRecord when the bytes end
    /// before the header does; kFbkStatusNewerVersion, with every field
    /// read, for a version above 6; else kFbkStatusOk.
    [[nodiscard]] tFbkStatus Decode(std::span<const std::uint8_t> bytes);

    /// The description up to its first zero byte.
    [[nodiscard]] QByteArray GetDescription() const;
    /// Cut to 256 bytes; zero-padded.
    void SetDescription(const QByteArray& text);
    [[nodiscard]] bool HasOwnerData() const { return trailer[0] == 1; }
    void SetHasOwnerData(bool has) { trailer[0] = has ? 1 : 0; }

    std::uint8_t lead = kFbkLeadByte;
    std::uint32_t signature = kFbkSignature;
    std::uint16_t version = kFbkFormatVersion;
    std::array<char, 32> fileType{};
    std::array<char, 8> date{};
    std::array<char, 256> description{};
    std::uint8_t reserved1 = 0;
    tExtents extent;
    std::uint32_t objectCount = 0;
    double largestWidth = 0.0;
    std::uint8_t reserved2 = 0;
    std::array<std::array<char, 128>, 3> reservedTexts{};
    std::uint8_t ownerFlag = 0;
    std::uint32_t ownerValue = 0;
    std::array<std::uint8_t, 28> trailer{};
};

/// One entry of the layer table.
struct tFbkLayerEntry
{
    [[nodiscard]] std::array<std::uint8_t, kFbkLayerEntrySize> Encode() const;
    /// False, with nothing changed, for fewer than 76 bytes.
    [[nodiscard]] bool Decode(std::span<const std::uint8_t> bytes);

    /// The name up to its first zero byte, at most 31 characters.
    [[nodiscard]] QByteArray GetName() const;
    /// Cut to 31 characters; byte 31 stays 0.
    void SetName(const QByteArray& text);

    std::array<char, 32> name{};
    std::uint32_t reserved1 = 0;
    std::uint32_t reserved2 = 0;
    tExtents extent;
    std::uint32_t userValue = 0;
};

/// The records around the layer table: tag 1 with size 0, tag 3 with its
/// one zero byte, and the owner data (tag 28, size, bytes) right after the
/// header. Each answers whether every byte reached the device.
[[nodiscard]] bool WriteFbkOpening(QIODevice& out);
[[nodiscard]] bool WriteFbkClosing(QIODevice& out);
[[nodiscard]] bool WriteFbkOwnerData(QIODevice& out, const QByteArray& data);
/// Tag 2, the count byte and the entries; refused (false, nothing written)
/// for more than 255 entries.
[[nodiscard]] bool WriteFbkLayerTable(QIODevice& out, std::span<const tFbkLayerEntry> layers);
