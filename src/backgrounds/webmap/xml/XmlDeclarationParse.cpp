// The tags with a parser of their own: the XML declaration, the DOCTYPE with
// its internal subset and parameter entities, and ENTITY declarations.
#include "backgrounds/webmap/xml/XmlCharacterClasses.h"
#include "backgrounds/webmap/xml/XmlDataSource.h"
#include "backgrounds/webmap/xml/XmlDocument.h"
#include "backgrounds/webmap/xml/XmlElement.h"
#include "backgrounds/webmap/xml/XmlParseText.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace xmlparse;

namespace {

/// The messages of one "name = 'value'" item of the XML declaration, in the
/// order its checks are made.
struct tItemMessages
{
    // Nothing follows the keyword.
    std::string_view truncated;
    // The first character after the keyword is something other than "=".
    std::string_view missingEquals;
    // The text ends after the "=".
    std::string_view missingValue;
    // The value does not open with a single or double quote.
    std::string_view delimiter;
    // The opening quote has no second quote of the same kind.
    std::string_view unmatched;
    // The two quotes stand side by side.
    std::string_view empty;
};

/// Reads "= 'value'" after an item's keyword. On success the value and the
/// rest after its closing quote, stripped at the start; else the message.
bool ReadItem(std::string_view text,
              const tItemMessages& messages,
              std::string_view& value,
              std::string_view& rest,
              std::string_view& message)
{
    // For text = "1.0" encoding="x" the value becomes 1.0 and the rest encoding="x". Both are
    // views into the caller's text, so they last only as long as it does.
    text = TrimmedStart(text);
    if (text.empty()) {
        message = messages.truncated;
        return false;
    }
    if (text.front() != '=') {
        message = messages.missingEquals;
        return false;
    }
    text = TrimmedStart(text.substr(1));
    if (text.empty()) {
        message = messages.missingValue;
        return false;
    }
    const char quote = text.front();
    if (quote != '"' && quote != '\'') {
        message = messages.delimiter;
        return false;
    }
    // The search starts behind the opening quote and looks for the same kind, so a value in double
    // quotes may hold single quotes.
    const std::size_t closing = text.find(quote, 1);
    if (closing == std::string_view::npos) {
        message = messages.unmatched;
        return false;
    }
    value = text.substr(1, closing - 1);
    if (value.empty()) {
        message = messages.empty;
        return false;
    }
    // The rest is written on success only; after a failure the caller still has its old one.
    rest = TrimmedStart(text.substr(closing + 1));
    return true;
}

/// A quoted literal at the start of the text: its quotes included, and the
/// rest after it. False when the text does not open with a quote or the
/// quote is not closed (unmatched tells which).
bool ReadLiteral(std::string_view text,
                 std::string_view& literal,
                 std::string_view& rest,
                 bool& unmatched)
{
    unmatched = false;
    if (text.empty() || (text.front() != '"' && text.front() != '\'')) {
        return false;
    }
    const std::size_t closing = text.find(text.front(), 1);
    if (closing == std::string_view::npos) {
        unmatched = true;
        return false;
    }
    // The quotes stay on because the callers copy the literal into the contents as written. An
    // empty literal, two quotes side by side, is accepted here, unlike in ReadItem.
    literal = text.substr(0, closing + 1);
    rest = TrimmedStart(text.substr(closing + 1));
    return true;
}

bool IsDoctypeNameStart(unsigned char c)
{
    return IsLetter(c) || c == '_' || c == ':';
}

/// Takes the references pushed on the entity chain off it again.
class tChainGuard
{
public:
    // The chain belongs to the caller and has to outlive the guard.
    explicit tChainGuard(std::vector<std::string>& chain)
        : m_chain(chain)
    {}
    // Only the guard's own entries are dropped, from the end. That holds as long as guards on the
    // same chain are destroyed in the reverse order of their making, as nested calls do.
    ~tChainGuard() { m_chain.resize(m_chain.size() - m_pushed); }
    tChainGuard(const tChainGuard&) = delete;
    tChainGuard& operator=(const tChainGuard&) = delete;

