// The node and tag parser: one node from a point of the data, each node
// inside it a child that parses itself.
#include "backgrounds/webmap/xml/XmlCharacterClasses.h"
#include "backgrounds/webmap/xml/XmlDataSource.h"
#include "backgrounds/webmap/xml/XmlDocument.h"
#include "backgrounds/webmap/xml/XmlElement.h"
#include "backgrounds/webmap/xml/XmlParseText.h"

#include <algorithm>
#include <new>
#include <string>
#include <unordered_set>
#include <utility>

using namespace xmlparse;

namespace {

// Complete reports one of these two messages: this one when a node ends without an end tag, the
// other when its end tag closed it.
constexpr std::string_view kAbortedMessage = "Parsing aborted by Callback function.";
constexpr std::string_view kAbortedAfterEndTag = "Parsing was aborted by Callback function.";

/// Counts one level of nesting while a node parses.
class tDepthGuard
{
public:
    explicit tDepthGuard(std::size_t& depth)
        : m_depth(depth)
    {
        ++m_depth;
    }
    // The level is given back on every way out of Parse, early returns and exceptions included, so
    // siblings do not add up and only ancestors count.
    ~tDepthGuard() { --m_depth; }
    // A copy would take the level off twice for one increment.
    tDepthGuard(const tDepthGuard&) = delete;
    tDepthGuard& operator=(const tDepthGuard&) = delete;

private:
    std::size_t& m_depth;
};

/// True when the characters at the point are the ASCII text.
bool NextCharactersAre(const CXmlDataSource& source,
                       const CXmlParsePoint& point,
                       std::string_view text)
{
    // The point itself stays where it is: each character is peeked at offset i, so a failed
    // comparison costs the caller nothing. Data that ends within the text counts as no match.
    std::uint32_t c = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!source.PeekCharacter(point, c, i) || c != static_cast<unsigned char>(text[i])) {
            return false;
        }
    }
    return true;
}

bool IsNameStartByte(unsigned char c)
{
    // The slash is accepted because an end tag arrives here with its slash as part of the name, as
    // in "/b". Bytes from 0x80 up are refused before IsLetter is asked.
    return (c < 0x80 && IsLetter(c)) || c == '/' || c == ':' || c == '_';
}

}  // namespace

// Starts a new depth count. A node parsed inside another must get the caller's limits through the
// overload below, or its nesting would count from 0 again.
bool CXmlElement::Parse(const CXmlParsePoint& beginning, const CXmlDataSource& source)
{
    tXmlParseLimits limits;
    return Parse(beginning, source, limits);
}

