/*
 * Feeds whole documents as byte strings to the parser and compares the tree, or the first error
 * with its tag and positions. Most tests are tables run by RunCases, which parses through
 * ParseBytes and reads the outcome with DumpTop and ErrorOf. The remaining tests look at document
 * fields, node positions, callbacks and what is left after a failure. The last ones hold the
 * parser to its limits on nesting and on the expansion of parameter entities, and to a single
 * message for very large or odd input.
 */
#include "XmlParseTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace xmltest;

constexpr std::uint32_t kDefault = CXmlDocument::kDefaultParseOptions;
// Keeping white space comes on top of the default options, so a case under kKeep differs from
// kDefault in that one bit.
constexpr std::uint32_t kKeep = kDefault | CXmlDocument::kParseKeepWhiteSpace;

/// One document and what its parse gives: the top-level nodes when it is
/// read, else the first error with its tag and the byte indices of both
/// points (-1: not checked).
struct tCase
{
    const char* name;
    std::string input;
    std::uint32_t options;
    const char* tree;  // nullptr: the parse fails
    const char* message = "";
    const char* tag = "";
    long beginning = -1;
    long point = -1;
};

// Uses a new document for each case, so that no entity, option or error carries over to the next
// one.
void RunCases(const std::vector<tCase>& cases)
{
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        CXmlDocument document;
        const bool parsed = ParseBytes(document, c.input, c.options);
        const tParseError error = ErrorOf(document);
        if (c.tree != nullptr) {
            // An expectation and not an assertion, so one failing row does not hide those after
            // it.
            EXPECT_TRUE(parsed) << error.message;
            EXPECT_EQ(DumpTop(document), c.tree);
            // A case that parses is done here; its message, tag and indices are not compared.
            continue;
        }
        EXPECT_FALSE(parsed);
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(error.tag, c.tag);
        // The indices are signed in the table only to allow the -1; they are converted once that
        // is ruled out.
        if (c.beginning >= 0) {
            EXPECT_EQ(error.beginning.index, static_cast<std::uint32_t>(c.beginning));
        }
        if (c.point >= 0) {
            EXPECT_EQ(error.point.index, static_cast<std::uint32_t>(c.point));
        }
    }
}

