// The document level of the parser: the encoding from the first bytes, the
// XML declaration, and the nodes of the document under the root.
#include "backgrounds/webmap/xml/XmlDataSource.h"
#include "backgrounds/webmap/xml/XmlDocument.h"
#include "backgrounds/webmap/xml/XmlParseLimits.h"
#include "backgrounds/webmap/xml/XmlTextEncoding.h"

#include <new>

namespace {

// Contents of a root that has no parsed declaration, without the "<?" and "?>" marks. It must
// agree with the two attributes SetDefaultDeclaration adds, because the root holds both the text
// and the attributes.
constexpr std::string_view kDefaultDeclaration = "xml version=\"1.0\" standalone=\"yes\"";

// How the source must combine bytes into characters, and where the text begins. The defaults mean
// one byte a character from index 0; two bytes a character is the case where singleByte and
// fourByte are both false. The lambdas in DetectEncoding fill the fields by position, so their
// order here matters.
struct tEncoding
{
    bool singleByte = true;
    bool bigEndian = false;
    bool fourByte = false;
    std::uint32_t byteOrder = CXmlDataSource::kDefaultByteOrder;
    std::uint32_t start = 0;
};

/// The encoding of the first four bytes, or the message that refuses them.
bool DetectEncoding(const CXmlDataSource& source, tEncoding& encoding, std::string_view& message)
{
    // These four reads need a source of at least four bytes; Parse refuses anything shorter before
    // it calls this function.
    const unsigned b0 = source.GetByte(0);
    const unsigned b1 = source.GetByte(1);
    const unsigned b2 = source.GetByte(2);
    const unsigned b3 = source.GetByte(3);
    const auto twoByte = [&encoding](bool bigEndian, std::uint32_t start) {
        encoding = tEncoding{false, bigEndian, false, CXmlDataSource::kDefaultByteOrder, start};
        return true;
    };
    const auto fourByte = [&encoding](std::uint32_t order) {
        encoding = tEncoding{false, false, true, order, 0};
        return true;
    };
    // No other accepted pattern starts with FE, so a wrong second byte is refused at once with its
    // own message. After FE FF the text starts at index 2, past the mark.
    if (b0 == 0xFE) {
        if (b1 == 0xFF) {
            return twoByte(true, 2);
        }
        message = "Second character of Byte Order Mark is invalid for UTF-16 Big Endian "
                  "(Appendix F).";
        return false;
    }
    if (b0 == 0xFF) {
        if (b1 == 0xFE) {
            return twoByte(false, 2);
        }
        message = "Second character of Byte Order Mark is invalid for UTF-16 Little Endian "
                  "(Appendix F).";
        return false;
    }
    // Without a mark, the zero bytes around the first "<" (3C) tell the width and the order. 00 3C
    // 00 3F is "<?" in two-byte big-endian form, and the start stays 0 because there is no mark to
    // pass.
    if (b0 == 0x00 && b1 == 0x3C && b2 == 0x00 && b3 == 0x3F) {
        return twoByte(true, 0);
    }
    if (b0 == 0x00 && b1 == 0x3C && b2 == 0x00 && b3 == 0x00) {
        return fourByte(3412);
    }
    if (b0 == 0x00 && b1 == 0x00 && b2 == 0x3C && b3 == 0x00) {
        return fourByte(2143);
    }
    if (b0 == 0x00 && b1 == 0x00 && b2 == 0x00 && b3 == 0x3C) {
        return fourByte(1234);
    }
    if (b0 == 0x3C && b1 == 0x00 && b2 == 0x3F && b3 == 0x00) {
        return twoByte(false, 0);
    }
    if (b0 == 0x3C && b1 == 0x00 && b2 == 0x00 && b3 == 0x00) {
        return fourByte(4321);
    }
    // This test must follow the two patterns that begin with 3C 00; placed earlier, it would take
    // them for single-byte text.
    if (b0 == 0x3C) {
        encoding = tEncoding{};
        return true;
    }
    // XML allows a UTF-8 byte-order mark: it is passed, and the data read
    // byte by byte as after any other mark.
    if (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF) {
        encoding = tEncoding{};
        encoding.start = 3;
        return true;
    }
    message = "Can't determine Character Encoding (Appendix F).";
    return false;
}

}  // namespace

