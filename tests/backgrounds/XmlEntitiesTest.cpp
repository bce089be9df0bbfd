/*
 * Checks the entity table alone and inside a document. Add examines a reference and its text
 * before storing them, IsEntity judges a reference and names the rule it breaks, and Resolve gives
 * the stored text or the character of a character reference. A table made on its own starts empty,
 * while a document brings the five predefined entities and the encoding that character references
 * are turned into. The later tests cover the sorted order, the byte budget and the protection of
 * the predefined entities.
 */
#include "XmlParseTestSupport.h"
#include "backgrounds/webmap/xml/XmlDocument.h"
#include "backgrounds/webmap/xml/XmlEntities.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace std::string_literals;

TEST(XmlEntities, AddChecksTheReferenceAndTheCharacterReferencesOfItsText)
{
    struct Case
    {
        std::string reference;
        std::string text;
        bool added;
        std::string stored;
    };
    // Character references in the text are replaced when it is stored, and a single bad one, such
    // as "&#65" without its semicolon, refuses the whole entry. Other ampersands are not examined,
    // so "&amp; & &x;" is stored as it stands.
    const Case cases[] = {
        {"&name;", "&#65;", true, "A"},
        {"&name;", "&#x41;", true, "A"},
        {"&name;", "&#0;", false, ""},
        {"&name;", "a&#x41zz;b", true, "aAb"},         // letters after the hex digits
        {"&name;", "&#38;#65;", true, "&#65;"},        // no second pass over a replacement
        {"&name;", "&#x20AC;", true, "\xE2\x82\xAC"},  // UTF-8 when no encoding is named
        {"&name;", "&#xE9;", true, "\xC3\xA9"},
        {"&name;", "&#;", false, ""},
        {"&name;", "&#X41;", false, ""},
        {"&name;", "&#65", false, ""},
        {"&name;", "&#", false, ""},
        {"&name;", "&#xD800;", false, ""},
        {"&name;", "&#x110000;", false, ""},
        {"&name;", "&#99999999999999999999;", false, ""},
        {"&name;", "&#x10FFFF;", true, "\xF4\x8F\xBF\xBF"},
        {"&name;", "&amp; & &x;", true, "&amp; & &x;"},
        {"&name;", "a\0b"s, true, "a\0b"s},
        {"&a;", "x", true, "x"},
        {"&_:-.9;", "x", true, "x"},
        {"&:a;", "x", true, "x"},
        {"&9a;", "x", false, ""},
        {"&-a;", "x", false, ""},
        {"&;", "x", false, ""},
        {"&a", "x", false, ""},
        {"a;", "x", false, ""},
        {"&a b;", "x", false, ""},
        {"&a;b;", "x", false, ""},
        {"&\xC3\x80;", "x", false, ""},  // bytes from 0x80 never qualify
        {"&a\xB7;", "x", false, ""},
        {"&a\0;"s, "x", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference + " " + c.text);
        // A fresh table for each case makes the size 1 or 0, which shows that a refused entry
        // leaves nothing behind.
        CXmlEntities entities;
        EXPECT_EQ(entities.Add(c.reference, c.text), c.added);
        std::string text;
        EXPECT_EQ(entities.Resolve(c.reference, text), c.added);
        EXPECT_EQ(text, c.stored);
        EXPECT_EQ(entities.GetSize(), c.added ? 1u : 0u);
    }
}

TEST(XmlEntities, IsEntityGivesTheRuleTheReferenceBreaks)
{
    CXmlEntities entities;
    ASSERT_TRUE(entities.Add("&known;", "k"));
    struct Case
    {
        std::string_view reference;
        bool entity;
        int rule;
    };
    // Rule 68 is for a reference without its & and ; or with nothing between them, 66 for a
    // malformed character reference and 5 for an illegal name. A well-formed but unknown name
    // gives false with rule 0. Only the form of a character reference counts: "&#x;" passes here,
    // though Resolve refuses it.
    const Case cases[] = {
        {"&known;", true, 0},   {"&foo;", false, 0},
        {"&#x;", true, 0},      {"&#x41;", true, 0},
        {"&#xaF09;", true, 0},  {"&#65;", true, 0},
        {"&#X41;", false, 66},  {"&#;", false, 66},
        {"&#x4g;", false, 66},  {"&#6a;", false, 66},
        {"&#x4;1;", false, 66}, {"&#-1;", false, 66},
        {"&", false, 68},       {"&;", false, 68},
        {"", false, 68},        {"&a", false, 68},
        {"a;;", false, 68},     {"&9;", false, 5},
        {"&a b;", false, 5},    {"&\xC3\x80;", false, 5},
        {"&a&b;", false, 5},    {"&#99999999999999999999;", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reference));
        // The -1 shows that the rule is written in every case, also when it is 0.
        int rule = -1;
        EXPECT_EQ(entities.IsEntity(c.reference, rule), c.entity);
        EXPECT_EQ(rule, c.rule);
    }
}