// Reads one node and leaves m_ending just past it, which is where the parent goes on. Text goes to
// ParseText. Anything else is read up to its terminator and handed to ParseTag; a node without
// content completes at once, and the others read their children in ParseContent.
bool CXmlElement::Parse(const CXmlParsePoint& beginning,
                        const CXmlDataSource& source,
                        tXmlParseLimits& limits)
{
    try {
        // Cleared first, since Complete tests this flag: an abort left over from an earlier parse
        // would fail this one.
        m_abortParsing = false;
        Empty();
        // The given point, not the ending of an earlier parse: a document
        // parsed again from shorter data still starts at its beginning.
        if (beginning.index >= source.GetSize()) {
            ReportError("There are no more bytes to parse. We ran out of bytes before we rand "
                        "out of XML.");
            return false;
        }
        // The type has to be set before parsing. Only text is told apart from the rest at this
        // point; ParseTag finds the exact type of a markup node.
        if (m_type == kUntyped) {
            ReportError("Type of element is unknown. Could not parse element data.");
            return false;
        }
        m_beginning = beginning;
        m_ending = beginning;
        // The depth counts the nodes above this one: the root is at 0.
        if (limits.depth > tXmlParseLimits::kMaxDepth) {
            ReportError("Nodes are nested more than 256 levels deep.");
            return false;
        }
        // This must stay a named object that lives to the end of the try block: a temporary would
        // give the level back before the children are parsed.
        const tDepthGuard depth(limits.depth);
        if (m_type == kText) {
            return ParseText(source);
        }
        std::uint32_t c = 0;
        // ParseContent makes a kElement child only after it has seen "<", so this decides for a
        // node parsed directly: white space in front of its "<" fails the parse.
        if (!source.PeekCharacter(m_ending, c) || c != '<') {
            return false;
        }
        // Comments and CDATA sections may hold ">" in their contents, so "<!-- a > b -->" would be
        // cut off after "a >" with the plain terminator.
        std::string_view terminator = ">";
        if (NextCharactersAre(source, m_ending, "<!--")) {
            terminator = "-->";
        } else if (NextCharactersAre(source, m_ending, "<![CDATA[")) {
            terminator = "]]>";
        }
        std::string tagText;
        // The text read runs from "<" through the terminator, both included, and m_ending moves
        // past it. ParseTag and its helpers count on both ends being there.
        if (!source.ReadUntil(m_ending, terminator, tagText)) {
            ReportError("Could not find terminator. Premature end of data encountered.");
            return false;
        }
        bool emptyElement = false;
        if (!ParseTag(tagText, emptyElement, source, limits)) {
            Empty();
            return false;
        }
        // Empty here means that no content follows for this node to read. ParseTag also says so
        // for end tags, comments, CDATA sections and declarations, not only for "<br/>".
        m_emptyElement = emptyElement;
        if (emptyElement) {
            return Complete(kAbortedMessage);
        }
        return ParseContent(source, limits);
    } catch (const std::bad_alloc&) {
        // Each level catches its own failed allocation, so the parent of such a node sees a plain
        // false and fails in turn, up to the root.
        ReportError("Internal error: Could not create new element.");
        Empty();
        return false;
    }
}

// Takes the characters up to the next "<", which stays unread for the following node. Text that
// ends at a "<" returns without Complete, so no callback runs for it; text that reaches the end of
// the data goes through Complete.
bool CXmlElement::ParseText(const CXmlDataSource& source)
{
    m_allWhiteSpace = true;
    if (source.GetCharacterWidth() == 1) {
        const std::string_view data = source.GetBytes();
        // substr throws when its start lies past the end, so the index is held to the size of the
        // data.
        const std::size_t start = std::min<std::size_t>(m_ending.index, data.size());
        const std::size_t open = data.find('<', start);
        // With the data "ab<c" and start 0, open is 2 and the text is "ab". Without a "<" the text
        // is the whole rest.
        const std::string_view text =
            data.substr(start, (open == std::string_view::npos ? data.size() : open) - start);
        // Empty text counts as white space too, as it does on the character by character path
        // below.
        m_allWhiteSpace = text.find_first_not_of(" \t\r\n") == std::string_view::npos;
        CXmlDataSource::MovePast(m_ending, text);
        if (open != std::string_view::npos) {
            m_contents = text;
            return true;
        }
        return Complete(kAbortedMessage);
    }
    std::string text;
    std::uint32_t c = 0;
    while (source.PeekCharacter(m_ending, c)) {
        // The comparisons use the whole character, before it is cut to its low byte below: 0x013C
        // must not pass for "<", which is 0x3C.
        if (c == '<') {
            m_contents = std::move(text);
            return true;
        }
        if (c != '\t' && c != '\n' && c != '\r' && c != ' ') {
            m_allWhiteSpace = false;
        }
        text.push_back(static_cast<char>(c & 0xFF));
        source.Advance(m_ending, c);
    }
    // The data ends (a last character cut short is passed with it); what was
    // collected is dropped.
    if (m_ending.index < source.GetSize()) {
        // The parent copies this index and loops while it is below the size, so setting it to the
        // size ends that loop.
        m_ending.index = static_cast<std::uint32_t>(source.GetSize());
    }
    return Complete(kAbortedMessage);
}

