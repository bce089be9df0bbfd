/*
 * Pins down how the data source turns raw bytes into characters and keeps a parse point of index,
 * column and line in step with them. Each test attaches a byte string, then sets the width and
 * byte order, and reads from a point that the caller owns. Peeking leaves that point alone, while
 * reading and advancing move it. Much of the checking concerns the end of the data and indexes so
 * large that plain arithmetic would wrap.
 */
#include "backgrounds/webmap/xml/XmlDataSource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace {

// The defaults equal the state that Reset restores, which a later test checks.
struct Mode
{
    bool singleByte = true;
    bool bigEndian = false;
    bool fourByte = false;
    std::uint32_t order = 4321;
};

// Applies all four settings, even those that a wider mode overrides, so that the cases can show
// which one wins. The tests here set the mode after Attach.
void SetMode(CXmlDataSource& source, const Mode& mode)
{
    source.SetSingleByte(mode.singleByte);
    source.SetBigEndian(mode.bigEndian);
    source.SetFourByte(mode.fourByte);
    source.SetByteOrder(mode.order);
}

}  // namespace

TEST(XmlDataSource, WidthsAndByteOrders)
{
    const std::string bytes = "\x01\x02\x03\x04\x05";  // a fifth byte: no second character
    struct Case
    {
        const char* name;
        Mode mode;
        bool read;
        std::uint32_t value;
        std::size_t width;
    };
    // The digits of a byte order rank the bytes in the order they are stored, 1 being the most
    // significant. With 2143, the bytes 01 02 03 04 have ranks 2, 1, 4 and 3, which gives
    // 0x02010403. Four-byte mode overrides the other two flags, and an order outside the four
    // known ones makes reads fail though the width stays 4.
    const Case cases[] = {
        {"single", {true, false, false, 4321}, true, 0x01, 1},
        {"two, low first", {false, false, false, 4321}, true, 0x0201, 2},
        {"two, high first", {false, true, false, 4321}, true, 0x0102, 2},
        {"1234", {false, false, true, 1234}, true, 0x01020304, 4},
        {"2143", {false, false, true, 2143}, true, 0x02010403, 4},
        {"3412", {false, false, true, 3412}, true, 0x03040102, 4},
        {"4321", {false, false, true, 4321}, true, 0x04030201, 4},
        {"four over single", {true, true, true, 1234}, true, 0x01020304, 4},
        {"unknown order", {false, false, true, 1243}, false, 0, 4},
        {"order 0", {true, false, true, 0}, false, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXmlDataSource source;
        ASSERT_TRUE(source.Attach(&bytes));
        SetMode(source, c.mode);
        EXPECT_EQ(source.GetCharacterWidth(), c.width);
        // A start value that no case expects shows that a failed peek writes 0 and does not leave
        // the variable as it was.
        std::uint32_t value = 77;
        EXPECT_EQ(source.PeekCharacter({}, value), c.read);
        EXPECT_EQ(value, c.value);
        CXmlParsePoint point;
        EXPECT_EQ(source.ReadCharacter(point, value), c.read);
        // A failed read must not move the point.
        EXPECT_EQ(point.index, c.read ? c.width : 0u);
        // The character after the first one: only single and two-byte data
        // have all of its bytes.
        EXPECT_EQ(source.PeekCharacter({}, value, 1), c.read && c.width < 4);
    }
}

TEST(XmlDataSource, PointsAtAndPastTheEnd)
{
    const std::string odd = "abc";  // odd length in two-byte mode
    CXmlDataSource source;
    ASSERT_TRUE(source.Attach(&odd));
    source.SetSingleByte(false);
    std::uint32_t value = 0;
    EXPECT_TRUE(source.PeekCharacter({}, value, 0));
    EXPECT_FALSE(source.PeekCharacter({}, value, 1));
    // With a 64-bit size_t, this offset times 2 plus the width wraps to 0, which a plain end check
    // would accept.
    EXPECT_FALSE(source.PeekCharacter({}, value, std::numeric_limits<std::size_t>::max()));
    EXPECT_FALSE(source.PeekCharacter({3, 1, 1}, value));
    // In 32 bits, 0xFFFFFFFF plus one character of two bytes wraps to 1, where two bytes do exist.
    EXPECT_FALSE(source.PeekCharacter({0xFFFFFFFF, 1, 1}, value, 1));
    // Only the byte 'c' is left at index 2, half a character, so the read fails and the point
    // stays.
    CXmlParsePoint point{2, 1, 1};
    EXPECT_FALSE(source.ReadCharacter(point, value));
    EXPECT_EQ(point.index, 2u);
    EXPECT_EQ(source.GetByte(2), 'c');
    EXPECT_EQ(source.GetByte(3), 0);
    EXPECT_EQ(source.GetByte(std::numeric_limits<std::size_t>::max()), 0);
    point = {0xFFFFFFFE, 1, 1};
    // The index stops at 0xFFFFFFFF; adding 2 without that limit would wrap to 0 and send the
    // parser back to the start.
    source.Advance(point, 0);
    EXPECT_EQ(point, (CXmlParsePoint{0xFFFFFFFF, 1, 1}));

    CXmlDataSource empty;
    EXPECT_FALSE(empty.Attach(static_cast<const std::string*>(nullptr)));
    EXPECT_EQ(empty.GetSize(), 0u);
    EXPECT_FALSE(empty.PeekCharacter({}, value));
    std::string text;
    point = {};
    EXPECT_FALSE(empty.ReadUntil(point, ">", text));
}

TEST(XmlDataSource, ReadCharacterSubstitutesAndCountsBytes)
{
    // 'a', U+0A41 (its high byte is a line feed), line feed, U+0100.
    const std::string bytes("a\0\x41\n\n\0\0\x01", 8);
    CXmlDataSource source;
    ASSERT_TRUE(source.Attach(&bytes));
    source.SetSingleByte(false);
    CXmlParsePoint point;
    std::uint32_t value = 0;
    ASSERT_TRUE(source.ReadCharacter(point, value));
    EXPECT_EQ(value, 'a');
    // Position follows the bytes, not the characters: 'a' takes two bytes and moves the column
    // from 1 to 3.
    EXPECT_EQ(point, (CXmlParsePoint{2, 3, 1}));
    ASSERT_TRUE(source.ReadCharacter(point, value));
    EXPECT_EQ(value, 'q');
    EXPECT_EQ(point, (CXmlParsePoint{4, 1, 2}));
    ASSERT_TRUE(source.ReadCharacter(point, value));
    EXPECT_EQ(value, '\n');
    EXPECT_EQ(point, (CXmlParsePoint{6, 2, 3}));
    EXPECT_TRUE(source.PeekCharacter(point, value));
    EXPECT_EQ(value, 0x100u);  // a peek is not substituted
    source.SetSubstitute('?');
    ASSERT_TRUE(source.ReadCharacter(point, value));
    EXPECT_EQ(value, '?');
    EXPECT_FALSE(source.ReadCharacter(point, value));
    EXPECT_EQ(point.index, 8u);

    // Reset brings back every default.
    source.Reset();
    EXPECT_TRUE(source.IsSingleByte());
    EXPECT_FALSE(source.IsBigEndian() || source.IsFourByte());
    EXPECT_EQ(source.GetByteOrder(), 4321u);
    EXPECT_EQ(source.GetSubstitute(), 'q');
    EXPECT_EQ(source.GetSize(), 0u);
}

TEST(XmlDataSource, AdvanceCountsLinesAndStopsCountingAtTheEnd)
{
    const std::string bytes = "\nab\n";
    CXmlDataSource source;
    ASSERT_TRUE(source.Attach(std::make_unique<std::string>(bytes)));
    struct Case
    {
        const char* name;
        CXmlParsePoint from;
        std::uint32_t character;
        CXmlParsePoint to;
    };
    // A character of 0 means that the data decides; any other value replaces what the data holds.
    // The index moves in each case, but line and column change only while the new index is still
    // inside the four bytes, so the line feed at index 3 does not start a line.
    const Case cases[] = {
        {"line feed in the data", {0, 5, 1}, 0, {1, 1, 2}},
        {"line feed given", {1, 5, 1}, '\n', {2, 1, 2}},
        {"other character", {1, 5, 1}, 0, {2, 6, 1}},
        {"given character wins", {0, 5, 1}, 'x', {1, 6, 1}},
        {"last character", {3, 5, 1}, 0, {4, 5, 1}},
        {"at the end", {4, 5, 1}, '\n', {5, 5, 1}},
        {"past the end", {9, 5, 1}, 0, {10, 5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXmlParsePoint point = c.from;
        source.Advance(point, c.character);
        EXPECT_EQ(point, c.to);
    }
    // Two-byte data: the low byte decides.
    const std::string wide("\n\x01x\0", 4);
    ASSERT_TRUE(source.Attach(&wide));
    source.SetSingleByte(false);
    CXmlParsePoint point;
    source.Advance(point);
    EXPECT_EQ(point, (CXmlParsePoint{2, 1, 2}));
}

TEST(XmlDataSource, ReadUntilAndFind)
{
    const std::string bytes = "ab\ncd-->e-->";
    CXmlDataSource source;
    ASSERT_TRUE(source.Attach(&bytes));
    CXmlParsePoint point;
    std::string text;
    ASSERT_TRUE(source.ReadUntil(point, "-->", text));
    // The text includes the terminator, and the point ends just behind it.
    EXPECT_EQ(text, "ab\ncd-->");
    EXPECT_EQ(point, (CXmlParsePoint{8, 6, 2}));
    EXPECT_FALSE(source.ReadUntil(point, "]]>", text));
    // A failed search uses up the rest of the data, so the next call fails too, though a ">" was
    // left before it. A caller that wants to try again must keep a copy of the point.
    EXPECT_EQ(point.index, bytes.size());
    EXPECT_FALSE(source.ReadUntil(point, ">", text));

    CXmlParsePoint found;
    ASSERT_TRUE(source.Find({}, "-->", found));
    // Find gives the start of the match, with line and column counted on the way there.
    EXPECT_EQ(found, (CXmlParsePoint{5, 3, 2}));
    // Starting on the second dash of the first match skips it, so the next one at index 9 is
    // found.
    ASSERT_TRUE(source.Find({6, 1, 1}, "-->", found));
    EXPECT_EQ(found.index, 9u);
    EXPECT_FALSE(source.Find({}, "-->x", found));
    EXPECT_FALSE(source.Find({}, "", found));
    EXPECT_FALSE(source.Find({40, 1, 1}, "a", found));

    // Two-byte data compares whole characters: U+0161 is no 'a'.
    const std::string wide("\x61\x01"
                           "a\0>\0",
                           6);
    // The literal above is split because the 'a' would otherwise be read as part of the hex escape
    // before it.
    ASSERT_TRUE(source.Attach(&wide));
    source.SetSingleByte(false);
    ASSERT_TRUE(source.Find({}, "a>", found));
    EXPECT_EQ(found.index, 2u);
    point = {};
    ASSERT_TRUE(source.ReadUntil(point, "a>", text));
    // The text read is substituted, so U+0161 appears as 'q' in front of the match.
    EXPECT_EQ(text, "qa>");
}