TEST(XmlEntities, ResolveGivesOneCharacterOrTheStoredText)
{
    // The document is used for its predefined entities; a bare table would not know &amp;.
    CXmlDocument document;
    const CXmlEntities& entities = *document.GetEntities();
    struct Case
    {
        std::string_view reference;
        bool resolved;
        std::string text;
    };
    const Case cases[] = {
        {"&amp;", true, "&"},
        {"&apos;", true, "'"},
        {"&gt;", true, ">"},
        {"&lt;", true, "<"},
        {"&quot;", true, "\""},
        {"&#x41;", true, "A"},
        {"&#65;", true, "A"},
        {"&#x20AC;", true, "\xE2\x82\xAC"},
        {"&#X41;", false, ""},
        {"&#;", false, ""},
        {"&#x;", false, ""},  // code 0 is no Char
        {"&#0;", false, ""},
        {"&#x110000;", false, ""},
        {"&#99999999999999999999;", false, ""},
        {"&#x4g;", false, ""},
        {"&foo;", false, ""},
        {"&amp", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reference));
        // A failed Resolve must empty the string, so the old text may not survive.
        std::string text = "before";
        EXPECT_EQ(entities.Resolve(c.reference, text), c.resolved);
        EXPECT_EQ(text, c.text);
    }
}

// A character reference becomes its character in the encoding the
// document's text is held in: the declared one for a document read a byte a
// character, one byte up to U+00FF for a document of two-byte characters.
// What the encoding cannot hold is "?", never another character.
TEST(XmlEntities, CharacterReferencesBecomeCharactersOfTheDocumentsText)
{
    // Writes the low byte first behind the mark FF FE. The zero high byte is right only for ASCII
    // input.
    const auto utf16 = [](const std::string& ascii) {
        std::string bytes = "\xFF\xFE";
        for (const char c : ascii) {
            bytes.push_back(c);
            bytes.push_back('\0');
        }
        return bytes;
    };
    // The entity holds the same three characters as the references in the element, so both ways,
    // stored in the table and read from text, must convert alike.
    const std::string body = "<!DOCTYPE a [<!ENTITY e \"&#x20AC;&#xE9;&#x410;\">]>"
                             "<a>&#x20AC;|&#xE9;|&#x410;|&#65;|&e;</a>";
    const auto declared = [&](const std::string& encoding) {
        return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>" + body;
    };
    struct Case
    {
        const char* what;
        std::string bytes;
        std::string text;  // euro, e acute, Cyrillic A, A, then the entity
        std::string encoding;
    };
    // The euro sign is byte 0x80 in windows-1252 and 0x88 in windows-1251, but has no place in
    // ISO-8859-1 and becomes "?". With an unknown encoding only the ASCII letter survives. UTF-16
    // input is held a byte a character, so its text reports ISO-8859-1 whatever the declaration
    // says.
    const Case cases[] = {
        {"no declaration", body, "\xE2\x82\xAC|\xC3\xA9|\xD0\x90|A|\xE2\x82\xAC\xC3\xA9\xD0\x90",
         ""},
        {"UTF-8", declared("UTF-8"),
         "\xE2\x82\xAC|\xC3\xA9|\xD0\x90|A|\xE2\x82\xAC\xC3\xA9\xD0\x90", "UTF-8"},
        {"windows-1252", declared("windows-1252"), "\x80|\xE9|?|A|\x80\xE9?", "windows-1252"},
        {"ISO-8859-1", declared("ISO-8859-1"), "?|\xE9|?|A|?\xE9?", "ISO-8859-1"},
        {"windows-1251", declared("windows-1251"), "\x88|?|\xC0|A|\x88?\xC0", "windows-1251"},
        {"unknown", declared("x-no-such-encoding"), "?|?|?|A|???", "x-no-such-encoding"},
        {"UTF-16", utf16(declared("UTF-16")), "?|\xE9|?|A|?\xE9?", "ISO-8859-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CXmlDocument document;
        ASSERT_TRUE(xmltest::ParseBytes(document, c.bytes)) << xmltest::ErrorOf(document).message;
        EXPECT_EQ(document.GetTextEncoding(), c.encoding);
        const CXmlElement* a = document.GetElement("a");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->GetText(), c.text);
    }
}