    /// False for a chain that is long enough already or that holds the
    /// reference: expanding it would not end.
    bool Enter(const std::string& reference)
    {
        // A refused reference is not pushed, so the destructor's count stays right.
        if (m_chain.size() >= tXmlParseLimits::kMaxEntityChain
            || std::find(m_chain.begin(), m_chain.end(), reference) != m_chain.end()) {
            return false;
        }
        m_chain.push_back(reference);
        ++m_pushed;
        return true;
    }

private:
    std::vector<std::string>& m_chain;
    // How many entries at the end of the chain the destructor has to remove.
    std::size_t m_pushed = 0;
};

}  // namespace

// Takes the items in fixed order: version, which is required, then encoding and standalone, which
// may be absent. ReadItem shortens the rest after each one, and an empty rest ends the work.
// Values go to the document as soon as they pass their checks, so a failure in a later item leaves
// the earlier ones set.
bool CXmlElement::ParseXMLDeclaration(std::string_view contents)
{
    // Without a document no option is set, and the keyword has to be lower case.
    const std::uint32_t options = m_document != nullptr ? m_document->GetParseOptions() : 0;
    if ((options & CXmlDocument::kParseAnyCaseXml) == 0 && !contents.starts_with("xml")) {
        ReportError("The xml declaration must be lower case (Rule 23).");
        return false;
    }
    if (m_parent != nullptr) {
        ReportError("There can be only one prolog (Rule 1).");
        return false;
    }
    // Three characters are skipped as the keyword, in whatever case the option let through. The
    // minimum keeps substr from throwing on shorter contents.
    std::string_view rest =
        TrimmedStart(contents.substr(std::min<std::size_t>(3, contents.size())));
    // The keyword "version" has seven characters, so six or fewer cannot hold it.
    if (rest.size() <= 6) {
        ReportError("Missing VersionInfo data (Rule 23).");
        return false;
    }
    if (!rest.starts_with("version")) {
        ReportError("The VersionInfo must be lower case (Rule 23).");
        return false;
    }
    static constexpr tItemMessages kVersion = {
        "Truncated VersionInfo (Rule 24).",
        "Ill-formed VersionInfo missing = character (Rule 24).",
        "Ill-formed VersionInfo, missing VersionNum (Rule 24).",
        "Illegal VersionNum delimiter, must be a single or double quote (Rule 24).",
        "VersionNum missing matching delimiter (Rule 24).",
        "Empty VersionNum not allowed (Rule 26).",
    };
    std::string_view value;
    std::string_view message;
    // The old rest is passed by value as the text, so ReadItem can write the new one into the same
    // variable.
    if (!ReadItem(rest.substr(7), kVersion, value, rest, message)) {
        ReportError(message);
        return false;
    }
    static constexpr std::string_view kVersionCharacters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.:";
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Positions count from 0 and the byte is shown signed: for "1 0" the message names
        // character 1, decimal 32, and a byte 0xE9 would show as -23.
        if (kVersionCharacters.find(value[i]) == std::string_view::npos) {
            ReportError("Character " + std::to_string(i) + " (decimal "
                        + std::to_string(static_cast<signed char>(value[i]))
                        + ") of the \"version\" attribute is illegal (Rule 26).");
            return false;
        }
    }
    if (m_document != nullptr) {
        m_document->SetVersion(std::string(value));
    }
    if (rest.empty()) {
        return true;
    }
    // Both keywords that may come next, "encoding" and "standalone", need at least eight
    // characters.
    if (rest.size() <= 7) {
        ReportError("Not enough room left to parse (Rule 23).");
        return false;
    }
    // Text that does not start with this keyword is left for the standalone step. An encoding
    // placed after standalone is therefore refused as extra characters.
    if (rest.starts_with("encoding")) {
        static constexpr tItemMessages kEncoding = {
            "Truncated EncodingDecl (Rule 80).",
            "Ill-formed EncodingDecl missing = character (Rule 80).",
            "Ill-formed EncodingDecl, missing EncName (Rule 80).",
            "Illegal EncName delimiter, must be a single or double quote (Rule 80).",
            "EncName missing matching delimiter (Rule 80).",
            "Empty EncName not allowed (Rule 81).",
        };
        if (!ReadItem(rest.substr(8), kEncoding, value, rest, message)) {
            ReportError(message);
            return false;
        }
        // ReadItem refuses an empty value, so there is a first character to look at.
        const auto first = static_cast<unsigned char>(value.front());
        if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) {
            ReportError("Illegal first character in EncName (Rule 81).");
            return false;
        }
        static constexpr std::string_view kEncodingCharacters =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-";
        // The first character passed the stricter letter test above. The message counts from 1: in
        // "UTF 8" the space at i = 3 is reported as character 4.
        for (std::size_t i = 1; i < value.size(); ++i) {
            if (kEncodingCharacters.find(value[i]) == std::string_view::npos) {
                ReportError("Character " + std::to_string(i + 1) + " is illegal in EncName of \""
                            + std::string(value) + "\" (Rule 81).");
                return false;
            }
        }
        if (value.size() >= 2 && m_document != nullptr) {
            m_document->SetEncoding(std::string(value));
        }
    }
    if (rest.empty()) {
        return true;
    }
    // The keyword "standalone" has ten characters, and nothing else may stand here.
    if (rest.size() <= 9) {
        ReportError("Not enough room left to parse SDDecl (Rule 32).");
        return false;
    }
    if (rest.starts_with("standalone")) {
        static constexpr tItemMessages kStandalone = {
            "Truncated SDDecl (Rule 32).",
            "Ill-formed SDDecl missing = character (Rule 32).",
            "Ill-formed SDDecl, missing data (Rule 32).",
            "Illegal SDDecl delimiter, must be a single or double quote (Rule 32).",
            "SDDecl missing matching delimiter (Rule 32).",
            "Empty SDDecl not allowed (Rule 32).",
        };
        if (!ReadItem(rest.substr(10), kStandalone, value, rest, message)) {
            ReportError(message);
            return false;
        }
        if (value != "yes" && value != "no") {
            ReportError("Illegal value for SDDecl, it must me lower case \"yes\" or \"no\" (Rule "
                        "32).");
            return false;
        }
        if (m_document != nullptr) {
            m_document->SetStandalone(value == "yes");
        }
    }
    // An unknown keyword also ends up here, since neither optional item has taken it from the
    // rest.
    if (!rest.empty()) {
        ReportError("Extra characters after SDDecl (Rule 23).");
        return false;
    }
    return true;
}

