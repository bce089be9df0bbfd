/*
 * Holds one XML document's state together: the tree under its root, the entity table, the callback
 * records, the first parse error and the parse and write options. Lookups by path and the writing
 * of nodes are passed to the root, while entity lookups go to the table. The constructor and Empty
 * both fill the table with the predefined entities and make a fresh root, and Copy goes through
 * Empty before taking over another tree. Changing the encoding also updates the entity table,
 * which carries the document's text encoding. Callbacks are kept as plain records in the order
 * added and matched to a node by its tag.
 */
#include "backgrounds/webmap/xml/XmlDocument.h"

#include "backgrounds/webmap/xml/XmlTextEncoding.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

struct tPredefinedEntity
{
    std::string_view reference;
    std::string_view text;
};

// The references include the ampersand and semicolon, so AddEntity guards "&lt;" but would not
// match a bare "lt".
constexpr std::array<tPredefinedEntity, 5> kPredefinedEntities = {{
    {"&amp;", "&"},
    {"&apos;", "'"},
    {"&gt;", ">"},
    {"&lt;", "<"},
    {"&quot;", "\""},
}};

}  // namespace

CXmlDocument::CXmlDocument()
{
    AddDefaultEntities();
    CreateRoot();
}

// Emptying first would only make a new root to delete: the members go in
// their own order, and no node reaches its document while it is freed.
CXmlDocument::~CXmlDocument() = default;

CXmlDocument& CXmlDocument::operator=(const CXmlDocument& other)
{
    Copy(other);
    return *this;
}

CXmlDocument& CXmlDocument::operator+=(const CXmlDocument& other)
{
    Append(other);
    return *this;
}

CXmlElement* CXmlDocument::CreateRoot()
{
    // The document owns the tree through m_root, so a root pointer obtained earlier dangles from
    // here on.
    m_root.reset();
    m_root = CreateElement(CXmlElement::kProcessingInstruction, this);
    return m_root.get();
}

void CXmlDocument::AddDefaultEntities()
{
    m_entities.Empty();
    for (const auto& entity : kPredefinedEntities) {
        // Added straight to the table, because AddEntity would refuse these references under the
        // default parse options.
        static_cast<void>(m_entities.Add(entity.reference, entity.text));
    }
}

bool CXmlDocument::AddEntity(std::string_view reference, std::string_view text)
{
    // With the default options 16, 16 & 2 is 0, so "&amp;" is compared with the list and refused.
    // With 18 the check is skipped and the reference goes to the table.
    if ((m_parseOptions & kParseRedefinePredefined) == 0) {
        for (const auto& entity : kPredefinedEntities) {
            if (reference == entity.reference) {
                return false;
            }
        }
    }
    return m_entities.Add(reference, text);
}

void CXmlDocument::Append(const CXmlDocument& other)
{
    const CXmlElement* source = other.m_root.get();
    if (m_root == nullptr || source == nullptr) {
        return;
    }
    // The count is taken first: appending a document to itself copies each
    // top-level node once.
    const std::size_t count = source->GetNumberOfChildren();
    std::size_t position = 0;
    // The result can be dropped: for a source without children the count is 0 and the loop never
    // runs.
    static_cast<void>(source->EnumerateChildren(position));
    for (std::size_t i = 0; i < count; ++i) {
        CXmlElement* child = nullptr;
        if (!source->GetNextChild(position, child)) {
            break;
        }
        auto copy = CreateElement(CXmlElement::kElement, this);
        // A node that cannot be copied is left out and the rest still follow, so the append may be
        // partial without the caller being told.
        if (copy == nullptr || !copy->Copy(*child)) {
            continue;
        }
        static_cast<void>(m_root->AddChild(std::move(copy)));
    }
}

void CXmlDocument::Copy(const CXmlDocument& other)
{
    // Emptying would destroy the very tree that is to be copied.
    if (&other == this) {
        return;
    }
    // This also drops the callbacks and sets the parse and write options to their defaults; the
    // other document's settings are not taken over.
    Empty();
    if (m_root == nullptr) {
        CreateRoot();
    }
    if (m_root != nullptr && other.m_root != nullptr) {
        static_cast<void>(m_root->Copy(*other.m_root));
    }
}