TEST(XmlEntities, TableStaysSortedByBytesAndReplacesAPresentReference)
{
    CXmlEntities entities;
    // &a; comes twice and must not make a second entry. Byte order puts the capital B, 0x42,
    // before the small a, 0x61.
    for (const char* reference : {"&b;", "&a;", "&B;", "&c;", "&a;"}) {
        ASSERT_TRUE(entities.Add(reference, reference));
    }
    ASSERT_TRUE(entities.Add("&a;", "second"));
    // Enumerate has to reset the position, so it starts from a wrong value.
    std::size_t position = 99;
    ASSERT_TRUE(entities.Enumerate(position));
    EXPECT_EQ(position, 0u);
    std::string reference;
    std::string text;
    std::string order;
    while (entities.GetNext(position, reference, text)) {
        order.append(reference).append("=").append(text).append(" ");
    }
    EXPECT_EQ(order, "&B;=&B; &a;=second &b;=&b; &c;=&c; ");
    EXPECT_TRUE(reference.empty() && text.empty());

    // A position taken elsewhere still gives the pair at that position.
    position = 2;
    ASSERT_TRUE(entities.GetNext(position, reference, text));
    EXPECT_EQ(reference, "&b;");

    CXmlEntities copy;
    copy = entities;
    EXPECT_EQ(copy.GetSize(), 4u);
    copy.Empty();
    EXPECT_EQ(copy.GetSize(), 0u);
    EXPECT_FALSE(copy.Enumerate(position));
}

TEST(XmlEntities, ReplacementTextsStayWithinTheBudget)
{
    CXmlEntities entities;
    const std::string half(CXmlEntities::kMaxReplacementBytes / 2, 'x');
    // Two halves fill the budget exactly, which is still allowed; one byte more is not.
    ASSERT_TRUE(entities.Add("&a;", half));
    ASSERT_TRUE(entities.Add("&b;", half));
    EXPECT_EQ(entities.GetReplacementBytes(), CXmlEntities::kMaxReplacementBytes);
    EXPECT_FALSE(entities.Add("&c;", "y"));
    // Replacing a text counts only the difference.
    EXPECT_TRUE(entities.Add("&a;", "short"));
    EXPECT_TRUE(entities.Add("&c;", "y"));
    // The table now holds half + 5 + 1 bytes, so another half would pass the limit by 6.
    EXPECT_FALSE(entities.Add("&d;", half));
    EXPECT_EQ(entities.GetSize(), 3u);
    entities.Empty();
    EXPECT_EQ(entities.GetReplacementBytes(), 0u);
    EXPECT_TRUE(entities.Add("&d;", half + half));
}

TEST(XmlEntities, DocumentRefusesToRedefineThePredefinedOnesUnlessOption2)
{
    CXmlDocument document;
    EXPECT_EQ(document.GetEntities()->GetSize(), 5u);
    EXPECT_FALSE(document.AddEntity("&amp;", "x"));
    EXPECT_TRUE(document.AddEntity("&mine;", "x"));
    // The option is added to those already set, so the other parse options stay as they were.
    document.SetParseOptions(document.GetParseOptions() | CXmlDocument::kParseRedefinePredefined);
    EXPECT_TRUE(document.AddEntity("&amp;", "and"));
    std::string text;
    EXPECT_TRUE(document.ResolveEntity("&amp;", text));
    EXPECT_EQ(text, "and");
    // The defaults replace the whole table: &mine; is gone and &amp; has its own text again.
    document.AddDefaultEntities();
    EXPECT_EQ(document.GetEntities()->GetSize(), 5u);
    EXPECT_TRUE(document.ResolveEntity("&amp;", text));
    EXPECT_EQ(text, "&");
}