bool CXmlElement::ParseDOCTYPE(std::string_view tagText, const CXmlDataSource& source)
{
    // Fresh limits start an empty entity chain and a replacement count of zero for this DOCTYPE
    // and what is parsed beneath it.
    tXmlParseLimits limits;
    return ParseDOCTYPE(tagText, source, limits);
}

// Checks the name, the external identifier and the opening of the subset in the tag text, building
// a tidied copy in the contents. A subset with children is handed to ParseSubset, which reads the
// data itself, because the tag text stops at the first ">". The contents grow as parts are
// accepted, so after a failure they hold the part read so far.
bool CXmlElement::ParseDOCTYPE(std::string_view tagText,
                               const CXmlDataSource& source,
                               tXmlParseLimits& limits)
{
    static constexpr std::string_view kKeyword = "<!DOCTYPE";
    std::string_view text = tagText;
    // The keyword may already have been taken off by the caller.
    if (text.starts_with(kKeyword)) {
        text.remove_prefix(kKeyword.size());
    }
    text = TrimmedStart(text);
    if (text.empty() || !IsDoctypeNameStart(static_cast<unsigned char>(text.front()))) {
        ReportError("DOCTYPE Section, illegal first character of Name (Rule 5).");
        return false;
    }
    // The bracket is in the set because a subset may follow the name without a space, as in
    // note[<!ELEMENT.
    std::size_t nameEnd = text.find_first_of(" \t\r\n[");
    if (nameEnd == std::string_view::npos) {
        // For "note>" the name ends at 4. Without a ">" find gives npos, and the minimum takes the
        // whole text.
        nameEnd = std::min(text.find('>'), text.size());
    }
    const std::string_view name = TrimmedEnd(text.substr(0, nameEnd));
    // The loop starts at 1 because the first character has passed its own, narrower test.
    for (std::size_t i = 1; i < name.size(); ++i) {
        if (!IsNameChar(static_cast<unsigned char>(name[i]))) {
            ReportError("Illegal DOCTYPE name character (Rule 28).");
            return false;
        }
    }
    m_contents = "DOCTYPE ";
    m_contents += name;
    std::string_view rest = TrimmedStart(text.substr(nameEnd));
    if (rest == ">") {
        return true;
    }
    // The first letter only picks the branch; ParseExternalId checks the whole word and moves the
    // rest behind the literals.
    if (!rest.empty() && (rest.front() == 'P' || rest.front() == 'S')) {
        if (!ParseExternalId(rest)) {
            return false;
        }
    } else if (rest.empty() || rest.front() != '[') {
        ReportError("Impossible character in DOCTYPE declaration (Rule 28).");
        return false;
    }
    // The continuation point.
    if (!rest.empty() && rest.front() == '>') {
        return true;
    }
    if (rest.empty() || rest.front() != '[') {
        ReportError("Illegal character at contiuation point (Rule 28).");
        return false;
    }
    m_contents += " [";
    std::size_t next = 1;
    while (next < rest.size() && IsWhite(rest[next])) {
        m_contents += rest[next];
        ++next;
    }
    // An empty subset has no ">" inside it, so the tag text holds all of it and the data need not
    // be read again. For "note [ ]>" the contents become "DOCTYPE note [ ]".
    if (next < rest.size() && rest[next] == ']') {
        m_contents += ']';
        const std::string_view after = TrimmedStart(rest.substr(next + 1));
        if (after.empty() || after.front() != '>') {
            ReportError("Missing closing > (Rule 28).");
            return false;
        }
        return true;
    }
    if (next >= rest.size() || rest[next] != '<') {
        ReportError("Ill-formed DOCTYPE child, missing < (Rule 29).");
        return false;
    }
    // The rest is still a view into the tag text, so the difference of the two pointers is the
    // offset of the first child's "<". Copying the text into a new string on the way would break
    // this.
    const auto offset = static_cast<std::size_t>(rest.data() + next - tagText.data());
    return ParseSubset(tagText, offset, source, limits);
}