// The number in front of each expected node is its type: 1 processing instruction, 2 comment, 3
// CDATA section, 4 element, 5 text, 6 markup declaration. For "<a> <b/> </a>" the kept white space
// gives a text node on either side of b, while the default drops both. When the options to keep
// and to drop are both set, dropping wins.
TEST(XmlParser, NodesAndTags)
{
    // The second index lies just past what was read when the error was found. "<a>x</b>" gives 0
    // and 8, the whole input; the comment with double dashes starts at 3, behind "<a>", and ends
    // after its 15 characters at 18. A comment or CDATA section has no tag, so its errors report
    // an empty one. Named references in text must be known and character references well formed,
    // yet the node keeps them as written. Keeping white space also switches this check off, so
    // "AT&T" passes there. A doubled "]]>" in a CDATA section stands for one in its contents.
    RunCases({
        {"element with text", "<a>text</a>", kDefault, "4 a(5 'text')"},
        {"end tag of another element", "<a>x</b>", kDefault, nullptr,
         "Overlapping tags detected. Found \"b\" but needed to find \"a\".", "a", 0, 8},
        {"white space dropped", "<a> <b/> </a>", kDefault, "4 a(4 b)"},
        {"white space kept under 128", "<a> <b/> </a>", kKeep, "4 a(5 ' ',4 b,5 ' ')"},
        {"white space dropped under 8 and 128", "<a> <b/> </a>",
         kKeep | CXmlDocument::kParseDropWhiteSpace, "4 a(4 b)"},
        {"double dashes in a comment", "<a><!-- x -- y --></a>", kDefault, nullptr,
         "Comment contains illegal double dashes (Rule 15).", "", 3, 18},
        {"double dashes allowed under 64", "<a><!-- x -- y --></a>",
         kDefault | CXmlDocument::kParseDoubleHyphenInComment, "4 a(2 ' x -- y ')"},
        {"comment without its --", "<!-->x", kDefault, nullptr,
         "Comment is missing the -- terminator (Rule 15).", "", 0, 5},
        {"unquoted value", "<a x=1/>", kDefault, nullptr,
         "Attribute values must begin with a \" or a ' (Rule 10).", "a", 0, 8},
        {"value stripped", "<a x=' 1 ' y = \"2\"/>", kDefault, "4 a x=1 y=2"},
        {"value with white space normalised", "<a x='a\r\nb\tc'/>", kDefault, "4 a x=a b c"},
        {"no = between name and value", "<a x/>", kDefault, nullptr,
         "Attribute must have '=' between the name and the value (Rule 41).", "a", 0, 6},
        {"attribute name after one read is ignored", "<a x='1' y>", kKeep, nullptr,
         "Premature end of data.", "a", 0, 11},
        {"> inside a value", "<a x='1>2'/>", kDefault, nullptr,
         "Attribute missing matching ' (Rule 10).", "a", 0, 8},
        {"> inside a double-quoted value", "<a x=\"1>2\"/>", kDefault, nullptr,
         "Attribute missing matching \" (Rule 10).", "a", 0, 8},
        {"repeated attribute", "<a x='1' x='2'/>", kDefault, nullptr,
         "Attributes must be unique (Rule 40). An attribute named \"x\" was repeated.", "a", 0, 16},
        {"< in a value", "<a x='<'/>", kDefault, nullptr,
         "Attribute values cannot contain a '<' (Rule 41). Offending attribute is named named "
         "\"x\"",
         "a", 0, 10},
        {"ampersand without semicolon", "<a>AT&T</a>", kDefault, nullptr,
         "Ill-formed entity reference in text section (Rule 68).", "a", 0, 7},
        {"undeclared entity", "<a>&foo;</a>", kDefault, nullptr,
         "Bad entity reference in text section (Rule 0).", "a", 0, 8},
        {"bad character reference", "<a>&#x;&#X41;</a>", kDefault, nullptr,
         "Bad entity reference in text section (Rule 66).", "a", 0, 13},
        {"references kept as written", "<a>&lt;&#65;&#99999999999;</a>", kDefault,
         "4 a(5 '&lt;&#65;&#99999999999;')"},
        {"references not checked under 128", "<a>AT&T</a>", kKeep, "4 a(5 'AT&T')"},
        {"missing end tag", "<a><b/>", kDefault, nullptr, "Premature end of data.", "a", 0, 7},
        {"text running to the end", "<a>x", kDefault, nullptr, "Premature end of data.", "a", 0, 4},
        {"CDATA with doubled terminator", "<a><![CDATA[x]]>]]>y]]></a>", kDefault,
         "4 a(3 [CDATA[ 'x]]>y')"},
        {"CDATA cut short", "<a><![CDATA[x]]>]]>y", kDefault, nullptr, "Ill formed CDATA section.",
         "", 3, 20},
        {"short CDATA keyword", "<a><![CDAT></a>", kDefault, nullptr,
         "Ill formed CDATA section (Rule 19).", "", 3, 11},
        {"end tag with attributes", "<a></a x=\"1\">", kDefault, nullptr,
         "Attributes not allowed in end tag (Rule 42).", "/a", 3, 13},
        {"empty tag", "<a><></a>", kDefault, nullptr, "Tag is empty.", "", 3, 5},
        {"short META tag", "<a><!></a>", kDefault, nullptr, "META tag is too short.", "", 3, 6},
        {"element name starting with a digit", "<1a/>", kDefault, nullptr,
         "First character of element name is not legal (Rule 5).", "1a", 0, 5},
        {"element name with a bad character", "<a!b/>", kDefault, nullptr,
         "Character 1 of element named \"a!b\" is invalid (Rule 999192).", "a!b", 0, 6},
        {"element name with a byte from 0x80 first", "<\xC0/>", kDefault, nullptr,
         "First character of element name is not legal (Rule 5).", "\xC0", 0, 4},
        {"unterminated tag", "<a x='1'", kDefault, nullptr,
         "Could not find terminator. Premature end of data encountered.", "", 0, 8},
        {"processing instruction", "<a><?pi x?></a>", kDefault, "4 a(1 'pi x')"},
        {"processing instruction holding >", "<a><?pi a>b?></a>", kDefault, "4 a(1 'pi a>b')"},
        {"empty processing instruction",
         "<a><?"
         "?></a>",
         kDefault, nullptr, "The processing instruction cannot be empty (Rule 16).", "", 3, 7},
        {"processing instruction with a bad first character", "<a><?-x?></a>", kDefault, nullptr,
         "Illegal first character in processing instruction (Rule 16->5).", "", 3, 9},
        {"processing instruction cut short", "<a><?pi a>b", kDefault, nullptr,
         "Processing instruction is not terminated with ?> (Rule 16)", "", 3, 11},
        {"markup declaration", "<a><!ELEMENT b EMPTY></a>", kDefault, "4 a(6 ELEMENT 'b EMPTY')"},
        {"entity declared and used", "<!DOCTYPE a [<!ENTITY e 'x>y'>]><a>&e;</a>", kDefault,
         "6 'DOCTYPE a ['(6 ENTITY 'e 'x>y''),4 a(5 '&e;')"},
        {"predefined entity redefined", "<!DOCTYPE a [<!ENTITY lt '<'>]><a/>", kDefault, nullptr,
         "Internal error adding ENTITY", "ENTITY", 13, 29},
        {"predefined entity redefined under 2", "<!DOCTYPE a [<!ENTITY lt 'x'>]><a>&lt;</a>",
         kDefault | CXmlDocument::kParseRedefinePredefined,
         "6 'DOCTYPE a ['(6 ENTITY 'lt 'x''),4 a(5 '&lt;')"},
        {"entity value without its quote", "<!DOCTYPE a [<!ENTITY e 'x>", kDefault, nullptr,
         "ENTITY value missing closing single quote (Rule 9).", "ENTITY", 13, 27},
        {"entity without a value", "<!DOCTYPE a [<!ENTITY e>]>", kDefault, nullptr,
         "Ill formed ENTITY section[2] (Rule 71).", "ENTITY", 13, 24},
        {"external entity kept, not stored", "<!DOCTYPE a [<!ENTITY e PUBLIC 'p' 's'>]><a/>",
         kDefault, "6 'DOCTYPE a ['(6 ENTITY 'PUBLIC 'p' 's''),4 a"},
        {"system entity stores its literal", "<!DOCTYPE a [<!ENTITY e SYSTEM 's'>]><a>&e;</a>",
         kDefault, "6 'DOCTYPE a ['(6 ENTITY 'e SYSTEM 's''),4 a(5 '&e;')"},
        {"entity with another keyword", "<!DOCTYPE a [<!ENTITY e X>]>", kDefault, nullptr,
         "Ill formed ENTITY section[4] (Rule 71).", "ENTITY", 13, 26},
    });
}

