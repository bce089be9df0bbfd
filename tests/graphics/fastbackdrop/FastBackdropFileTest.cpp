/*
 * Pins the byte layout of backdrop files in both directions. HandMadeHeader spells the header out
 * offset by offset and serves as the reference: SampleHeader must encode to it, and decoding it
 * must give the same values back. Damaged copies of it show which status a bad header gets. The
 * writers of the records around the layer table run into a memory buffer whose whole content is
 * compared.
 */
#include "graphics/fastbackdrop/FastBackdropFile.h"
#include "graphics/support/ListSupport.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <vector>

namespace {

using velmor::test::Box;

QByteArray Hex(const char* digits)
{
    return QByteArray::fromHex(QByteArray(digits).replace(' ', ""));
}

/// The text zero-padded to the size.
QByteArray Padded(const QByteArray& text, int size)
{
    // Cutting first keeps the padding count from going negative. A text that fills the field gets
    // no closing zero.
    QByteArray field = text.left(size);
    field.append(QByteArray(size - field.size(), '\0'));
    return field;
}

QByteArray ToBytes(const auto& array)
{
    return {reinterpret_cast<const char*>(array.data()), static_cast<qsizetype>(array.size())};
}

// Refers to the array's own memory without copying, so the span is good until the array is changed
// or destroyed.
std::span<const std::uint8_t> Span(const QByteArray& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

/// A header as the layout gives it, offset by offset.
QByteArray HandMadeHeader()
{
    QByteArray bytes;
    bytes += Hex("00");                                                        // 0 lead byte
    bytes += Hex("AA CC DD FF");                                               // 1 signature
    bytes += Hex("06 00");                                                     // 5 version
    bytes += Padded("Korvane Dudu Dedezare File", 32);                         // 7 file type
    bytes += "20261215";                                                       // 39 date
    bytes += Padded("Created by Vorn's wonderful Dudu Dedezare Writer", 256);  // 47
    bytes += Hex("00");                                                        // 303 reserved
    bytes += Hex("000000000000F03F 0000000000000040 0000000000000840 0000000000001040");  // 304
    bytes += Hex("2A 00 00 00");                // 336 object count 42
    bytes += Hex("000000000000E03F");           // 340 largest width 0.5
    bytes += Hex("00");                         // 348 reserved
    bytes += QByteArray(384, '\0');             // 349 reserved texts
    // Zero stands for owner data being present: SampleHeader sets the flag to true and must yield
    // this byte.
    bytes += Hex("00");                         // 733 owner flag
    bytes += Hex("61 00 00 00");                // 734 kind 3: 3*32+1
    bytes += Hex("01") + QByteArray(27, '\0');  // 738 trailer
    return bytes;
}

// Holds the same values as HandMadeHeader, set through the interface; the signature, version and
// description come from MakeNew. Change both functions together.
tFbkHeader SampleHeader()
{
    tFbkHeader header = tFbkHeader::MakeNew("20261215");
    header.extent = Box(1, 2, 3, 4);
    header.objectCount = 42;
    header.largestWidth = 0.5;
    header.ownerValue = FbkOwnerValueOfKind(3);
    header.SetHasOwnerData(true);
    return header;
}

TEST(FastBackdropFile, HeaderEncodesToTheBytesOfTheLayout)
{
    const QByteArray expected = HandMadeHeader();
    ASSERT_EQ(expected.size(), 766);
    const QByteArray encoded = ToBytes(SampleHeader().Encode());
    EXPECT_EQ(encoded.toHex(' '), expected.toHex(' '));
    EXPECT_EQ(FbkKindOfOwnerValue(SampleHeader().ownerValue), 3u);
}

// Bytes without a meaning of their own must survive reading and writing. Three are altered, at
// 303, 354 and 765, the last being the header's final byte; rebuilding the header from its known
// fields would lose them.
TEST(FastBackdropFile, HeaderDecodesWhatItEncodedAndKeepsReservedBytes)
{
    QByteArray bytes = HandMadeHeader();
    bytes[303] = 7;        // reserved byte
    bytes[349 + 5] = 'x';  // reserved text 1
    bytes[738 + 27] = 9;   // trailer's last byte
    tFbkHeader header;
    ASSERT_EQ(header.Decode(Span(bytes)), kFbkStatusOk);
    EXPECT_EQ(header.extent, Box(1, 2, 3, 4));
    EXPECT_EQ(header.objectCount, 42u);
    EXPECT_EQ(header.largestWidth, 0.5);
    EXPECT_TRUE(header.HasOwnerData());
    EXPECT_EQ(header.GetDescription(), "Created by Vorn's wonderful Dudu Dedezare Writer");
    EXPECT_EQ(ToBytes(header.Encode()), bytes) << "written back as read";
}

// The order of the checks matters. Lead byte, signature and version take seven bytes, so six are
// refused as a bad signature even though they are right. From seven bytes on, the signature is
// judged before the length; a good one cut at 765 of 766 bytes is a bad record.
TEST(FastBackdropFile, HeaderRefusals)
{
    const QByteArray good = HandMadeHeader();
    struct Case
    {
        const char* name;
        QByteArray bytes;
        tFbkStatus status;
    };
    QByteArray badLead = good;
    badLead[0] = 1;
    QByteArray badSignature = good;
    badSignature[4] = 0;
    QByteArray newer = good;
    newer[5] = 7;
    const std::vector<Case> cases = {
        {"lead byte", badLead, kFbkStatusBadSignature},
        {"signature", badSignature, kFbkStatusBadSignature},
        {"seven bytes with a bad signature", badSignature.left(7), kFbkStatusBadSignature},
        {"six bytes", good.left(6), kFbkStatusBadSignature},
        {"cut short", good.left(765), kFbkStatusBadRecord},
        {"version 7", newer, kFbkStatusNewerVersion},
    };
    for (const Case& c : cases) {
        tFbkHeader header;
        EXPECT_EQ(header.Decode(Span(c.bytes)), c.status) << c.name;
    }
    tFbkHeader seventh;
    // A newer version counts as a failure, yet the fields are filled in, so a caller can still
    // look at them.
    ASSERT_EQ(seventh.Decode(Span(newer)), kFbkStatusNewerVersion);
    EXPECT_EQ(seventh.objectCount, 42u) << "the whole header is read";
    EXPECT_TRUE(FbkFailed(kFbkStatusNewerVersion));
    EXPECT_FALSE(FbkFailed(kFbkStatusNothingSelected));
}

TEST(FastBackdropFile, LayerEntryBytesAndNameLimit)
{
    tFbkLayerEntry entry;
    entry.SetName("roads");
    entry.extent = Box(-1, 0, 1, 2);
    entry.userValue = 0x01020304;
    // The sizes are 32 name bytes, 8 zeros, four doubles and a 4 byte value: 32 + 8 + 32 + 4 = 76.
    // The value's low byte 04 comes first.
    const QByteArray expected =
        Padded("roads", 32) + QByteArray(8, '\0')
        + Hex("000000000000F0BF 0000000000000000 000000000000F03F 0000000000000040")
        + Hex("04 03 02 01");
    ASSERT_EQ(expected.size(), 76);
    EXPECT_EQ(ToBytes(entry.Encode()), expected);

    tFbkLayerEntry back;
    EXPECT_FALSE(back.Decode(Span(expected.left(75))));
    ASSERT_TRUE(back.Decode(Span(expected)));
    EXPECT_EQ(back.GetName(), "roads");
    EXPECT_EQ(back.extent, Box(-1, 0, 1, 2));
    EXPECT_EQ(back.userValue, 0x01020304u);

    tFbkLayerEntry longName;
    longName.SetName(QByteArray(40, 'n'));
    EXPECT_EQ(longName.GetName(), QByteArray(31, 'n'));
    EXPECT_EQ(longName.name[31], '\0');
    // A name read from a file that fills all 32 bytes still reads 31.
    QByteArray full = expected;
    // No zero is left in the name field here, so a read up to the first zero would run on into the
    // bytes behind it.
    full.replace(0, 32, QByteArray(32, 'm'));
    ASSERT_TRUE(back.Decode(Span(full)));
    EXPECT_EQ(back.GetName(), QByteArray(31, 'm'));
}

TEST(FastBackdropFile, RecordsAroundTheLayerTable)
{
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    tFbkLayerEntry layer;
    layer.SetName("a");
    ASSERT_TRUE(WriteFbkOwnerData(buffer, "xy"));
    ASSERT_TRUE(WriteFbkOpening(buffer));
    ASSERT_TRUE(WriteFbkLayerTable(buffer, std::vector<tFbkLayerEntry>{layer}));
    ASSERT_TRUE(WriteFbkClosing(buffer));
    // Owner data is the tag 1C, a 4 byte length of 2 and the bytes; the layer table is the tag 02,
    // a count in a single byte and the entries.
    const QByteArray expected = Hex("1C 02000000") + "xy" + Hex("01 00000000") + Hex("02 01")
                                + ToBytes(layer.Encode()) + Hex("03 01000000 00");
    EXPECT_EQ(buffer.data(), expected);

    QBuffer refused;
    ASSERT_TRUE(refused.open(QIODevice::WriteOnly));
    // The one byte count cannot hold 256. The refusal comes before anything is written, so the
    // stream stays usable and the empty table that follows is the buffer's whole content.
    EXPECT_FALSE(WriteFbkLayerTable(refused, std::vector<tFbkLayerEntry>(256)));
    EXPECT_TRUE(refused.data().isEmpty());
    EXPECT_TRUE(WriteFbkLayerTable(refused, {}));
    EXPECT_EQ(refused.data(), Hex("02 00"));
}

}  // namespace