// Expects the rest to start at the keyword and leaves it at the first character behind the last
// literal. PUBLIC needs two literals, SYSTEM one.
bool CXmlElement::ParseExternalId(std::string_view& rest)
{
    // Both keywords have six letters.
    if (rest.size() <= 5) {
        ReportError("No more room to parse SYSTEM or PUBLIC (Rule 75).");
        return false;
    }
    std::string_view literal;
    bool unmatched = false;
    if (rest.starts_with("PUBLIC")) {
        m_contents += " PUBLIC ";
        rest = TrimmedStart(rest.substr(6));
        // A literal needs at least its two quotes.
        if (rest.size() <= 1) {
            ReportError("Not enough room to quote a string (Rule 11).");
            return false;
        }
        if (!ReadLiteral(rest, literal, rest, unmatched)) {
            ReportError(unmatched ? "Mismatched quotes (Rule 11)."
                                  : "String not properly quoted (Rule 11).");
            return false;
        }
        // The bounds leave out the quotes: a literal of 6 characters is checked from 1 to 4. The
        // second literal does not go through this test.
        for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
            if (!IsPubidChar(static_cast<unsigned char>(literal[i]))) {
                ReportError("Illegal PubidChar (Rule 13).");
                return false;
            }
        }
        m_contents += literal;
        if (rest.size() <= 1) {
            ReportError("No more room to quote a string (Rule 11).");
            return false;
        }
        // ReadLiteral has already stripped white space behind the first literal, so the second has
        // to start right here.
        if (!ReadLiteral(rest, literal, rest, unmatched)) {
            ReportError(unmatched ? "Mismatched quotes (Rule 11)."
                                  : "PUBLIC SystemLiteral not properly quoted (Rule 11).");
            return false;
        }
        m_contents += literal;
        return true;
    }
    if (rest.starts_with("SYSTEM")) {
        m_contents += " SYSTEM ";
        rest = TrimmedStart(rest.substr(6));
        if (rest.size() <= 1) {
            ReportError("No more room to parse a quoted string (Rule 11).");
            return false;
        }
        if (!ReadLiteral(rest, literal, rest, unmatched)) {
            ReportError(unmatched ? "Mismatched quotes (Rule 11)."
                                  : "PUBLIS SystemLiteral not properly quoted (Rule 11).");
            return false;
        }
        m_contents += literal;
        return true;
    }
    ReportError("DOCTYPE ExternalID is not SYSTEM or PUBLIC (Rule 75).");
    return false;
}