// Reads children until this node's end tag or the end of the data. An end tag is parsed as a child
// like any other node, compared with m_tag and taken out of the tree again. False from any child
// fails this node as well.
bool CXmlElement::ParseContent(const CXmlDataSource& source, tXmlParseLimits& limits)
{
    // A node without a document has no options, which below means that white space between tags is
    // dropped.
    const std::uint32_t options = m_document != nullptr ? m_document->GetParseOptions() : 0;
    const std::size_t size = source.GetSize();
    while (m_ending.index < size) {
        std::uint32_t c = 0;
        const bool markup = source.PeekCharacter(m_ending, c) && c == '<';
        // The child belongs to this node from here on, so each path that does not keep it has to
        // call RemoveChild.
        CXmlElement* child = CreateElement(*this, markup ? kElement : kText);
        if (child == nullptr) {
            ReportError("Internal error: Could not create new element.");
            Empty();
            return false;
        }
        if (!child->Parse(m_ending, source, limits)) {
            RemoveChild(child);
            return false;
        }
        // A child that did not move the point would be created again at the same place without
        // end.
        if (child->m_ending.index <= m_ending.index) {
            // Nothing was read: only a character cut short by the end of
            // the data is left.
            m_ending.index = static_cast<std::uint32_t>(size);
            RemoveChild(child);
            break;
        }
        // Copied before any RemoveChild below, because the child may not be touched after its
        // removal.
        m_ending = child->m_ending;
        // A child without a tag, such as text, a comment or a processing instruction, cannot be an
        // end tag. Only text needs more work.
        if (child->m_tag.empty()) {
            // White space is dropped by default: options of 0 enter this branch, and so does the
            // drop flag even when the keep flag is set with it. With the keep flag alone the text
            // stays as it is and its references are not checked.
            if (child->m_type == kText
                && ((options & CXmlDocument::kParseDropWhiteSpace) != 0
                    || (options & CXmlDocument::kParseKeepWhiteSpace) == 0)) {
                if (child->m_allWhiteSpace) {
                    RemoveChild(child);
                } else if (!CheckTextChild(*child)) {
                    return false;
                }
            }
            continue;
        }
        // For "<b>x</b>" the children are the text "x" and then a node with the tag "/b". Without
        // its slash that is "b", equal to m_tag, so this node is complete.
        if (child->m_tag.front() == '/') {
            const std::string name(Trimmed(std::string_view(child->m_tag).substr(1)));
            if (name != m_tag) {
                ReportError("Overlapping tags detected. Found \"" + name
                            + "\" but needed to find \"" + m_tag + "\".");
                RemoveChild(child);
                Empty();
                return false;
            }
            // The end tag only served to close this node. m_ending is already past it, so the
            // parent goes on behind it.
            RemoveChild(child);
            return Complete(kAbortedAfterEndTag);
        }
    }
    // Only a node without a parent may run to the end of the data: a root that is a declaration
    // has no end tag to wait for. A nested node that gets here was never closed.
    if (m_parent != nullptr) {
        ReportError("Premature end of data.");
        Empty();
        return false;
    }
    return Complete(kAbortedMessage);
}

// Checks the references in a text child without changing the text: they stay in m_contents as
// written, and the writer puts them out again unchanged.
bool CXmlElement::CheckTextChild(CXmlElement& child)
{
    const std::string_view text = child.m_contents;
    const std::size_t lastAmpersand = text.rfind('&');
    if (lastAmpersand == std::string_view::npos) {
        return true;
    }
    // A ";" after the last "&" also lies after every earlier one, so this single test ensures that
    // the search for a semicolon in the loop below finds one.
    if (text.find(';', lastAmpersand) == std::string_view::npos) {
        ReportError("Ill-formed entity reference in text section (Rule 68).");
        return false;
    }
    // The known entities come from the document. Without one, only the form of the references has
    // been checked.
    if (m_document == nullptr) {
        return true;
    }
    const CXmlEntities& entities = *m_document->GetEntities();
    std::size_t ampersand = text.find('&');
    while (ampersand != std::string_view::npos) {
        const std::size_t semicolon = text.find(';', ampersand);
        int rule = 0;
        // In "a &lt; b" the ampersand is at 2 and the semicolon at 5, so 4 characters are looked
        // up: "&lt;" with both its ends.
        if (!entities.IsEntity(text.substr(ampersand, semicolon - ampersand + 1), rule)) {
            ReportError("Bad entity reference in text section (Rule " + std::to_string(rule)
                        + ").");
            return false;
        }
        // A reference that passes holds no "&": the next one starts after it.
        ampersand = text.find('&', semicolon);
    }
    return true;
}

