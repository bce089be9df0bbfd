/*
 * Checks the XML character class predicates against two references: name ranges read from a
 * fixture, and values written out by hand. The plane test expands the fixture's ranges into two
 * lookup tables and then compares the predicates with them, code point by code point. The other
 * tests need no file; they probe the edges of ranges and values above 0xFFFF, which a predicate
 * must not cut to 16 bits.
 */
#include "backgrounds/webmap/xml/XmlCharacterClasses.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string FixturePath(const char* name)
{
    // Without the variable the path is relative to the working directory, so the test must then
    // run from the source root.
    const char* source = std::getenv("VELMOR_SOURCE_DIR");
    return std::string(source == nullptr ? "." : source) + "/tests/fixtures/backgrounds/" + name;
}

}  // namespace

// The name classes against expat (python3's pyexpat), which follows the
// name rules of the fourth edition: "<c/>" is well-formed exactly when c is
// a Letter, "_" or ":", and "<ac/>" exactly when c is a NameChar (white
// space aside, which ends the name).
TEST(XmlCharacterClasses, NameClassesAgreeWithExpatOnTheWholePlane)
{
    std::ifstream in(FixturePath("name_classes.txt"));
    ASSERT_TRUE(in.is_open());
    // Code points the fixture does not list stay false, so a predicate that accepts too much fails
    // just like one that accepts too little.
    std::vector<bool> start(0x10000);
    std::vector<bool> name(0x10000);
    std::string line;
    int ranges = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string kind;
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        fields >> kind >> std::hex >> first >> last;
        // The bound on last keeps the writes below inside the 0x10000 entries; a line that does
        // not parse ends the test instead of leaving a gap in the tables.
        ASSERT_TRUE(fields && last < 0x10000 && first <= last) << line;
        for (std::uint32_t c = first; c <= last; ++c) {
            (kind == "start" ? start : name)[c] = true;
        }
        ++ranges;
    }
    // A truncated fixture is reported here, not as thousands of mismatches.
    ASSERT_GT(ranges, 100);
    int mismatches = 0;
    for (std::uint32_t c = 0; c < 0x10000; ++c) {
        if (IsSpace(c)) {
            continue;
        }
        const bool ownStart = IsLetter(c) || c == '_' || c == ':';
        if (ownStart != start[c] || IsNameChar(c) != name[c]) {
            ADD_FAILURE() << std::hex << "U+" << c << " start " << ownStart << " name "
                          << IsNameChar(c);
            // The 21st mismatch ends the test, so a broken table does not flood the log.
            if (++mismatches > 20) {
                return;
            }
        }
    }
}

TEST(XmlCharacterClasses, CharAtEveryEdgeOfItsRanges)
{
    struct Case
    {
        std::uint32_t c;
        bool isChar;
    };
    const Case cases[] = {
        {0x0, false},        {0x8, false},    {0x9, true},     {0xA, true},      {0xB, false},
        {0xC, false},        {0xD, true},     {0xE, false},    {0x1F, false},    {0x20, true},
        {0xD7FF, true},      {0xD800, false}, {0xDFFF, false}, {0xE000, true},   {0xFFFD, true},
        {0xFFFE, false},     {0xFFFF, false}, {0x10000, true}, {0x10FFFF, true}, {0x110000, false},
        {0xFFFFFFFF, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsChar(c.c), c.isChar) << std::hex << c.c;
    }
}

TEST(XmlCharacterClasses, SingleClassesAndPubidChar)
{
    EXPECT_TRUE(IsNameChar('-'));
    EXPECT_TRUE(IsNameChar(0xB7));
    EXPECT_TRUE(IsExtender(0xB7));
    EXPECT_FALSE(IsNameChar(' '));
    EXPECT_TRUE(IsLetter(0xC0));
    EXPECT_FALSE(IsLetter(0xD7));
    EXPECT_TRUE(IsIdeographic(0x3007));
    EXPECT_TRUE(IsBaseChar(0xD7A3));
    EXPECT_FALSE(IsBaseChar(0xD7A4));
    EXPECT_TRUE(IsDigit(0x0F29));
    EXPECT_TRUE(IsCombiningChar(0x309A));
    EXPECT_FALSE(IsLetter(0x10000));
    EXPECT_FALSE(IsNameChar(0xFFFFFFFF));

    const std::string punctuation = " \r\n-'()+,./:=?;!*#@$_%";
    for (std::uint32_t c = 0; c < 0x200; ++c) {
        const bool alphanumeric =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // The limit of 0x80 comes before the cast: 0x120 cut to a char would be a space and
        // wrongly count as listed. Running to 0x200 also catches a predicate that drops the high
        // bits itself.
        const bool listed =
            alphanumeric
            || (c > 0 && c < 0x80 && punctuation.find(static_cast<char>(c)) != std::string::npos);
        EXPECT_EQ(IsPubidChar(c), listed) << c;
    }
    EXPECT_FALSE(IsPubidChar('\t'));
    EXPECT_FALSE(IsPubidChar('"'));
    EXPECT_TRUE(IsSpace('\t') && IsSpace('\n') && IsSpace('\r') && IsSpace(' '));
    EXPECT_FALSE(IsSpace(0xA0));
}