// Works in a fixed order: clear the old error, make sure there is a root, detect the encoding, set
// up the source, then look for the declaration. With a declaration the root parses the whole text;
// without one ParseWithoutDeclaration builds the children, if the options allow it.
bool CXmlDocument::Parse(CXmlDataSource& source)
{
    ClearErrorRecord();
    CXmlParsePoint point;
    // Holds the point by reference, so an error carries the position reached when it is raised,
    // not the one at the start. It returns false so that a caller can refuse and leave in one
    // statement.
    const auto fail = [this, &point](std::string_view message) {
        SetParsingErrorInformation({}, point, point, message);
        return false;
    };
    try {
        if (m_root == nullptr && CreateRoot() == nullptr) {
            return fail("Can't allocate memory.");
        }
        if (source.GetSize() <= 3) {
            return fail("Too few bytes to parse.");
        }
        tEncoding encoding;
        std::string_view message;
        if (!DetectEncoding(source, encoding, message)) {
            return fail(message);
        }
        // The source needs these settings before the first PeekCharacter below; detection could
        // run earlier because it reads raw bytes.
        source.SetSingleByte(encoding.singleByte);
        source.SetBigEndian(encoding.bigEndian);
        source.SetFourByte(encoding.fourByte);
        source.SetByteOrder(encoding.byteOrder);
        point.index = encoding.start;
        // Text read one byte a character is in the encoding the declaration
        // names (UTF-8 until it names one); wider characters keep a byte each.
        m_wideText = !encoding.singleByte;
        m_entities.SetTextEncoding(m_wideText ? std::string(xml_text::kLatin1) : std::string());

        std::uint32_t c = 0;
        // Without a mark, DetectEncoding accepts only data with "<" in its first character, so
        // white space is skipped here only after a byte-order mark.
        while (true) {
            if (!source.PeekCharacter(point, c)) {
                return fail("Document is all white space (Rule 1).");
            }
            if (c != '\t' && c != '\n' && c != '\r' && c != ' ') {
                break;
            }
            source.Advance(point, c);
        }
        std::uint32_t x = 0;
        std::uint32_t m = 0;
        std::uint32_t l = 0;
        std::uint32_t question = 0;
        // Looks ahead up to four characters without moving the point, so the root's Parse still
        // starts at the "<". The chain stops at the first mismatch, and x, m and l are used
        // further down only when all of it matched.
        const bool declaration = c == '<' && source.PeekCharacter(point, question, 1)
                                 && question == '?' && source.PeekCharacter(point, x, 2)
                                 && (x == 'x' || x == 'X') && source.PeekCharacter(point, m, 3)
                                 && (m == 'm' || m == 'M') && source.PeekCharacter(point, l, 4)
                                 && (l == 'l' || l == 'L');
        if (!declaration) {
            if (c != '<') {
                return fail("First non-space character is not '<' (Rule 1).");
            }
            if ((m_parseOptions & kParseNoDeclaration) == 0) {
                return fail("Can't find beginning-of-XML tag (<?xml) regardless of case.");
            }
            return ParseWithoutDeclaration(source, point);
        }
        if ((m_parseOptions & kParseAnyCaseXml) == 0 && !(x == 'x' && m == 'm' && l == 'l')) {
            return fail("XML Declaration is not lower case (Rule 23).");
        }
        CXmlParsePoint end;
        // Checks that the declaration is closed before any node is parsed; the position found is
        // not used afterwards.
        if (!source.Find(point, "?>", end)) {
            return fail("Can't find the end of the end of the beginning-of-XML tag (?>).");
        }
        tXmlParseLimits limits;
        if (!m_root->Parse(point, source, limits)) {
            // The attributes must go first: AddAttribute refuses a repeated name, so a "version"
            // already read would block the default one. Plain false is returned because fail would
            // overwrite an error recorded during the root's parse.
            m_root->RemoveAllAttributes();
            SetDefaultDeclaration();
            return false;
        }
        if ((m_parseOptions & kParseSingleTopElement) == 0) {
            return true;
        }
        std::size_t elements = 0;
        std::size_t position = 0;
        CXmlElement* child = nullptr;
        static_cast<void>(m_root->EnumerateChildren(position));
        while (m_root->GetNextChild(position, child)) {
            // Comments, text and processing instructions do not count, since the increment runs
            // only for kElement. The error fields are set directly so that they name the second
            // element and its beginning, which fail cannot do.
            if (child->GetType() == CXmlElement::kElement && ++elements == 2) {
                m_error = true;
                m_errorTag = child->GetTag();
                m_errorBeginning = child->GetBeginning();
                m_errorPoint = child->GetBeginning();
                m_errorMessage = "There can be only one element (Rule 1).";
                return false;
            }
        }
        return true;
    } catch (const std::bad_alloc&) {
        return fail("Can't allocate memory.");
    }
}

// Needs a root without "version" and "standalone" attributes, or AddAttribute refuses them. Both
// callers clear the attributes beforehand.
void CXmlDocument::SetDefaultDeclaration()
{
    m_root->SetContents(std::string(kDefaultDeclaration));
    static_cast<void>(m_root->AddAttribute("version", "1.0"));
    static_cast<void>(m_root->AddAttribute("standalone", "yes"));
}

// Parses the top-level nodes one after another as children of the root, each starting where the
// one before ended. For "<a/>text" that is a kElement node, then a kText node.
bool CXmlDocument::ParseWithoutDeclaration(CXmlDataSource& source, CXmlParsePoint point)
{
    // A document parsed again starts from an empty root.
    m_root->Empty();
    SetDefaultDeclaration();
    m_version = "1.0";
    m_standalone = true;
    tXmlParseLimits limits;
    limits.depth = 1;  // the nodes are at the first level below the root
    const std::size_t size = source.GetSize();
    while (point.index < size) {
        std::uint32_t c = 0;
        const bool markup = source.PeekCharacter(point, c) && c == '<';
        CXmlElement* child =
            CreateElement(*m_root, markup ? CXmlElement::kElement : CXmlElement::kText);
        if (child == nullptr || !child->Parse(point, source, limits)) {
            // Drops the nodes already parsed too, so a failure leaves the root with the default
            // declaration and no partial tree.
            m_root->RemoveAllChildren();
            return false;
        }
        // Each round has to move the point forward; without this test, a node that consumed
        // nothing would be created again without end.
        if (child->GetEnding().index <= point.index) {
            break;  // only a character cut short by the end of the data is left
        }
        point = child->GetEnding();
    }
    return true;
}
