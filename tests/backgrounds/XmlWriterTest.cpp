/*
 * These tests build small XML trees, write them through CXmlDocument or a single CXmlElement, and
 * compare the bytes exactly. The option word is a set of bits that picks the character width and
 * byte order, turns the declaration off or routes characters through a code page. Expected wide
 * output is derived from the single-byte strings, so one tree serves every encoding. The last test
 * closes the circle by feeding the written bytes to CXmlDataSource and comparing the text and the
 * line count.
 */
#include "backgrounds/webmap/xml/XmlDataSource.h"
#include "backgrounds/webmap/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

/// Declaration, comment, DOCTYPE with an ENTITY, an element with two
/// attributes, a text (with the byte 0xE9) and a CDATA section holding "]]>".
void BuildTree(CXmlDocument& document)
{
    CXmlElement* root = document.GetRootElement();
    CreateElement(*root, CXmlElement::kComment)->SetContents("c");
    CXmlElement* doctype = CreateElement(*root, CXmlElement::kMarkupDeclaration);
    // The contents stop at the open bracket. The child ENTITY is written after it, and the writer
    // adds the closing "]>" itself.
    doctype->SetContents("DOCTYPE r [");
    CXmlElement* entity = CreateElement(*doctype, CXmlElement::kMarkupDeclaration);
    entity->SetTag("ENTITY");
    entity->SetContents("e \"x\"");
    CXmlElement* r = CreateElement(*root, CXmlElement::kElement);
    r->SetTag("r");
    ASSERT_TRUE(r->AddAttribute("k", "v"));
    // A double quote inside the value makes the writer quote it with single quotes, giving
    // q='a"b'.
    ASSERT_TRUE(r->AddAttribute("q", "a\"b"));
    // The ampersand must come out as &amp;. The byte 0xE9 stays one byte with option 128 but
    // becomes C3 A9 in UTF-8.
    ASSERT_TRUE(r->AddText("t&\xE9"));
    CreateElement(*r, CXmlElement::kCDATASection)->SetContents("x]]>y");
}

const std::string kBody = "<!--c--><!DOCTYPE r [<!ENTITY e \"x\">]><r k=\"v\" q='a\"b'>t&amp;\xE9"
                          "<![CDATA[x]]>]]>y]]></r>";
const std::string kDeclaration = "<?xml version=\"1.0\" standalone=\"yes\"?>";
const std::string kUtf16Declaration =
    "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\"?>";

/// Each byte of the text as a character of the given width; order lists
/// which byte of the character (0 least significant) comes first.
std::string Widen(const std::string& text, std::initializer_list<int> order)
{
    std::string result;
    for (const char c : text) {
        for (const int byte : order) {
            // Only byte 0 carries the value, which suffices because every character here is below
            // 256. With the order {2, 3, 0, 1}, '<' becomes 00 00 3C 00.
            result.push_back(byte == 0 ? c : '\0');
        }
    }
    return result;
}

std::string Write(std::uint32_t options, std::uint32_t codePage = 65001)
{
    // A new document for each call keeps the options and code page of one case out of the next.
    CXmlDocument document;
    BuildTree(document);
    document.SetWriteOptions(options);
    document.SetCodePage(codePage);
    std::string bytes;
    document.WriteTo(bytes);
    return bytes;
}

}  // namespace