// The messages are compared word for word, so any change to their wording in the parser has to be
// made here too. They also differ in how they count: for the version '1 0' the space is character
// 1, counted from 0, while in the encoding name "U@" the @ is character 2, counted from 1. The
// byte 0xE9 appears as a signed number, 233 - 256 = -23.
TEST(XmlParser, DeclarationAndDoctype)
{
    // The declaration of 21 characters and "<a>" put the second declaration at 24 and its end at
    // 45. In the DOCTYPE cases the replacement of %p; is parsed as markup of the subset, so its
    // ELEMENT node stands beside the ENTITY nodes. An entity may name another one, but the end of
    // the chain has to be markup. A replacement that does not parse is reported with positions
    // inside the replacement: "<!-- x" gives 0 and 6, not an index of the document.
    RunCases({
        {"second declaration", "<?xml version='1.0'?><a><?xml version='1.0'?></a>", kDefault,
         nullptr, "There can be only one prolog (Rule 1).", "", 24, 45},
        {"no version", "<?xml?><a/>", kDefault, nullptr, "Missing VersionInfo data (Rule 23).", "",
         0, 7},
        {"version in capitals", "<?xml VERSION='1.0'?><a/>", kDefault, nullptr,
         "The VersionInfo must be lower case (Rule 23).", "", 0, 21},
        {"version without =", "<?xml version '1.0'?><a/>", kDefault, nullptr,
         "Ill-formed VersionInfo missing = character (Rule 24).", "", 0, 21},
        {"version cut after =", "<?xml version=?><a/>", kDefault, nullptr,
         "Ill-formed VersionInfo, missing VersionNum (Rule 24).", "", 0, 16},
        {"version truncated", "<?xml version ?><a/>", kDefault, nullptr,
         "Truncated VersionInfo (Rule 24).", "", 0, 16},
        {"version unquoted", "<?xml version=1.0?><a/>", kDefault, nullptr,
         "Illegal VersionNum delimiter, must be a single or double quote (Rule 24).", "", 0, 19},
        {"version unmatched", "<?xml version='1.0?><a/>", kDefault, nullptr,
         "VersionNum missing matching delimiter (Rule 24).", "", 0, 20},
        {"version empty", "<?xml version=''?><a/>", kDefault, nullptr,
         "Empty VersionNum not allowed (Rule 26).", "", 0, 18},
        {"version with a space", "<?xml version='1 0'?><a/>", kDefault, nullptr,
         "Character 1 (decimal 32) of the \"version\" attribute is illegal (Rule 26).", "", 0, 21},
        {"version with a high byte", "<?xml version='1\xE9'?><a/>", kDefault, nullptr,
         "Character 1 (decimal -23) of the \"version\" attribute is illegal (Rule 26).", "", 0, 20},
        {"short rest", "<?xml version='1.0' foo='1'?><a/>", kDefault, nullptr,
         "Not enough room left to parse (Rule 23).", "", 0, 29},
        {"other item", "<?xml version='1.0' foo='12345'?><a/>", kDefault, nullptr,
         "Extra characters after SDDecl (Rule 23).", "", 0, 33},
        {"encoding without a name", "<?xml version='1.0' encoding=''?><a/>", kDefault, nullptr,
         "Empty EncName not allowed (Rule 81).", "", 0, 33},
        {"encoding with a digit first", "<?xml version='1.0' encoding='8bit'?><a/>", kDefault,
         nullptr, "Illegal first character in EncName (Rule 81).", "", 0, 37},
        {"encoding with a bad character", "<?xml version='1.0' encoding='U@'?><a/>", kDefault,
         nullptr, "Character 2 is illegal in EncName of \"U@\" (Rule 81).", "", 0, 35},
        {"encoding unmatched", "<?xml version='1.0' encoding='UTF-8?><a/>", kDefault, nullptr,
         "EncName missing matching delimiter (Rule 80).", "", 0, 37},
        {"short rest after the encoding", "<?xml version='1.0' encoding='UTF-8' x='1'?><a/>",
         kDefault, nullptr, "Not enough room left to parse SDDecl (Rule 32).", "", 0, 44},
        {"standalone in capitals", "<?xml version='1.0' standalone='YES'?><a/>", kDefault, nullptr,
         "Illegal value for SDDecl, it must me lower case \"yes\" or \"no\" (Rule 32).", "", 0, 38},
        {"standalone unquoted", "<?xml version='1.0' standalone=yes?><a/>", kDefault, nullptr,
         "Illegal SDDecl delimiter, must be a single or double quote (Rule 32).", "", 0, 36},
        {"extra after standalone", "<?xml version='1.0' standalone='no' x?><a/>", kDefault, nullptr,
         "Extra characters after SDDecl (Rule 23).", "", 0, 39},
        {"declaration in capitals", "<?XML version='1.0'?><a/>", kDefault, nullptr,
         "XML Declaration is not lower case (Rule 23).", "", 0, 0},
        {"capitals allowed under 1", "<?XML version='1.0'?><a/>",
         kDefault | CXmlDocument::kParseAnyCaseXml, "4 a"},
        {"doctype", "<!DOCTYPE a><a/>", kDefault, "6 'DOCTYPE a',4 a"},
        {"doctype with a system literal", "<!DOCTYPE a SYSTEM 'a.dtd'><a/>", kDefault,
         "6 'DOCTYPE a SYSTEM 'a.dtd'',4 a"},
        {"doctype with a public literal", "<!DOCTYPE a PUBLIC \"-//A//B\" 'a.dtd'><a/>", kDefault,
         "6 'DOCTYPE a PUBLIC \"-//A//B\"'a.dtd'',4 a"},
        {"internal subset", "<!DOCTYPE a [ <!ELEMENT a EMPTY> ]><a/>", kDefault,
         "6 'DOCTYPE a [ '(6 ELEMENT 'a EMPTY',5 ' '),4 a"},
        {"empty internal subset", "<!DOCTYPE a [ ] ><a/>", kDefault, "6 'DOCTYPE a [ ]',4 a"},
        {"parameter entity as markup", "<!DOCTYPE a [<!ENTITY % p '<!ELEMENT b EMPTY>'>%p;]><a/>",
         kDefault, "6 'DOCTYPE a ['(6 ENTITY '% p '<!ELEMENT b EMPTY>'',6 ELEMENT 'b EMPTY'),4 a"},
        {"parameter entity naming another",
         "<!DOCTYPE a [<!ENTITY % q '<!-- q -->'><!ENTITY % p '%q;'>%p;]><a/>", kDefault,
         "6 'DOCTYPE a ['(6 ENTITY '% q '<!-- q -->'',6 ENTITY '% p '%q;'',2 ' q '),4 a"},
        {"unterminated subset at the end of the data", "<!DOCTYPE a [<!ELEMENT a EMPTY>", kDefault,
         "6 'DOCTYPE a ['(6 ELEMENT 'a EMPTY')"},
        {"stray letter in the subset", "<!DOCTYPE a [<!ELEMENT a EMPTY>x]><a/>", kDefault, nullptr,
         "Ill-formed DOCTYPE child, missing < (Rule 29).", "", 0, 31},
        {"subset opening with a letter", "<!DOCTYPE a [x]><a/>", kDefault, nullptr,
         "Ill-formed DOCTYPE child, missing < (Rule 29).", "", 0, 16},
        {"subset without its >", "<!DOCTYPE a [<!ELEMENT a EMPTY>]x<a/>", kDefault, nullptr,
         "Ill-formed DOCTYPE child, missing terminating > (Rule 28).", "", 0, 32},
        {"subset ending in white space", "<!DOCTYPE a [<!ELEMENT a EMPTY>]  ", kDefault, nullptr,
         "Error 2490 (Rule 28).", "", 0, 34},
        {"empty subset without its >", "<!DOCTYPE a []x><a/>", kDefault, nullptr,
         "Missing closing > (Rule 28).", "", 0, 16},
        {"doctype name with a digit first", "<!DOCTYPE 1a><a/>", kDefault, nullptr,
         "DOCTYPE Section, illegal first character of Name (Rule 5).", "", 0, 13},
        {"doctype name with a bad character", "<!DOCTYPE a!b><a/>", kDefault, nullptr,
         "Illegal DOCTYPE name character (Rule 28).", "", 0, 14},
        {"doctype name from a high byte", "<!DOCTYPE \xC0><\xC0/>", kDefault, nullptr,
         "First character of element name is not legal (Rule 5).", "\xC0", 12, 16},
        {"doctype with another word", "<!DOCTYPE a X><a/>", kDefault, nullptr,
         "Impossible character in DOCTYPE declaration (Rule 28).", "", 0, 14},
        {"doctype keyword cut short", "<!DOCTYPE a SYS><a/>", kDefault, nullptr,
         "No more room to parse SYSTEM or PUBLIC (Rule 75).", "", 0, 16},
        {"doctype with a misspelt keyword", "<!DOCTYPE a SISTEM 's'><a/>", kDefault, nullptr,
         "DOCTYPE ExternalID is not SYSTEM or PUBLIC (Rule 75).", "", 0, 23},
        {"public identifier unquoted", "<!DOCTYPE a PUBLIC p 's'><a/>", kDefault, nullptr,
         "String not properly quoted (Rule 11).", "", 0, 25},
        {"public identifier with a bad character", "<!DOCTYPE a PUBLIC 'a{' 's'><a/>", kDefault,
         nullptr, "Illegal PubidChar (Rule 13).", "", 0, 28},
        {"public system literal unquoted", "<!DOCTYPE a PUBLIC 'p' s><a/>", kDefault, nullptr,
         "PUBLIC SystemLiteral not properly quoted (Rule 11).", "", 0, 25},
        {"system literal unquoted", "<!DOCTYPE a SYSTEM s><a/>", kDefault, nullptr,
         "PUBLIS SystemLiteral not properly quoted (Rule 11).", "", 0, 21},
        {"system literal unmatched", "<!DOCTYPE a SYSTEM 's><a/>", kDefault, nullptr,
         "Mismatched quotes (Rule 11).", "", 0, 22},
        {"words after the literal", "<!DOCTYPE a SYSTEM 's' x><a/>", kDefault, nullptr,
         "Illegal character at contiuation point (Rule 28).", "", 0, 25},
        {"reference without semicolon", "<!DOCTYPE a [<!ELEMENT a EMPTY>%p", kDefault, nullptr,
         "DOCTYPE PEReference is missing terminating semi-colon (Rule 69).", "", 0, 33},
        {"undeclared parameter entity", "<!DOCTYPE a [<!ELEMENT a EMPTY>%p;]><a/>", kDefault,
         nullptr, "Can't resolve DOCTYPE PEReference (Rule 69).", "", 0, 34},
        {"parameter entity naming an undeclared one", "<!DOCTYPE a [<!ENTITY % p '%q;'>%p;]><a/>",
         kDefault, nullptr, "Can't resolve embedded DOCTYPE PEReference (Rule 69).", "", 0, 35},
        {"parameter entity of plain text", "<!DOCTYPE a [<!ENTITY % p 'text'>%p;]><a/>", kDefault,
         nullptr, "Unsupported (non-standalone) External Reference to \"text\"", "", 0, 36},
        {"parameter entity that does not parse", "<!DOCTYPE a [<!ENTITY % p '<!-- x'>%p;]><a/>",
         kDefault, nullptr, "Could not find terminator. Premature end of data encountered.", "", 0,
         6},
    });
}