void CXmlDocument::CopyCallbacks(const CXmlDocument& other)
{
    if (&other == this) {
        // Clearing the list first would leave nothing to copy from.
        return;
    }
    RemoveAllCallbacks();
    for (const auto& callback : other.m_callbacks) {
        static_cast<void>(AddCallback(callback.tag, callback.function, callback.userValue));
    }
}

std::size_t CXmlDocument::GetNumberOfElements(std::string_view path) const
{
    return m_root == nullptr ? 0 : m_root->GetNumberOfElements(path);
}

void CXmlDocument::Empty()
{
    RemoveAllCallbacks();
    m_entities.Empty();
    ClearErrorRecord();
    m_encoding.clear();
    // Must go back together with the encoding: SetEncoding reads this flag, and a leftover true
    // would select ISO-8859-1 for the table.
    m_wideText = false;
    m_entities.SetTextEncoding({});
    m_version.clear();
    m_ignoreWhiteSpace = false;
    m_root.reset();
    m_parseOptions = kDefaultParseOptions;
    m_standalone = true;
    // As at construction: single-byte output. Without an encoding bit the
    // writer would write nothing at all.
    m_writeOptions = kDefaultWriteOptions;
    AddDefaultEntities();
    CreateRoot();
}

CXmlElement* CXmlDocument::GetElement(std::string_view path) const
{
    return m_root == nullptr ? nullptr : m_root->GetChildByPath(path);
}

void CXmlDocument::GetIndentation(std::int32_t& on, std::int32_t& indent, std::int32_t& step) const
{
    on = m_indentation.on;
    indent = m_indentation.indent;
    step = m_indentation.step;
}

std::string CXmlDocument::GetEncoding() const
{
    // The stored name is only hidden, not replaced, and shows again once the option is cleared.
    if ((m_writeOptions & kWriteTwoBytes) != 0) {
        return "UTF-16";
    }
    return m_encoding;
}

std::size_t CXmlDocument::GetTotalNumberOfElements() const
{
    return m_root == nullptr ? 0 : m_root->GetTotalNumberOfChildren();
}

bool CXmlDocument::GetParsingErrorInformation(std::string& tag,
                                              CXmlParsePoint& beginning,
                                              CXmlParsePoint& errorPoint,
                                              std::string* message) const
{
    // The outputs are written even when no error is recorded, so the return value must be tested
    // before they are used.
    tag = m_errorTag;
    beginning = m_errorBeginning;
    errorPoint = m_errorPoint;
    if (message != nullptr) {
        *message = m_errorMessage;
    }
    return m_error;
}

void CXmlDocument::SetEncoding(std::string encoding)
{
    m_encoding = std::move(encoding);
    // The flag is read only at this moment, so it has to be right before the call. The member is
    // used because the parameter has already been moved from.
    m_entities.SetTextEncoding(m_wideText ? std::string(xml_text::kLatin1) : m_encoding);
}

bool CXmlDocument::ResolveEntity(std::string_view reference, std::string& text) const
{
    return m_entities.Resolve(reference, text);
}

void CXmlDocument::SetIndentation(std::int32_t on, std::int32_t indent, std::int32_t step)
{
    m_indentation = {on, indent, step};
}

bool CXmlDocument::SetIgnoreWhiteSpace(bool ignore)
{
    return std::exchange(m_ignoreWhiteSpace, ignore);
}

bool CXmlDocument::SetParentChildSeparator(char separator)
{
    if (separator == '\0') {
        return false;
    }
    m_separator = separator;
    return true;
}

std::uint32_t CXmlDocument::SetParseOptions(std::uint32_t options)
{
    return std::exchange(m_parseOptions, options);
}

void CXmlDocument::SetParsingErrorInformation(std::string_view tag,
                                              const CXmlParsePoint& beginning,
                                              const CXmlParsePoint& errorPoint,
                                              std::optional<std::string_view> message)
{
    // Later errors are dropped until ClearErrorRecord resets the flag.
    if (m_error) {
        return;
    }
    m_error = true;
    m_errorTag = tag;
    m_errorBeginning = beginning;
    m_errorPoint = errorPoint;
    m_errorMessage = message.value_or(std::string_view());
}