TEST(XmlWriter, OneTreeUnderEachEncoding)
{
    EXPECT_EQ(Write(128), kDeclaration + kBody);
    // 130 is 128 plus 2, and the 2 drops the declaration.
    EXPECT_EQ(Write(130), kBody);
    // Without a bit that selects an encoding nothing is written at all, not even the declaration.
    EXPECT_EQ(Write(0), "");
    EXPECT_EQ(Write(2), "");
    // 128 decides the characters; 4 still writes its mark and names UTF-16.
    EXPECT_EQ(Write(128 | 4 | 256), "\xFF\xFE" + kUtf16Declaration + kBody);
    // The explicit length is needed because the literal holds zero bytes, at the first of which a
    // plain conversion to std::string would stop.
    EXPECT_EQ(Write(4).substr(0, 6), std::string("\xFF\xFE<\0?\0", 6));
    EXPECT_EQ(Write(4), "\xFF\xFE" + Widen(kUtf16Declaration + kBody, {0, 1}));
    // 12 is 4 plus 8. The 8 puts the most significant byte first, in the mark as well as in the
    // text.
    EXPECT_EQ(Write(12).substr(0, 6), std::string("\xFE\xFF\0<\0?", 6));
    EXPECT_EQ(Write(12), "\xFE\xFF" + Widen(kUtf16Declaration + kBody, {1, 0}));
    EXPECT_EQ(Write(6), Widen(kBody, {0, 1}));  // no mark without the declaration
    // Four-byte output has neither a mark nor an encoding name in its declaration.
    EXPECT_EQ(Write(16).substr(0, 4), std::string("<\0\0\0", 4));
    EXPECT_EQ(Write(16), Widen(kDeclaration + kBody, {0, 1, 2, 3}));
    EXPECT_EQ(Write(24).substr(0, 4), std::string("\0\0\0<", 4));
    EXPECT_EQ(Write(24), Widen(kDeclaration + kBody, {3, 2, 1, 0}));
    // 32 and 64 are the two mixed orders: 32 swaps the 16-bit halves of the big-endian form, 64
    // swaps the bytes within each half.
    EXPECT_EQ(Write(32).substr(0, 4), std::string("\0\0<\0", 4));
    EXPECT_EQ(Write(32), Widen(kDeclaration + kBody, {2, 3, 0, 1}));
    EXPECT_EQ(Write(64).substr(0, 4), std::string("\0<\0\0", 4));
    EXPECT_EQ(Write(64), Widen(kDeclaration + kBody, {1, 0, 3, 2}));
    std::string utf8 = kDeclaration + kBody;
    utf8.replace(utf8.find('\xE9'), 1, "\xC3\xA9");
    EXPECT_EQ(Write(256), utf8);
    // Code page 0 gives the same bytes as 65001.
    EXPECT_EQ(Write(256, 0), utf8);
    // 0xE9 exists in 1252 as the same single byte, so the result equals the output of option 128.
    EXPECT_EQ(Write(256, 1252), kDeclaration + kBody);
    EXPECT_EQ(Write(256, 54321), "");  // a code page nobody knows
}