// Reads children from the data until "]" and ">" close the DOCTYPE. On entry the ending has to lie
// just past the tag text, as the start of the subset is worked out backwards from it. The loop
// then moves the ending along with the point, so that a failure leaves it at the place reached.
bool CXmlElement::ParseSubset(std::string_view tagText,
                              std::size_t subsetOffset,
                              const CXmlDataSource& source,
                              tXmlParseLimits& limits)
{
    // The tag text ended at the first ">", inside the subset: the subset is
    // read again from the data, from its "<".
    const std::size_t width = source.GetCharacterWidth();
    // One character of tag text stands for one character of data, so the distance is multiplied by
    // the width. With 40 characters, offset 20 and width 2, left is 40 bytes, and an ending at 100
    // puts the target at 60.
    const std::size_t left = (tagText.size() - subsetOffset) * width;
    const std::size_t target = m_ending.index >= left ? m_ending.index - left : 0;
    CXmlParsePoint point = m_beginning;
    std::uint32_t c = 0;
    // Walking from the beginning, rather than setting the index, gives the point the right line
    // and column.
    while (point.index < target && source.ReadCharacter(point, c)) {
    }
    // Data that runs out between children ends the subset with success; running out after the "]"
    // is an error.
    const auto endOfData = [this, &source](CXmlParsePoint at) {
        // A last character cut short by the end of the data is passed.
        at.index = std::max<std::uint32_t>(at.index, static_cast<std::uint32_t>(source.GetSize()));
        m_ending = at;
        return true;
    };
    while (true) {
        m_ending = point;
        if (!source.PeekCharacter(point, c)) {
            return endOfData(point);
        }
        CXmlElement* child = nullptr;
        if (c == '<') {
            child = CreateElement(*this, kElement);
            if (child == nullptr) {
                ReportError("Internal error: Could not create new element.");
                return false;
            }
            // The same limits go down to the child, so nested entities share one chain and one
            // byte count.
            if (!child->Parse(point, source, limits)) {
                return false;
            }
        } else if (c == '%') {
            if (!ParseParameterEntity(point, source, limits, child)) {
                return false;
            }
        } else if (IsWhite(static_cast<char>(c))) {
            child = CreateElement(*this, kText);
            if (child == nullptr) {
                ReportError("Internal error: Could not create new element.");
                return false;
            }
            std::string white;
            CXmlParsePoint end = point;
            // PeekCharacter gives the full character, so the bound has to come before the cast:
            // 0x120 cut to a byte would be 0x20, a space.
            while (source.PeekCharacter(end, c) && c < 0x80 && IsWhite(static_cast<char>(c))) {
                white.push_back(static_cast<char>(c));
                source.Advance(end, c);
            }
            // The node is filled in by hand because the run has been read here and Parse is not
            // called for it.
            child->m_beginning = point;
            child->m_ending = end;
            child->m_contents = std::move(white);
            child->m_allWhiteSpace = true;
            child->m_complete = true;
        } else {
            ReportError("Ill-formed DOCTYPE child, missing < (Rule 29).");
            return false;
        }
        // A child that did not move forward would keep the loop at the same place for good, so the
        // subset ends here.
        if (child->m_ending.index <= point.index) {
            return endOfData(point);
        }
        // For an entity reference this is the place behind its ";", not a place in the replacement
        // text.
        point = child->m_ending;
        m_ending = point;
        if (!source.PeekCharacter(point, c)) {
            return endOfData(point);
        }
        // Anything else starts the next child, including white space, which becomes a text node
        // before a "]" behind it is seen.
        if (c != ']') {
            continue;
        }
        source.Advance(point, c);
        while (true) {
            m_ending = point;
            if (!source.PeekCharacter(point, c)) {
                ReportError("Error 2490 (Rule 28).");
                return false;
            }
            if (c >= 0x80 || !IsWhite(static_cast<char>(c))) {
                break;
            }
            source.Advance(point, c);
        }
        if (c != '>') {
            ReportError("Ill-formed DOCTYPE child, missing terminating > (Rule 28).");
            return false;
        }
        source.Advance(point, c);
        // The ending now lies behind the ">" of the whole DOCTYPE, no longer behind the first ">"
        // inside it.
        m_ending = point;
        return true;
    }
}