TEST(XmlParser, Documents)
{
    // The mark is kept apart from the converter, so that cases can leave it out or put it before
    // single bytes.
    const std::string bom16le = "\xFF\xFE";
    // Puts a zero byte behind each character, which is right for ASCII text only.
    const auto utf16le = [](const std::string& text) {
        std::string wide;
        for (const char c : text) {
            wide += c;
            wide += '\0';
        }
        return wide;
    };
    // Big-endian with four bytes a character: three zero bytes come before each ASCII byte.
    const auto utf32be = [](const std::string& text) {
        std::string wide;
        for (const char c : text) {
            wide += std::string(3, '\0') + c;
        }
        return wide;
    };
    // Indices count bytes and include the mark. "<a>x</b>" in UTF-16 therefore starts at 2 and
    // ends at 2 + 8 * 2 = 18, three blanks end at 8, and a letter behind two blanks is at 6. Four
    // bytes are the least that is parsed. Leading white space is passed in UTF-16 or behind a
    // UTF-8 mark, but not in plain single bytes. In the case with two elements, b begins at 21 + 4
    // = 25. Strings with zero bytes need an explicit length, or they would be cut at the first
    // one.
    RunCases({
        {"four bytes", "<a/>", kDefault, "4 a"},
        {"three bytes", "<a>", kDefault, nullptr, "Too few bytes to parse.", "", 0, 0},
        {"big-endian mark broken", std::string("\xFE\x00<\x00", 4), kDefault, nullptr,
         "Second character of Byte Order Mark is invalid for UTF-16 Big Endian (Appendix F).", "",
         0, 0},
        {"little-endian mark broken", "\xFF\xFF<a/>", kDefault, nullptr,
         "Second character of Byte Order Mark is invalid for UTF-16 Little Endian (Appendix F).",
         "", 0, 0},
        {"UTF-16 with mark, spaces and declaration",
         bom16le + utf16le("  <?xml version='1.0'?><a>x</a>"), kDefault, "4 a(5 'x')"},
        {"UTF-16 error indices count bytes", bom16le + utf16le("<a>x</b>"), kDefault, nullptr,
         "Overlapping tags detected. Found \"b\" but needed to find \"a\".", "a", 2, 18},
        {"UTF-16 without mark", utf16le("<?xml version='1.0'?><a/>"), kDefault, "4 a"},
        {"UTF-16 of odd length", utf16le("<?xml version='1.0'?><a>x</a>") + "\x01", kDefault,
         "4 a(5 'x')"},
        {"UTF-16 of odd length inside text", bom16le + utf16le("<a/>x") + "x", kDefault, "4 a,5"},
        {"UCS-4 big-endian", utf32be("<a>x</a>"), kDefault, "4 a(5 'x')"},
        {"single byte with a leading space", " <a/>", kDefault, nullptr,
         "Can't determine Character Encoding (Appendix F).", "", 0, 0},
        {"single byte with a letter", "x<a/>", kDefault, nullptr,
         "Can't determine Character Encoding (Appendix F).", "", 0, 0},
        {"UTF-16 all white space", bom16le + utf16le("   "), kDefault, nullptr,
         "Document is all white space (Rule 1).", "", 8, 8},
        {"UTF-16 letter after white space", bom16le + utf16le("  x<a/>"), kDefault, nullptr,
         "First non-space character is not '<' (Rule 1).", "", 6, 6},
        {"UTF-16 mark before single bytes", bom16le + "<?xml version='1.0'?><a/>", kDefault,
         nullptr, "First non-space character is not '<' (Rule 1).", "", 2, 2},
        // Mended: XML allows a UTF-8 byte-order mark; it is passed.
        {"UTF-8 mark", "\xEF\xBB\xBF<?xml version='1.0'?><a/>", kDefault, "4 a"},
        {"UTF-8 mark, no declaration", "\xEF\xBB\xBF<a/>", kDefault, "4 a"},
        {"UTF-8 mark and white space", "\xEF\xBB\xBF <a/>", kDefault, "4 a"},
        {"no declaration without 16", "<a/>", 0, nullptr,
         "Can't find beginning-of-XML tag (<?xml) regardless of case.", "", 0, 0},
        {"declaration without its end", "<?xml version='1.0'", kDefault, nullptr,
         "Can't find the end of the end of the beginning-of-XML tag (?>).", "", 0, 0},
        {"two elements under 32", "<?xml version=\"1.0\"?><a/><b/>",
         kDefault | CXmlDocument::kParseSingleTopElement, nullptr,
         "There can be only one element (Rule 1).", "b", 25, 25},
        {"two elements without 32", "<?xml version=\"1.0\"?><a/><b/>", kDefault, "4 a,4 b"},
    });
}