std::uint32_t CXmlDocument::SetWriteOptions(std::uint32_t options)
{
    return std::exchange(m_writeOptions, options);
}

void CXmlDocument::WriteTo(std::string& bytes)
{
    if (m_root == nullptr) {
        return;
    }
    // The byte-order mark goes out only along with the root. Options 4 give FF FE and then the
    // root, 12 give FE FF, and 6 write the children alone with no mark.
    if ((m_writeOptions & kWriteNoDeclaration) == 0) {
        if ((m_writeOptions & kWriteTwoBytes) != 0) {
            // The byte-order mark, as raw bytes whatever the encoding bits.
            bytes += (m_writeOptions & kWriteHighFirst) != 0 ? "\xFE\xFF" : "\xFF\xFE";
        }
        m_root->WriteTo(bytes);
        return;
    }
    m_root->WriteChildren(bytes);
}

bool CXmlDocument::AddCallback(std::string_view tag, tXmlCallback function, std::uint32_t userValue)
{
    if (tag.empty() || function == nullptr) {
        return false;
    }
    tCallback record{std::string(tag), function, userValue};
    // Only a full match is a duplicate: the same tag and function with user values 1 and 2 make
    // two records, and both run.
    if (std::find(m_callbacks.begin(), m_callbacks.end(), record) != m_callbacks.end()) {
        return false;
    }
    m_callbacks.push_back(std::move(record));
    return true;
}

bool CXmlDocument::EnumerateCallbacks(std::size_t& position) const
{
    // The position is an index into the records for GetNextCallback. Removing a record during the
    // walk shifts the later ones: after the first is returned the position is 1, and removing that
    // first record makes the walk skip the second.
    position = 0;
    return !m_callbacks.empty();
}

void CXmlDocument::ExecuteCallbacks(CXmlElement* node)
{
    if (node == nullptr) {
        return;
    }
    // The matching records are taken first: a callback may add or remove
    // records while the others wait their turn.
    std::vector<tCallback> matching;
    // These are copies, so a record removed by an earlier callback still runs for this node, and
    // one added now waits for a later call.
    for (const auto& callback : m_callbacks) {
        if (callback.tag == node->GetTag()) {
            matching.push_back(callback);
        }
    }
    for (const auto& callback : matching) {
        try {
            callback.function(callback.userValue, node);
        } catch (
            ...) {  // NOLINT(bugprone-empty-catch): a failing callback must not stop the others
        }
    }
}

bool CXmlDocument::GetNextCallback(std::size_t& position,
                                   std::string& tag,
                                   tXmlCallback& function,
                                   std::uint32_t& userValue) const
{
    // The position stays where it is at the end, so further calls keep returning false with
    // cleared outputs.
    if (position >= m_callbacks.size()) {
        tag.clear();
        function = nullptr;
        userValue = 0;
        return false;
    }
    const tCallback& callback = m_callbacks[position++];
    tag = callback.tag;
    function = callback.function;
    userValue = callback.userValue;
    return true;
}

bool CXmlDocument::RemoveCallback(std::string_view tag,
                                  tXmlCallback function,
                                  std::uint32_t userValue)
{
    std::erase_if(m_callbacks, [&](const tCallback& callback) {
        return callback.tag == tag && callback.function == function
               && callback.userValue == userValue;
    });
    // True even when no record matched, so the result does not tell whether one was removed.
    return true;
}

void CXmlDocument::AddToIndent(std::int32_t sign)
{
    // The sign multiplies the step: with indent 8 and step 4, -1 becomes 4294967295, the product
    // wraps to 4294967292, and adding 8 wraps to 4. While indentation is off the indent stays
    // unchanged, so switching it between a step in and its step out leaves the two unbalanced.
    if (m_indentation.on != 0) {
        // Wraps instead of overflowing on absurd steps.
        m_indentation.indent = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(m_indentation.indent)
            + static_cast<std::uint32_t>(sign) * static_cast<std::uint32_t>(m_indentation.step));
    }
}

void CXmlDocument::ClearErrorRecord()
{
    // Lets SetParsingErrorInformation record again.
    m_error = false;
    m_errorBeginning.Reset();
    m_errorPoint.Reset();
    m_errorTag.clear();
    m_errorMessage.clear();
}