// Expects the point at the "%". The point itself is not moved: the child's ending tells the caller
// where to go on.
bool CXmlElement::ParseParameterEntity(CXmlParsePoint& point,
                                       const CXmlDataSource& source,
                                       tXmlParseLimits& limits,
                                       CXmlElement*& child)
{
    CXmlParsePoint after = point;
    std::string reference;
    // The text read starts with "%" and ends with ";", so it has a first character to replace
    // below.
    if (!source.ReadUntil(after, ";", reference)) {
        m_ending = after;
        ReportError("DOCTYPE PEReference is missing terminating semi-colon (Rule 69).");
        return false;
    }
    m_ending = after;
    // ParseEntityDeclaration stores parameter entities in the same form as general ones, so
    // %draft; is looked up as &draft;.
    reference.front() = '&';
    if (m_document == nullptr) {
        ReportError("No entity database.");
        return false;
    }
    std::string text;
    if (!m_document->ResolveEntity(reference, text)) {
        ReportError("Can't resolve DOCTYPE PEReference (Rule 69).");
        return false;
    }
    // A replacement that is a reference itself is followed, but never round
    // a loop nor further than a bounded chain.
    tChainGuard chain(limits.entityChain);
    bool resolved = chain.Enter(reference);
    // If a is "%b;" and b is "%a;", the chain takes &a; and &b;, and the second &a; is refused,
    // which ends the loop with an error.
    while (resolved && text.starts_with('%')) {
        std::string next = text;
        next.front() = '&';
        resolved = chain.Enter(next) && m_document->ResolveEntity(next, text);
    }
    if (!resolved) {
        ReportError("Can't resolve embedded DOCTYPE PEReference (Rule 69).");
        return false;
    }
    // ParseEntityDeclaration keeps the literal of a SYSTEM entity as its value, so a plain file
    // name arrives here and is reported as an external reference.
    if (!text.starts_with('<')) {
        ReportError("Unsupported (non-standalone) External Reference to \"" + text + "\"");
        return false;
    }
    // Unlike the chain, this total is not lowered on return, so many short expansions count
    // against it as much as one long one.
    limits.replacementBytes += text.size();
    if (limits.replacementBytes > tXmlParseLimits::kMaxReplacementBytes) {
        ReportError("Parameter entities expand to more than 16 MiB of markup.");
        return false;
    }
    // The defaults suit the replacement text, which is already held as single bytes. The source is
    // local, so the child's parsing has to finish before this method returns.
    CXmlDataSource markup;
    static_cast<void>(markup.Attach(std::make_unique<std::string>(std::move(text))));
    child = CreateElement(*this, kElement);
    if (child == nullptr) {
        ReportError("Ran out of memory allocating for a tricky element.");
        return false;
    }
    // Only the first node of the replacement text is read.
    if (!child->Parse(CXmlParsePoint{}, markup, limits)) {
        ReportError("Can't parse tricky element (Rule 69).");
        return false;
    }
    // Parse counted in the replacement text; the ending is put back into the document's own data,
    // behind the ";".
    child->m_ending = after;
    return true;
}