TEST(XmlParser, DocumentFieldsFromTheDeclaration)
{
    struct Case
    {
        const char* input;
        const char* version;
        const char* encoding;
        bool standalone;
    };
    // Without a declaration, or with items left out of it, the version is "1.0", the encoding is
    // empty and standalone is true. Blanks round the = do not matter.
    const Case cases[] = {
        {"<?xml version='1.0' encoding='UTF-8' standalone='no'?><a/>", "1.0", "UTF-8", false},
        {"<?xml version='1.0'?><a/>", "1.0", "", true},
        {"<?xml version = '1.0' ?><a/>", "1.0", "", true},
        {"<?xml version='1.0' encoding='U'?><a/>", "1.0", "", true},
        {"<a/>", "1.0", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        CXmlDocument document;
        ASSERT_TRUE(ParseBytes(document, c.input));
        EXPECT_EQ(document.GetVersion(), c.version);
        EXPECT_EQ(document.GetEncoding(), c.encoding);
        EXPECT_EQ(document.GetStandalone(), c.standalone);
    }
}

TEST(XmlParser, FailedParseLeavesTheDefaultDeclarationAndEarlierChildren)
{
    CXmlDocument document;
    // The end tag d meets the open c, so the parse fails two elements deep, after the comment and
    // b were read.
    ASSERT_FALSE(ParseBytes(document, "<?xml version='1.0'?><!--c--><a><b/><c>x</d></c></a>"));
    const CXmlElement* root = document.GetRootElement();
    // The root keeps its default declaration with standalone="yes", not the text of the input,
    // because the parse did not succeed.
    EXPECT_EQ(root->GetContents(), "xml version=\"1.0\" standalone=\"yes\"");
    // The comment was complete before the failure and stays; the element a was not and is gone,
    // together with b inside it.
    EXPECT_EQ(Dump(*root), "1 version=1.0 standalone=yes 'xml version=\"1.0\" standalone=\"yes\"'"
                           "(2 'c')");
    // The error names the innermost element that failed, not the a round it.
    EXPECT_EQ(ErrorOf(document).tag, "c");

    // A failed child is deleted; its parent keeps the children before it.
    CXmlElement a;
    // This element parses directly from a source, without a document, so what is left of its own
    // children can be seen; in a document the failed a would be deleted.
    a.SetType(CXmlElement::kElement);
    const std::string bytes = "<a><b/><c><d/><e></c></a>";
    CXmlDataSource source;
    static_cast<void>(source.Attach(&bytes));
    EXPECT_FALSE(a.Parse(CXmlParsePoint{}, source));
    // c met the end tag of c inside e: e and c are deleted, a keeps b.
    EXPECT_EQ(Dump(a), "4 a(4 b)");

    // Parsed again, a document starts over.
    EXPECT_TRUE(ParseBytes(document, "<x/>"));
    EXPECT_EQ(DumpTop(document), "4 x");
    // Parsing twice without a declaration and then once with one shows that the top nodes do not
    // pile up either way.
    EXPECT_TRUE(ParseBytes(document, "<y/>"));
    EXPECT_EQ(DumpTop(document), "4 y");
    EXPECT_TRUE(ParseBytes(document, "<?xml version='1.0'?><z/>"));
    EXPECT_EQ(DumpTop(document), "4 z");
}

TEST(XmlParser, PointsOfNodes)
{
    CXmlDocument document;
    ASSERT_TRUE(ParseBytes(document, "<?xml version='1.0'?>\n<a>\n  <b/>x</a>"));
    const CXmlElement* a = document.GetElement("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetBeginning(), (CXmlParsePoint{22, 1, 2}));
    EXPECT_EQ(a->GetEnding(), (CXmlParsePoint{37, 12, 3}));
    const CXmlElement* b = document.GetElement("a.b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetBeginning(), (CXmlParsePoint{28, 3, 3}));
    EXPECT_TRUE(b->IsComplete());
    EXPECT_TRUE(b->IsEmptyElement());
    EXPECT_TRUE(a->IsComplete());
    EXPECT_FALSE(a->IsEmptyElement());
}

TEST(XmlParser, CharactersAboveByteRange)
{
    // In UTF-16 a tag reads such a character as 'q'; text keeps its low byte.
    std::string bytes = "\xFE\xFF";
    // The high byte goes first, to match the big-endian mark that the string starts with.
    const auto add = [&bytes](std::uint32_t c) {
        bytes += static_cast<char>(c >> 8);
        bytes += static_cast<char>(c & 0xFF);
    };
    for (const char c : std::string("<a")) {
        // Going through unsigned char keeps a negative char from filling the high byte with ones.
        add(static_cast<unsigned char>(c));
    }
    // Inside the tag U+0142 reads as 'q', so the start tag is "aq" and the end tag has to be spelt
    // that way to match.
    add(0x0142);
    add('>');
    // In text only the low byte of 0x0142 is kept, 0x42, which is "B".
    add(0x0142);
    for (const char c : std::string("</aq>")) {
        add(static_cast<unsigned char>(c));
    }
    CXmlDocument document;
    ASSERT_TRUE(ParseBytes(document, bytes)) << ErrorOf(document).message;
    EXPECT_EQ(DumpTop(document), "4 aq(5 'B')");
}

// The flag is set on the node just completed; the parser finds it there after the callback and
// gives up.
void Abort(std::uint32_t, CXmlElement* node)
{
    node->SetAbortParsing(true);
}

// Callbacks are plain functions that cannot capture anything, so the record has to live outside
// the test and be cleared before use.
std::vector<std::string> s_completed;

// Tag and user value together tell apart two callbacks registered for the same tag, such as "a1"
// and "a2".
void Record(std::uint32_t userValue, CXmlElement* node)
{
    s_completed.push_back(node->GetTag() + std::to_string(userValue));
}

TEST(XmlParser, CallbacksRunAsNodesComplete)
{
    {
        s_completed.clear();
        CXmlDocument document;
        for (const char* tag : {"a", "b", "c"}) {
            ASSERT_TRUE(document.AddCallback(tag, &Record, 1));
        }
        // A second callback for the same tag is added to the first and does not replace it.
        ASSERT_TRUE(document.AddCallback("a", &Record, 2));
        ASSERT_TRUE(ParseBytes(document, "<?xml version='1.0'?><a><b/><c>x</c></a>"));
        // Children complete before their parent, so b and c come before a. The two callbacks of a
        // run in the order they were added.
        EXPECT_EQ(s_completed, (std::vector<std::string>{"b1", "c1", "a1", "a2"}));
    }
    {
        CXmlDocument document;
        ASSERT_TRUE(document.AddCallback("b", &Abort, 0));
        // An abort makes the whole parse fail. An element closed by an end tag and an empty
        // element give slightly different messages, so each is checked on its own.
        EXPECT_FALSE(ParseBytes(document, "<a><b></b></a>"));
        EXPECT_EQ(ErrorOf(document).message, "Parsing was aborted by Callback function.");
        EXPECT_EQ(ErrorOf(document).tag, "b");
    }
    {
        CXmlDocument document;
        ASSERT_TRUE(document.AddCallback("b", &Abort, 0));
        EXPECT_FALSE(ParseBytes(document, "<a><b/></a>"));
        EXPECT_EQ(ErrorOf(document).message, "Parsing aborted by Callback function.");
    }
}

TEST(XmlParser, NestingIsLimited)
{
    struct Case
    {
        const char* name;
        std::string input;
        bool parsed;
    };
    // Start tags first and end tags after them, so the elements lie inside one another and not
    // side by side.
    const auto nested = [](std::size_t depth) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i) {
            text += "<e>";
        }
        for (std::size_t i = 0; i < depth; ++i) {
            text += "</e>";
        }
        return text;
    };
    // The root is the first of the 256 levels, so 255 elements just fit and one more is refused.
    // The very deep cases would use up the stack of a parser that goes one call deeper for each
    // node and has no limit.
    const Case cases[] = {
        // Below the root, 255 levels: the deepest holds no further node.
        {"255 elements", "<?xml version='1.0'?>" + nested(255), true},
        {"256 elements", "<?xml version='1.0'?>" + nested(256), false},
        {"100,000 elements", nested(100000), false},
        {"100,000 start tags",
         [] {
             // None of these tags is ever closed. The nesting message, not the one about the end
             // of the data, proves that parsing stops at the limit.
             std::string text;
             for (int i = 0; i < 100000; ++i) {
                 text += "<a>";
             }
             return text;
         }(),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXmlDocument document;
        EXPECT_EQ(ParseBytes(document, c.input), c.parsed);
        if (!c.parsed) {
            // The message must be the same whether the limit is passed by one level or by many
            // thousands.
            EXPECT_EQ(ErrorOf(document).message, "Nodes are nested more than 256 levels deep.");
        }
    }
}

TEST(XmlParser, ParameterEntitiesCannotLoopOrGrowWithoutBound)
{
    std::string chain = "<!DOCTYPE a [";
    // Each of p0 to p16 names the next one, and only p17 holds markup. The count is what matters,
    // as no entity here leads back to an earlier one.
    for (int i = 0; i < 17; ++i) {
        chain += "<!ENTITY % p" + std::to_string(i) + " '%p" + std::to_string(i + 1) + ";'>";
    }
    chain += "<!ENTITY % p17 '<!ELEMENT x EMPTY>'>%p0;]><a/>";
    std::string shortChain = chain;
    // Starting at p2, 15 entities name the next before p17 gives markup; starting at p0 it is 17,
    // which is too many. The search includes the "]" but only four characters are replaced, so the
    // bracket stays.
    shortChain.replace(shortChain.find("%p0;]"), 4, "%p2;");

    struct Case
    {
        const char* name;
        std::string input;
        const char* message;  // nullptr: parsed
    };
    // The cases keep pointers into this string, so it has to outlive them and must not change.
    const std::string embedded = "Can't resolve embedded DOCTYPE PEReference (Rule 69).";
    // A loop gives the same message as an undeclared entity, since no markup is ever reached. In
    // the third case the replacement opens a DOCTYPE that uses the entity again, so the loop runs
    // through the parser itself and not through the names alone.
    const Case cases[] = {
        {"entity naming itself", "<!DOCTYPE a [<!ENTITY % p '%p;'>%p;]><a/>", embedded.c_str()},
        {"two entities naming each other",
         "<!DOCTYPE a [<!ENTITY % p '%q;'><!ENTITY % q '%p;'>%p;]><a/>", embedded.c_str()},
        {"DOCTYPE in the replacement using the entity",
         "<!DOCTYPE a [<!ENTITY % p '<!DOCTYPE x [<!ELEMENT y EMPTY>%p;]>'>%p;]><a/>",
         "Can't resolve embedded DOCTYPE PEReference (Rule 69)."},
        {"chain of 17", chain, embedded.c_str()},
        {"chain of 16", shortChain, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXmlDocument document;
        const bool parsed = ParseBytes(document, c.input);
        // The parser's own message is printed on a mismatch, which shows why a chain was refused.
        EXPECT_EQ(parsed, c.message == nullptr) << ErrorOf(document).message;
        if (c.message != nullptr) {
            EXPECT_EQ(ErrorOf(document).message, c.message);
        }
    }

    // Each reference parses a replacement of nearly 1 MiB: 17 of them pass
    // the 16 MiB that one document may expand to.
    std::string large = "<!DOCTYPE a [<!ENTITY % big '<!--" + std::string(1000000, 'x') + "-->'>";
    // A replacement has 1,000,000 + 7 bytes, small enough for the entity table. Sixteen come to
    // 16,000,112 and stay under 16 MiB, which is 16,777,216; the seventeenth brings 17,000,119 and
    // goes past it.
    for (int i = 0; i < 17; ++i) {
        large += "%big;";
    }
    large += "]><a/>";
    CXmlDocument document;
    EXPECT_FALSE(ParseBytes(document, large));
    EXPECT_EQ(ErrorOf(document).message,
              "Parameter entities expand to more than 16 MiB of markup.");
}

TEST(XmlParser, HostileInputEndsWithOneMessage)
{
    std::string attributes = "<a";
    // The names n0 to n99999 all differ, so the list is legal and its length alone is tested.
    for (int i = 0; i < 100000; ++i) {
        attributes += " n" + std::to_string(i) + "='v'";
    }
    attributes += "/>";
    std::string repeated = attributes;
    // The two characters of "/>" make way for a repeat of the last name. It turns up only after
    // 100,000 different ones, so comparing each new name with those before it one by one would
    // take about five billion steps.
    repeated.replace(repeated.size() - 2, 2, " n99999='w'/>");
    std::string entities = "<!DOCTYPE a [";
    // 50,000 texts of 40 bytes make 2,000,000 bytes, more than one table takes, so an ENTITY on
    // the way is refused and the parse ends there.
    for (int i = 0; i < 50000; ++i) {
        entities += "<!ENTITY e" + std::to_string(i) + " '" + std::string(40, 'x') + "'>";
    }
    entities += "]><a/>";
    // The only semicolon stands at the very end. The first & already starts a reference that runs
    // up to it and breaks the rule for names, so one message ends the parse.
    std::string ampersands = "<a>" + std::string(200000, '&') + ";</a>";
    // The last two hyphens and the > close the comment; those left over between are the illegal
    // double dashes.
    std::string comment = "<a><!--" + std::string(1000000, '-') + "></a>";

    struct Case
    {
        const char* name;
        std::string input;
        bool parsed;
        const char* message;
    };
    // The strings with NUL bytes carry their length, 10 and 12, because they would otherwise end
    // at the first NUL. In text a NUL is accepted, as the first character of a tag it is not. The
    // huge character reference passes because only its form is checked while parsing, and an
    // encoding name of 100,000 letters is legal in form too.
    const Case cases[] = {
        {"100,000 attributes", attributes, true, ""},
        {"100,000 attributes, the last repeated", repeated, false,
         "Attributes must be unique (Rule 40). An attribute named \"n99999\" was repeated."},
        {"entity table past its budget", entities, false, "Internal error adding ENTITY"},
        {"ampersands", ampersands, false, "Bad entity reference in text section (Rule 5)."},
        {"long comment of hyphens", comment, false,
         "Comment contains illegal double dashes (Rule 15)."},
        {"NUL bytes in text", std::string("<a>\0x\0</a>", 10), true, ""},
        {"NUL byte in a tag", std::string("<a><\0b/></a>", 12), false,
         "First character of element name is not legal (Rule 5)."},
        {"huge character reference", "<a>&#99999999999;</a>", true, ""},
        {"absurd declaration",
         "<?xml version='1.0' encoding='" + std::string(100000, 'a') + "'?><a/>", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXmlDocument document;
        EXPECT_EQ(ParseBytes(document, c.input), c.parsed);
        // Checked for each case: after a good parse the message has to be empty.
        EXPECT_EQ(ErrorOf(document).message, c.message);
    }
}

}  // namespace