// The last step of a node that was read to its end. The node is marked complete before the
// callbacks run, so they see it finished. A callback stops the parse by having m_abortParsing set,
// which turns the success into a failure that every parent passes on.
bool CXmlElement::Complete(std::string_view abortMessage)
{
    m_complete = true;
    if (m_document != nullptr) {
        m_document->ExecuteCallbacks(this);
    }
    if (m_abortParsing) {
        ReportError(abortMessage);
        return false;
    }
    return true;
}

// For a tag parsed on its own: nodes inside a DOCTYPE then count their depth from 0.
bool CXmlElement::ParseTag(std::string_view tagText,
                           bool& emptyElement,
                           const CXmlDataSource& source)
{
    tXmlParseLimits limits;
    return ParseTag(tagText, emptyElement, source, limits);
}

// Sorts a tag by its first characters and sets the type, the tag and whether content follows. The
// order of the tests matters: CDATA comes before the split at white space, and the special "!"
// forms come before the general declaration.
bool CXmlElement::ParseTag(std::string_view tagText,
                           bool& emptyElement,
                           const CXmlDataSource& source,
                           tXmlParseLimits& limits)
{
    emptyElement = false;
    // The opening has 9 characters, so at least one more must follow. The contents may hold white
    // space, which would split "<![CDATA[a b]]>" in the middle if this came later.
    if (tagText.size() > 9 && tagText.starts_with("<![CDATA[")) {
        if (ParseCDATASection(tagText, source)) {
            emptyElement = true;
            return true;
        }
        ReportError("Ill formed CDATA section.");
        return false;
    }
    // Without white space the closing characters are still on the name: "<br/>" gives "br/", and
    // the slash is taken off here. In "<br />" the name is "br" and the rest "/>" goes to
    // ParseAttributes, which sees the slash there.
    const std::size_t space = tagText.find_first_of(" \t\r\n");
    std::string_view name;
    std::string_view attributePart;
    if (space == std::string_view::npos) {
        name = tagText;
        if (name.starts_with('<')) {
            name.remove_prefix(1);
        }
        if (name.ends_with('>')) {
            name.remove_suffix(1);
        }
        name = Trimmed(name);
        if (name.starts_with('/')) {
            emptyElement = true;
        }
        if (name.ends_with('/')) {
            emptyElement = true;
            name.remove_suffix(1);
        }
    } else {
        name = tagText.substr(0, space);
        if (name.starts_with('<')) {
            name.remove_prefix(1);
        }
        name = Trimmed(name);
        attributePart = tagText.substr(space + 1);
    }
    // Both "<>" and "</>" end up here, the second after its only slash was taken off as a closing
    // one. So does "< a>", where the name stops at the space. The front() calls below need a name
    // that is not empty.
    if (name.empty()) {
        ReportError("Tag is empty.");
        return false;
    }
    if (name.front() == '!') {
        // The tests below read name[1] and name[2], so at least three characters are needed.
        if (name.size() <= 2) {
            ReportError("META tag is too short.");
            return false;
        }
        // The comment parser gets the whole tag text, since a name cut at the first white space
        // would lose most of the comment.
        if (name.starts_with("!--")) {
            emptyElement = true;
            return ParseComment(tagText, source);
        }
        if (name[1] == '[' && (name[2] == 'C' || name[2] == 'c')) {
            // Without its "<" the opening is 8 characters long, so 9 asks for at least one more.
            if (name.size() < 9) {
                ReportError("Ill formed CDATA section (Rule 19).");
                return false;
            }
            m_type = kMarkupDeclaration;
            emptyElement = true;
            m_tag = name;
            return ParseAttributes(attributePart, emptyElement);
        }
        if (name.starts_with("!ENTITY")) {
            m_tag = name.substr(1);
            emptyElement = true;
            return ParseEntityDeclaration(tagText, attributePart, source);
        }
        // The limits go along so that nodes parsed inside the DOCTYPE can count on top of the
        // current depth.
        if (name.starts_with("!DOCTYPE")) {
            m_type = kMarkupDeclaration;
            emptyElement = true;
            return ParseDOCTYPE(tagText, source, limits);
        }
        // Any other declaration is kept unparsed: "<!ELEMENT a (b)>" gets the tag "ELEMENT" and
        // the contents "a (b)".
        m_type = kMarkupDeclaration;
        emptyElement = true;
        m_tag = name.substr(1);
        if (attributePart.ends_with('>')) {
            attributePart.remove_suffix(1);
        }
        m_contents = attributePart;
        return true;
    }
    if (name.front() == '?') {
        // The root's content follows its declaration.
        emptyElement = m_parent != nullptr;
        // The order is needed: the first call fills m_contents, which the second one checks.
        return ParseProcessingInstruction(tagText, source) && CheckProcessingInstruction();
    }
    m_type = kElement;
    m_tag = name;
    if (!IsNameStartByte(static_cast<unsigned char>(name.front()))) {
        ReportError("First character of element name is not legal (Rule 5).");
        return false;
    }
    // The first character has been checked above by its own rule. The position in the message
    // counts from 0 and includes the slash of an end tag.
    for (std::size_t i = 1; i < name.size(); ++i) {
        if (!IsNameChar(static_cast<unsigned char>(name[i]))) {
            ReportError("Character " + std::to_string(i) + " of element named \"" + m_tag
                        + "\" is invalid (Rule 999192).");
            return false;
        }
    }
    // Only attributes added by this tag may count against an end tag, so the number from before is
    // kept for the comparison below.
    const std::size_t before = m_attributes.size();
    if (!ParseAttributes(attributePart, emptyElement)) {
        return false;
    }
    if (name.size() > 1 && name.front() == '/') {
        if (m_attributes.size() > before) {
            ReportError("Attributes not allowed in end tag (Rule 42).");
            return false;
        }
        emptyElement = true;
    }
    return true;
}