TEST(XmlWriter, CodePageCharacters)
{
    CXmlDocument document;
    CXmlElement* node = document.GetRootElement();
    struct Case
    {
        std::uint32_t codePage;
        std::uint32_t character;
        std::string bytes;
    };
    // The odd cases: a lone surrogate becomes U+FFFD, a character the page lacks becomes a
    // question mark, 932 needs two bytes for one character, and an unknown page yields nothing.
    const Case cases[] = {
        {65001, 'A', "A"},
        {65001, 0xE9, "\xC3\xA9"},
        {65001, 0x20AC, "\xE2\x82\xAC"},
        {65001, 0xD800, "\xEF\xBF\xBD"},
        {65001, 0x1'0041, "A"},  // taken as a UTF-16 unit
        {1252, 0x20AC, "\x80"},
        {1252, 0x4E00, "?"},
        {437, 0xE9, "\x82"},
        {932, 0x3042, "\x82\xA0"},
        {7, 'A', ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        document.SetCodePage(c.codePage);
        std::string bytes;
        // The node takes the code page from its document, so the SetCodePage call above must come
        // first.
        node->WriteCharacter(c.character, 256, bytes);
        EXPECT_EQ(bytes, c.bytes);
    }
}

TEST(XmlWriter, IndentationDoctypeAndNodesWithoutADocument)
{
    CXmlDocument document;
    CXmlElement* a = CreateElement(*document.GetRootElement(), CXmlElement::kElement);
    a->SetTag("a");
    CXmlElement* b = CreateElement(*a, CXmlElement::kElement);
    b->SetTag("b");
    b->SetEmptyElement(true);
    // Indentation on, starting level 0, step 2. The level rises before children are written, so
    // <a> stands at 2 and <b/> at 4.
    document.SetIndentation(1, 0, 2);
    document.SetWriteOptions(128 | 2);
    std::string bytes;
    document.WriteTo(bytes);
    EXPECT_EQ(bytes, "\r\n  <a>\r\n    <b/>\r\n  </a>");
    std::int32_t on = 0;
    // Starts at -1 so that the 0 below proves the level was read back and had returned to its
    // start after writing.
    std::int32_t indent = -1;
    std::int32_t step = 0;
    document.GetIndentation(on, indent, step);
    EXPECT_EQ(indent, 0);

    // A text child alone keeps the end tag on its line.
    b->SetType(CXmlElement::kText);
    b->SetContents("x");
    bytes.clear();
    document.WriteTo(bytes);
    EXPECT_EQ(bytes, "\r\n  <a>x</a>");

    CXmlDocument doctypeOnly;
    CXmlElement* doctype =
        CreateElement(*doctypeOnly.GetRootElement(), CXmlElement::kMarkupDeclaration);
    doctype->SetContents("DOCTYPE a");
    bytes.clear();
    doctype->WriteTo(bytes);
    EXPECT_EQ(bytes, "<!DOCTYPE a>");
    // One letter short of the keyword, and still written as plain markup.
    doctype->SetContents("DOCTYP");
    bytes.clear();
    doctype->WriteTo(bytes);
    EXPECT_EQ(bytes, "<!DOCTYP>");
    CXmlElement* pi =
        CreateElement(*doctypeOnly.GetRootElement(), CXmlElement::kProcessingInstruction);
    pi->SetContents("go now");
    bytes.clear();
    pi->WriteTo(bytes);
    EXPECT_EQ(bytes, "<?go now?>");

    // A root without a document empties the array; other nodes write bytes.
    CXmlElement root;
    root.SetType(CXmlElement::kProcessingInstruction);
    // Filled beforehand so that the emptying can be seen.
    bytes = "kept?";
    root.WriteTo(bytes);
    EXPECT_EQ(bytes, "");
    CXmlElement loose;
    loose.SetType(CXmlElement::kElement);
    loose.SetTag("l");
    static_cast<void>(loose.AddAttribute("", "v"));
    loose.WriteTo(bytes);
    EXPECT_EQ(bytes, "<l=\"v\"></l>");
    CXmlElement untyped;
    untyped.SetTag("u");
    // An element whose type was never set leaves the array as it was, neither emptied nor
    // extended.
    untyped.WriteTo(bytes);
    EXPECT_EQ(bytes, "<l=\"v\"></l>");
}

// What the writer writes in one encoding reads back through the data
// source in the matching mode as the single-byte output reads.
TEST(XmlWriter, WideOutputReadsBackAsTheSingleByteOutput)
{
    const auto read = [](const std::string& bytes, std::size_t start, bool single, bool big,
                         bool four, std::uint32_t order, std::uint32_t& lines) {
        CXmlDataSource source;
        // The source is given a pointer, so the bytes must outlive the reading.
        static_cast<void>(source.Attach(&bytes));
        source.SetSingleByte(single);
        source.SetBigEndian(big);
        source.SetFourByte(four);
        // Each digit is 4 minus the byte's significance: least significant first is 4321, and the
        // order {2, 3, 0, 1} is 2143.
        source.SetByteOrder(order);
        CXmlParsePoint point{static_cast<std::uint32_t>(start), 1, 1};
        std::string text;
        std::uint32_t c = 0;
        while (source.ReadCharacter(point, c)) {
            text.push_back(static_cast<char>(c));
        }
        // Reading must stop exactly at the end, with no partial character left over.
        EXPECT_EQ(point.index, bytes.size());
        lines = point.line;
        return text;
    };
    const auto write = [](std::uint32_t options) {
        CXmlDocument document;
        BuildTree(document);
        document.SetIndentation(1, 0, 1);
        // Without this the single-byte and four-byte declarations would lack the encoding name and
        // the texts could not be equal.
        document.SetEncoding("UTF-16");  // as the two-byte output names it
        document.SetWriteOptions(options);
        std::string bytes;
        document.WriteTo(bytes);
        return bytes;
    };
    std::uint32_t singleLines = 0;
    const std::string single = read(write(128), 0, true, false, false, 4321, singleLines);
    // Lines count from 1, so two breaks give 3.
    EXPECT_EQ(singleLines, 3u);  // a line break before <r> and before </r>
    struct Case
    {
        std::uint32_t options;
        std::size_t start;
        bool single;
        bool big;
        bool four;
        std::uint32_t order;
    };
    const Case cases[] = {
        {4, 2, false, false, false, 4321}, {12, 2, false, true, false, 4321},
        {16, 0, false, false, true, 4321}, {24, 0, false, false, true, 1234},
        {32, 0, false, false, true, 2143}, {64, 0, false, false, true, 3412},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        std::uint32_t lines = 0;
        // The start of 2 skips the mark of the two-byte forms; the four-byte forms have none and
        // start at 0.
        EXPECT_EQ(read(write(c.options), c.start, c.single, c.big, c.four, c.order, lines), single);
        EXPECT_EQ(lines, singleLines);
    }
}