// Stores an entity with the document under "&name;". The tag text may have stopped at a ">" inside
// the value, in which case ReadEntityValue reads more data and moves the ending.
bool CXmlElement::ParseEntityDeclaration(std::string_view tagText,
                                         std::string_view attributePart,
                                         const CXmlDataSource& source)
{
    m_type = kMarkupDeclaration;
    // The contents are kept without the closing ">". ReadEntityValue relies on that when it puts
    // back a ">" that belonged to the value.
    if (attributePart.ends_with('>')) {
        attributePart.remove_suffix(1);
    }
    m_contents = attributePart;
    // The tag text has to hold the keyword, since the name is looked for right behind its six
    // letters.
    const std::size_t keyword = tagText.find("ENTITY");
    std::string_view text = Trimmed(tagText.substr(keyword + 6));
    // The "%" is dropped, so parameter and general entities share one set of names.
    if (text.starts_with('%')) {
        text = TrimmedStart(text.substr(1));
    }
    std::string_view name;
    std::string value;
    if (text.size() > 1) {
        const std::size_t space = text.find_first_of(" \t\r\n");
        if (space == std::string_view::npos) {
            ReportError("Ill formed ENTITY section[2] (Rule 71).");
            return false;
        }
        name = text.substr(0, space);
        // The text was stripped at both ends, so something follows the first space and the rest
        // has a first character.
        const std::string_view rest = TrimmedStart(text.substr(space));
        if (rest.front() == '"' || rest.front() == '\'') {
            if (!ReadEntityValue(rest, source, value)) {
                return false;
            }
        } else if (rest.front() == 'P') {
            if (rest.size() > 5 && rest.starts_with("PUBLIC")) {
                // An external entity: kept as written, not stored.
                m_contents = rest.ends_with('>') ? rest.substr(0, rest.size() - 1) : rest;
                return true;
            }
            ReportError(rest.size() > 5 ? "Ill formed ENTITY (PUBLIC) section[2] (Rule 75)."
                                        : "Ill formed ENTITY (PUBLIC) section (Rule 75).");
            return false;
        } else if (rest.front() == 'S') {
            if (!(rest.size() > 5 && rest.starts_with("SYSTEM"))) {
                ReportError(rest.size() > 5 ? "Ill formed ENTITY section[2] (Rule 75)."
                                            : "Ill formed ENTITY section (Rule 75).");
                return false;
            }
            // The system literal itself becomes the value: for d SYSTEM "d.dtd" the document is
            // given &d; with d.dtd.
            if (!ReadEntityValue(TrimmedStart(rest.substr(6)), source, value)) {
                return false;
            }
        } else {
            ReportError("Ill formed ENTITY section[4] (Rule 71).");
            return false;
        }
    }
    if (m_document != nullptr) {
        // The key has to match the form ParseParameterEntity builds from a reference, "&" and ";"
        // included.
        std::string reference = "&";
        reference += name;
        reference += ';';
        if (!m_document->AddEntity(reference, value)) {
            ReportError("Internal error adding ENTITY");
            return false;
        }
    }
    return true;
}

// Expects the text at the opening quote and the ending just past the tag text. For "x>y"> the tag
// text gives x>, the next read adds y">, and the value is x>y.
bool CXmlElement::ReadEntityValue(std::string_view text,
                                  const CXmlDataSource& source,
                                  std::string& value)
{
    const char quote = !text.empty() && text.front() == '"' ? '"' : '\'';
    std::string buffer(text.empty() ? text : text.substr(1));
    // Where the next search starts, so that a long value with many ">" is not searched from its
    // beginning again.
    std::size_t searched = 0;
    while (true) {
        const std::size_t closing = buffer.find(quote, searched);
        if (closing != std::string::npos) {
            // What stands behind the closing quote is not looked at.
            value = buffer.substr(0, closing);
            return true;
        }
        searched = buffer.size();
        // The tag text ended at a ">" inside the value: read on.
        std::string more;
        // Reading through the element's own ending moves it along, so the element ends behind the
        // last ">" read.
        if (!source.ReadUntil(m_ending, ">", more)) {
            ReportError(quote == '"' ? "ENTITY value missing closing double quote (Rule 9)."
                                     : "ENTITY value missing closing single quote (Rule 9).");
            return false;
        }
        buffer += more;
        // The declaration's text goes on with it: the ">" that ended the
        // tag text belonged to the value.
        m_contents += '>';
        // The last character is the new ">", left out because it may be the one that closes the
        // declaration. If it is not, the next round adds it.
        m_contents.append(more, 0, more.size() - 1);
    }
}