// Reads name and value pairs from the text behind the tag name, which still ends in ">".
// emptyElement is only ever set to true here, so what the caller found before is kept.
bool CXmlElement::ParseAttributes(std::string_view part, bool& emptyElement)
{
    part = TrimmedStart(part);
    if (part.size() > 1) {
        // The character before the closing ">" decides, as in x="1"/>.
        if (part[part.size() - 2] == '/') {
            emptyElement = true;
        }
        // The part is only the end of the tag, as in "/>", and there are no attributes to read.
        if (part.front() == '/') {
            return true;
        }
    }
    // The names of this tag, so that a repeated one is found without a
    // search through all earlier ones.
    std::unordered_set<std::string_view> names;
    std::size_t read = 0;
    // For x="1" y='2'> the part becomes y='2'> after the first turn and ">" after the second. That
    // single character ends the loop, and a tag without attributes ends it at once.
    while (part.size() > 1) {
        const std::size_t equals = part.find('=');
        if (equals == std::string_view::npos) {
            // Once an attribute has been read, a rest without "=" is taken as the end of the tag,
            // such as the "/>" left over from x="1"/>. With none read, as in "<a b>", it is an
            // attribute without a value.
            if (read > 0) {
                return true;
            }
            ReportError("Attribute must have '=' between the name and the value (Rule 41).");
            return false;
        }
        const std::string_view name = Trimmed(part.substr(0, equals));
        // Both sides of the "=" are trimmed, so x = "1" reads the same as x="1".
        std::string_view rest = TrimmedStart(part.substr(equals + 1));
        if (rest.empty()) {
            ReportError("Not yet documented error 2726.");
            return false;
        }
        const char quote = rest.front();
        if (quote != '"' && quote != '\'') {
            ReportError("Attribute values must begin with a \" or a ' (Rule 10).");
            return false;
        }
        // The search starts at 1 to pass over the opening quote. The other kind of quote may stand
        // inside the value.
        const std::size_t closing = rest.find(quote, 1);
        // The set holds views into the tag text, which stays unchanged while part only moves along
        // it. The set starts empty in each call, so a name counts as repeated only within this
        // text.
        const bool repeated = !names.insert(name).second;
        if (closing != std::string_view::npos) {
            // The value is cut before its closing quote but still has the opening one: x="1" gives
            // "1 with the quote in front, which StripQuotes then gets.
            std::string value(rest.substr(0, closing));
            StripQuotes(value, quote);
            if (!(repeated ? AddAttribute(name, value) : AppendAttribute(name, value))) {
                return false;
            }
            ++read;
            part = TrimmedStart(rest.substr(closing + 1));
            continue;
        }
        // The tag text ended inside this value: it is the last one.
        if (!rest.ends_with('>')) {
            ReportError("Not yet documented error 2785.");
            return false;
        }
        // The closing characters go off from the right, first ">" and then "?" or "/", so that
        // StripQuotes gets only the quoted value.
        rest.remove_suffix(1);
        if (m_type == kProcessingInstruction) {
            if (!rest.ends_with('?')) {
                ReportError("Not yet documented error 2804.");
                return false;
            }
            rest.remove_suffix(1);
        } else if (rest.ends_with('/')) {
            rest.remove_suffix(1);
            emptyElement = true;
        }
        if (rest.empty()) {
            ReportError("Empty attribute not allowed (Rule 10).");
            return false;
        }
        std::string value(rest);
        if (!StripQuotes(value, quote)) {
            ReportError(quote == '"' ? "Attribute missing matching \" (Rule 10)."
                                     : "Attribute missing matching ' (Rule 10).");
            return false;
        }
        return repeated ? AddAttribute(name, value) : AppendAttribute(name, value);
    }
    return true;
}

// By default the first "--" must be the one that ends the comment. With the double hyphen option
// the contents run to the first "-->", and "--" alone is part of them.
bool CXmlElement::ParseComment(std::string_view tagText, const CXmlDataSource& source)
{
    m_type = kComment;
    std::string contents(tagText.size() > 4 ? tagText.substr(4) : std::string_view());
    const bool doubleHyphens =
        m_document != nullptr
        && (m_document->GetParseOptions() & CXmlDocument::kParseDoubleHyphenInComment) != 0;
    if (!doubleHyphens) {
        const std::size_t hyphens = contents.find("--");
        if (hyphens == std::string::npos) {
            ReportError("Comment is missing the -- terminator (Rule 15).");
            return false;
        }
        // For "<!-- a -- b -->" the first hyphens are at 3 of the contents and a space is at 5, so
        // the comment is refused. The size is tested first so that the index stays within the
        // text.
        if (hyphens + 2 >= contents.size() || contents[hyphens + 2] != '>') {
            ReportError("Comment contains illegal double dashes (Rule 15).");
            return false;
        }
        contents.resize(hyphens);
    } else {
        std::size_t end = contents.find("-->");
        if (end == std::string::npos) {
            std::string more;
            if (!source.ReadUntil(m_ending, "-->", more)) {
                ReportError("Comment is missing the --> terminator (Rule 15).");
                return false;
            }
            contents += more;
            // The search covers the joined text, so a terminator that starts in the first piece is
            // found too.
            end = contents.find("-->");
        }
        contents.resize(end);
    }
    m_contents = std::move(contents);
    return true;
}

// The tag text was cut at the first ">", which need not belong to "?>". For "<?x a>b?>" the body
// is "x a>"; the source then gives "b?>", and the contents become "x a>b".
bool CXmlElement::ParseProcessingInstruction(std::string_view tagText, const CXmlDataSource& source)
{
    m_type = kProcessingInstruction;
    // With an empty tag the parent's ParseContent does not look for an end tag here.
    m_tag.clear();
    const std::string_view body = tagText.size() > 2 ? tagText.substr(2) : std::string_view();
    const std::size_t end = body.find("?>");
    if (end != std::string_view::npos) {
        m_contents = body.substr(0, end);
    } else {
        m_contents = body;
        std::string more;
        if (!source.ReadUntil(m_ending, "?>", more)) {
            ReportError("Processing instruction is not terminated with ?> (Rule 16)");
            return false;
        }
        // What ReadUntil returned ends with the two characters of "?>", which are not part of the
        // contents.
        more.resize(more.size() - 2);
        m_contents += more;
    }
    return true;
}

// Tells the XML declaration, whose first three letters may be in either case, from other
// instructions. Those are only checked for their first character, so "<? x?>" fails on its space.
bool CXmlElement::CheckProcessingInstruction()
{
    // The front() call below needs contents that are not empty.
    if (m_contents.empty()) {
        ReportError("The processing instruction cannot be empty (Rule 16).");
        return false;
    }
    if (m_contents.size() > 2 && (m_contents[0] == 'x' || m_contents[0] == 'X')
        && (m_contents[1] == 'm' || m_contents[1] == 'M')
        && (m_contents[2] == 'l' || m_contents[2] == 'L')) {
        return ParseXMLDeclaration(m_contents);
    }
    static constexpr std::string_view kFirst =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_:";
    if (kFirst.find(m_contents.front()) == std::string_view::npos) {
        ReportError("Illegal first character in processing instruction (Rule 16->5).");
        return false;
    }
    return true;
}

// Returns false without a message of its own; ParseTag reports the error. Type, tag and contents
// are set only after the whole section was read.
bool CXmlElement::ParseCDATASection(std::string_view tagText, const CXmlDataSource& source)
{
    static constexpr std::string_view kOpening = "<![CDATA[";
    static constexpr std::string_view kTerminator = "]]>";
    if (tagText.size() < 10 || !tagText.starts_with(kOpening)) {
        return false;
    }
    std::string_view body = tagText.substr(kOpening.size());
    const std::size_t end = body.find(kTerminator);
    if (end == std::string_view::npos) {
        return false;
    }
    std::string contents(body.substr(0, end));
    // A terminator written twice stands for one of the contents.
    std::string more;
    // The writer doubles each "]]>" of the contents, and this loop undoes it. For
    // "<![CDATA[a]]>]]>b]]>" the tag text ends at the first terminator and another one follows at
    // m_ending. It adds "]]>" to "a", and reading on to the next terminator adds "b", which gives
    // "a]]>b".
    while (NextCharactersAre(source, m_ending, kTerminator)) {
        // A copy moves over the second terminator, one character at a time in the width of the
        // source, and m_ending follows once the next piece is read.
        CXmlParsePoint point = m_ending;
        for (std::size_t i = 0; i < kTerminator.size(); ++i) {
            source.Advance(point);
        }
        contents += kTerminator;
        if (!source.ReadUntil(point, kTerminator, more)) {
            m_ending = point;
            return false;
        }
        contents.append(more, 0, more.size() - kTerminator.size());
        m_ending = point;
    }
    m_type = kCDATASection;
    m_tag = "[CDATA[";
    m_contents = std::move(contents);
    return true;
}
