/*
 * Builds, changes, searches and copies a tree of XML nodes. A parent's child list owns the nodes,
 * and Append and RemoveChild keep that list and each child's back pointer in step. Lookups by name
 * or path number siblings with the same tag from 0, and the names GetName and GetCompleteName
 * produce follow the same numbering. The document supplies the path separator, entity resolution
 * and error record, so a subtree takes its new parent's document when it is attached. Walks over
 * whole subtrees use a list of pending nodes in place of recursion.
 */
#include "backgrounds/webmap/xml/XmlElement.h"

#include "backgrounds/webmap/xml/XmlDocument.h"

#include <algorithm>
#include <limits>
#include <new>
#include <unordered_map>
#include <utility>

namespace {

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Text of white space alone becomes empty: begin runs to the end, and the second loop stops as
// soon as end meets begin.
void Trim(std::string& text)
{
    std::size_t begin = 0;
    while (begin < text.size() && IsWhiteSpace(text[begin])) {
        ++begin;
    }
    std::size_t end = text.size();
    while (end > begin && IsWhiteSpace(text[end - 1])) {
        --end;
    }
    text = text.substr(begin, end - begin);
}

/// The decimal number at the start of the text, 0 when there is none; a
/// number too large for the index saturates.
std::size_t ReadIndex(std::string_view text)
{
    std::size_t value = 0;
    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    // Stops at the first character that is not a digit: "12x" gives 12, while "-1" and a leading
    // blank give 0.
    for (const char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        const auto digit = static_cast<std::size_t>(c - '0');
        // The limit is tested before multiplying, so the sum cannot wrap round. Once the value is
        // at the maximum, every further digit keeps it there.
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return value;
}

std::string Escape(std::string_view text)
{
    // One pass: each of the five characters becomes its reference. The same
    // as replacing them one kind after another (ampersands first), because
    // no reference holds any of the other four characters.
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            result += "&amp;";
            break;
        case '>':
            result += "&gt;";
            break;
        case '<':
            result += "&lt;";
            break;
        case '"':
            result += "&quot;";
            break;
        case '\'':
            result += "&apos;";
            break;
        default:
            result.push_back(c);
            break;
        }
    }
    return result;
}

}  // namespace

std::unique_ptr<CXmlElement> CreateElement(int type, CXmlDocument* document)
{
    try {
        auto node = std::make_unique<CXmlElement>();
        node->SetType(type);
        node->SetDocument(document);
        return node;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CXmlElement* CreateElement(CXmlElement& parent, int type, CXmlDocument* document)
{
    auto node = CreateElement(type, document != nullptr ? document : parent.GetDocument());
    // The pointer is taken before the move, because node is empty once the parent has accepted it.
    CXmlElement* const created = node.get();
    if (node == nullptr || !parent.AddChild(std::move(node))) {
        return nullptr;
    }
    return created;
}

// Empty frees the subtree from a list. Left to the destruction of m_children, each node would
// destroy its children from within its own destructor, one stack level per tree level.
CXmlElement::~CXmlElement()
{
    Empty();
}

// Gives no sign of running out of memory, which leaves this node empty; a caller that has to know
// uses Copy and its result.
CXmlElement& CXmlElement::operator=(const CXmlElement& other)
{
    if (&other != this) {
        static_cast<void>(Copy(other));
    }
    return *this;
}

// For "a<b c>d" the result is "b c": everything between the brackets, attributes included. "<>"
// gives an empty string, just as text without a tag does.
std::string CXmlElement::GetTagFromText(std::string_view text)
{
    const std::size_t open = text.find('<');
    if (open == std::string_view::npos) {
        return {};
    }
    const std::size_t close = text.find('>', open + 1);
    if (close == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(open + 1, close - open - 1));
}

// With "." as separator, "b(2).c" gives the name "b", index 2 and the rest "c". A plain "b" gives
// index 0 and leaves rest alone, so a caller that reuses the string must clear it first.
bool CXmlElement::SplitName(std::string_view path,
                            std::string& name,
                            std::size_t& index,
                            std::string& rest) const
{
    if (path.empty()) {
        return false;
    }
    const std::size_t separator = path.find(GetSeparator());
    name = path.substr(0, separator);
    if (separator != std::string_view::npos) {
        rest = path.substr(separator + 1);
    }
    index = 0;
    const std::size_t open = name.find('(');
    if (open == std::string::npos) {
        return true;
    }
    const std::size_t close = name.find(')');
    if (close == std::string::npos || close < open) {
        return false;
    }
    if (close == open + 1) {
        return true;  // "()": index 0, and the name keeps its brackets
    }
    std::string number = name.substr(open + 1, close - open - 1);
    Trim(number);
    index = ReadIndex(number);
    // Cuts the name at the "(", so anything between the ")" and the separator is dropped as well:
    // "b(2)x" becomes "b".
    name.resize(open);
    return true;
}

// Sends the node's own points, so they have to be set before the call for the record to show the
// right place. Without a document the message is dropped.
void CXmlElement::ReportError(std::string_view message)
{
    if (m_document != nullptr) {
        m_document->SetParsingErrorInformation(m_tag, m_beginning, m_ending, message);
    }
}

bool CXmlElement::ResolveEntities(std::string& text) const
{
    return ResolveWithin(text, kMaxResolvedBytes);
}

// Takes the limit as a parameter so that GetText can pass what is left of a budget shared by
// several nodes, while ResolveEntities passes the full maximum.
bool CXmlElement::ResolveWithin(std::string& text, std::size_t limit) const
{
    if (m_document == nullptr) {
        return false;
    }
    std::size_t ampersand = text.find('&');
    // Text without a reference succeeds unchanged whatever its length; the limit applies only once
    // something is to be replaced.
    if (ampersand == std::string::npos) {
        return true;
    }
    std::string result;
    std::string replacement;
    std::size_t position = 0;
    while (ampersand != std::string::npos) {
        const std::size_t semicolon = text.find(';', ampersand);
        if (semicolon == std::string::npos) {
            return false;
        }
        // In "a&lt;b" the ampersand is at 1 and the semicolon at 4: "a" is copied, "&lt;" is
        // resolved, and position moves on to 5, from where "b" is copied after the loop. The
        // reference is a view into text, so text must not change while the loop runs.
        result.append(text, position, ampersand - position);
        const std::string_view reference =
            std::string_view(text).substr(ampersand, semicolon - ampersand + 1);
        if (!m_document->ResolveEntity(reference, replacement)) {
            return false;
        }
        result += replacement;
        // Tested after each replacement, so that a text full of references stops growing soon
        // after it passes the limit and not just at the end.
        if (result.size() > limit) {
            return false;
        }
        position = semicolon + 1;
        ampersand = text.find('&', position);
    }
    result.append(text, position);
    if (result.size() > limit) {
        return false;
    }
    text = std::move(result);
    return true;
}

// The two quotes are handled independently, and the result tells only about the trailing one. A
// text that is a single quote loses it as the leading quote, so nothing is left to strip at the
// end and the result is false.
bool CXmlElement::StripQuotes(std::string& text, char quote)
{
    Trim(text);
    if (!text.empty() && text.front() == quote) {
        text.erase(0, 1);
    }
    bool stripped = false;
    if (!text.empty() && text.back() == quote) {
        text.pop_back();
        stripped = true;
    }
    Trim(text);
    return stripped;
}

// The walk starts at this node itself, so a node counts as part of its own subtree. It climbs the
// parents, so its cost is the depth and not the size of the tree.
bool CXmlElement::IsInSubtreeOf(const CXmlElement& node) const
{
    for (const CXmlElement* p = this; p != nullptr; p = p->m_parent) {
        if (p == &node) {
            return true;
        }
    }
    return false;
}

// Expects a node that is present, has no parent and does not contain this one; both AddChild
// methods check or arrange that before they call.
void CXmlElement::Append(std::unique_ptr<CXmlElement> node)
{
    node->m_parent = this;
    // The whole subtree now belongs to this node's document.
    std::vector<CXmlElement*> pending{node.get()};
    while (!pending.empty()) {
        CXmlElement* current = pending.back();
        pending.pop_back();
        // Every node needs its own document pointer, because the separator, the entities and the
        // error record are reached through it and not through the root.
        current->m_document = m_document;
        for (const auto& child : current->m_children) {
            pending.push_back(child.get());
        }
    }
    m_children.push_back(std::move(node));
}

bool CXmlElement::AddChild(std::unique_ptr<CXmlElement>&& node)
{
    if (node == nullptr || node.get() == this || node->m_parent != nullptr) {
        return false;
    }
    // Only a node with children can hold this one: a new leaf is appended
    // without walking up the tree.
    if (!node->m_children.empty() && IsInSubtreeOf(*node)) {
        return false;
    }
    try {
        // With the room reserved here, the push_back that ends Append has no need to allocate.
        m_children.reserve(m_children.size() + 1);
        Append(std::move(node));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CXmlElement::AddChild(CXmlElement* node)
{
    if (node == nullptr || node == this) {
        return false;
    }
    if (node->m_parent == this) {
        return true;
    }
    if (node->m_parent == nullptr || IsInSubtreeOf(*node)) {
        return false;
    }
    try {
        m_children.reserve(m_children.size() + 1);
        // RemoveChild has to run first: it takes ownership from the old parent and clears the back
        // pointer, which Append then sets to this node.
        Append(node->m_parent->RemoveChild(node));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CXmlElement::RemoveAllChildren()
{
    // Frees the subtree from a list instead of by recursion, so that a
    // chain of any depth cannot exhaust the stack: each node is detached
    // from its children before it goes.
    std::vector<std::unique_ptr<CXmlElement>> pending = std::move(m_children);
    m_children.clear();
    while (!pending.empty()) {
        std::unique_ptr<CXmlElement> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->m_children) {
            pending.push_back(std::move(child));
        }
        // The children have been moved to the list, so when node is destroyed at the end of the
        // round its own Empty finds nothing to free and goes no deeper.
        node->m_children.clear();
    }
}

bool CXmlElement::EnumerateChildren(std::size_t& position) const
{
    position = 0;
    return !m_children.empty();
}

// The position is a plain index into the children. Removing a child already passed shifts the
// later ones down, so the next call would skip one: after reading child 0 and removing it,
// position 1 is the former child 2.
bool CXmlElement::GetNextChild(std::size_t& position, CXmlElement*& node) const
{
    if (position >= m_children.size()) {
        node = nullptr;
        return false;
    }
    node = m_children[position++].get();
    return true;
}

// Compares pointers only and does not look into the node passed. The removed subtree keeps its
// document pointer until it is attached elsewhere.
std::unique_ptr<CXmlElement> CXmlElement::RemoveChild(CXmlElement* node)
{
    const auto found = std::find_if(m_children.begin(), m_children.end(),
                                    [node](const auto& child) { return child.get() == node; });
    if (node == nullptr || found == m_children.end()) {
        return nullptr;
    }
    // Ownership is moved out before the erase, which would otherwise delete the node.
    std::unique_ptr<CXmlElement> removed = std::move(*found);
    m_children.erase(found);
    removed->m_parent = nullptr;
    return removed;
}

// Children tagged a, b, a are named "a", "b" and "a(1)", so "a(1)" finds the third. The name is
// compared as text: "a(0)" does not find the first a here, though it does in GetChildByPath. The
// map's keys are views of the children's tags, which must not change during the walk.
CXmlElement* CXmlElement::GetChild(std::string_view name) const
{
    // Names are numbered per tag as the children go by: one pass, however
    // many siblings share a tag.
    std::unordered_map<std::string_view, std::size_t> seen;
    std::string childName;
    for (const auto& child : m_children) {
        std::size_t& earlier = seen[child->m_tag];
        childName = child->m_tag;
        if (!childName.empty() && earlier > 0) {
            childName += "(" + std::to_string(earlier) + ")";
        }
        ++earlier;
        if (childName == name) {
            return child.get();
        }
    }
    return nullptr;
}

bool CXmlElement::AddAttribute(std::string_view name, std::string_view value)
{
    try {
        std::string normalised;
        normalised.reserve(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            const char c = value[i];
            if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') {
                continue;  // the line feed that follows becomes the space
            }
            normalised.push_back(c == '\r' || c == '\n' || c == '\t' ? ' ' : c);
        }
        // The name is tested before the value, so an attribute with both faults is reported as
        // repeated. A refused attribute leaves the existing ones as they were.
        if (GetAttributeByName(name) != nullptr) {
            ReportError("Attributes must be unique (Rule 40). An attribute named \""
                        + std::string(name) + "\" was repeated.");
            return false;
        }
        if (normalised.find('<') != std::string::npos) {
            ReportError(
                "Attribute values cannot contain a '<' (Rule 41). Offending attribute is named "
                "named \""
                + std::string(name) + "\"");
            return false;
        }
        m_attributes.push_back(
            std::make_unique<CXmlAttribute>(std::string(name), std::move(normalised)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Pointers obtained earlier to a removed attribute become invalid. Those to the others stay good,
// because each attribute is allocated on its own and only its owner moves within the list.
void CXmlElement::RemoveAttributeByName(std::string_view name)
{
    std::erase_if(m_attributes, [name](const auto& a) { return a->GetName() == name; });
}

// Compares the stored value, in which references are still unresolved; GetAttributeValue may
// return a different text for the same attribute.
void CXmlElement::RemoveAttributeByValue(std::string_view value)
{
    std::erase_if(m_attributes, [value](const auto& a) { return a->GetValue() == value; });
}

bool CXmlElement::EnumerateAttributes(std::size_t& position) const
{
    position = 0;
    return !m_attributes.empty();
}

CXmlAttribute* CXmlElement::GetAttributeByName(std::string_view name) const
{
    for (const auto& attribute : m_attributes) {
        if (attribute->GetName() == name) {
            return attribute.get();
        }
    }
    return nullptr;
}

bool CXmlElement::GetAttributeValue(std::string_view name, std::string& value) const
{
    value.clear();
    const CXmlAttribute* attribute = GetAttributeByName(name);
    if (attribute == nullptr) {
        return false;
    }
    value = attribute->GetValue();
    // A failed resolution is not a failure here: the value keeps its references and the result is
    // still true, as the attribute exists. The same happens for a node without a document.
    static_cast<void>(ResolveEntities(value));
    return true;
}

// The argument is key and result at once: its name selects the attribute, whose copy then replaces
// it. Without a match it stays unchanged.
bool CXmlElement::CopyAttributeByName(CXmlAttribute& attribute) const
{
    for (const auto& own : m_attributes) {
        if (own->GetName() == attribute.GetName()) {
            attribute.Copy(*own);
            return true;
        }
    }
    return false;
}

bool CXmlElement::CopyAttributeByValue(CXmlAttribute& attribute) const
{
    for (const auto& own : m_attributes) {
        if (own->GetValue() == attribute.GetValue()) {
            attribute.Copy(*own);
            return true;
        }
    }
    return false;
}

bool CXmlElement::GetNextAttribute(std::size_t& position, CXmlAttribute*& attribute) const
{
    if (position >= m_attributes.size()) {
        attribute = nullptr;
        return false;
    }
    attribute = m_attributes[position++].get();
    return true;
}

bool CXmlElement::AddText(std::string_view text)
{
    try {
        // Escaped before the child is created, so that running out of memory here leaves no empty
        // text node behind.
        std::string contents = Escape(text);
        CXmlElement* child = CreateElement(*this, kText);
        if (child == nullptr) {
            return false;
        }
        child->SetContents(std::move(contents));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Adds the attributes without clearing any, so the target must have none; CopyTree is used on new
// or just emptied nodes. The document is left out because the copy belongs to the target's.
void CXmlElement::CopyFields(const CXmlElement& other)
{
    m_tag = other.m_tag;
    m_contents = other.m_contents;
    m_emptyElement = other.m_emptyElement;
    m_allWhiteSpace = other.m_allWhiteSpace;
    m_complete = other.m_complete;
    SetType(other.m_type);
    for (const auto& attribute : other.m_attributes) {
        m_attributes.push_back(std::make_unique<CXmlAttribute>(*attribute));
    }
}

bool CXmlElement::CopyTree(const CXmlElement& other)
{
    // Node by node from a list, so that a deep tree cannot exhaust the stack.
    try {
        std::vector<std::pair<CXmlElement*, const CXmlElement*>> pending{{this, &other}};
        while (!pending.empty()) {
            const auto [target, source] = pending.back();
            pending.pop_back();
            target->CopyFields(*source);
            for (const auto& child : source->m_children) {
                // The type is only a placeholder: CopyFields sets the real one when the pair is
                // taken from the list. All children of a node are created in source order in one
                // go, so document order holds although their subtrees are filled last child first.
                CXmlElement* copy = CreateElement(*target, kElement);
                if (copy == nullptr) {
                    // The part copied so far stays in place; Copy empties the target after a
                    // failure.
                    return false;
                }
                pending.emplace_back(copy, child.get());
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CXmlElement::Copy(const CXmlElement& other)
{
    if (&other == this) {
        return true;
    }
    if (other.IsInSubtreeOf(*this) || IsInSubtreeOf(other)) {
        // One tree holds the other: emptying this node would free the
        // source, or copying would walk into its own copy. Copy from a
        // detached snapshot instead.
        CXmlElement snapshot;
        snapshot.m_document = m_document;
        if (!snapshot.CopyTree(other)) {
            Empty();
            return false;
        }
        // This second call takes the plain path below, because the snapshot has no parent and
        // shares no node with this tree. It therefore goes only one level deep.
        return Copy(snapshot);
    }
    Empty();
    if (!CopyTree(other)) {
        Empty();
        return false;
    }
    return true;
}

// For "a.b(1).c" it follows "a.b(1)" and counts the children tagged "c" there.
std::size_t CXmlElement::GetNumberOfElements(std::string_view path) const
{
    if (path.empty()) {
        return 0;
    }
    const CXmlElement* node = this;
    std::string_view tag = path;
    const std::size_t separator = path.rfind(GetSeparator());
    if (separator != std::string_view::npos) {
        node = GetChildByPath(path.substr(0, separator));
        tag = path.substr(separator + 1);
        // An index on the last step is cut off, since all siblings of that tag are counted:
        // "a.b(1)" gives the number of every b under a. When neither bracket occurs, both searches
        // return npos and the tag stays whole.
        tag = tag.substr(0, std::min(tag.find('('), tag.find(')')));
        if (node == nullptr || tag.empty()) {
            return 0;
        }
    }
    return static_cast<std::size_t>(
        std::count_if(node->m_children.begin(), node->m_children.end(),
                      [tag](const auto& child) { return child->m_tag == tag; }));
}

// Type, points, document, parent and the remaining flags keep their values, so an emptied node
// stays where it is in its tree.
void CXmlElement::Empty()
{
    m_complete = false;
    RemoveAllChildren();
    m_attributes.clear();
    m_tag.clear();
    m_contents.clear();
}

// Indexes count from 0 among children of the same tag: "a.b(2).c" goes to the first a, its third b
// and that one's first c. A missing step or an empty path gives null, while a separator at the
// very end is ignored.
CXmlElement* CXmlElement::GetChildByPath(std::string_view path) const
{
    const CXmlElement* node = this;
    std::string rest(path);
    std::string name;
    std::string next;
    std::size_t index = 0;
    while (true) {
        // SplitName leaves next alone on the last step, and after the swap below it holds the
        // previous path; without this the walk would go on with old steps.
        next.clear();
        if (!node->SplitName(rest, name, index, next)) {
            return nullptr;
        }
        CXmlElement* found = nullptr;
        std::size_t count = 0;
        for (const auto& child : node->m_children) {
            // The counter moves only for children whose tag matches, because the left side is
            // tested first.
            if (child->m_tag == name && count++ == index) {
                found = child.get();
                break;
            }
        }
        if (found == nullptr) {
            return nullptr;
        }
        if (next.empty()) {
            return found;
        }
        node = found;
        rest.swap(next);
    }
}

// The second b under a, itself directly below the root, gives "a.b(1)". The root is left out, so
// the result is a path that GetChildByPath can follow from the root. An untagged ancestor ends the
// climb, and the names above it are missing.
std::string CXmlElement::GetCompleteName() const
{
    if (m_parent == nullptr || m_tag.empty()) {
        return {};
    }
    // Names from this node upwards, joined top-down at the end: no text is
    // copied once per level.
    std::vector<std::string> names{GetName()};
    for (const CXmlElement* p = m_parent; p != nullptr && p->m_parent != nullptr; p = p->m_parent) {
        std::string name = p->GetName();
        if (name.empty()) {
            break;
        }
        names.push_back(std::move(name));
    }
    std::string result;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!result.empty() || it != names.rbegin()) {
            result.push_back(GetSeparator());
        }
        result += *it;
    }
    return result;
}

std::string CXmlElement::GetName() const
{
    if (m_parent == nullptr || m_tag.empty()) {
        return {};
    }
    // Counts only the siblings before this one, so adding or removing an earlier sibling of the
    // same tag changes the name. The third b is "b(2)", the form SplitName reads back.
    std::size_t earlier = 0;
    for (const auto& sibling : m_parent->m_children) {
        if (sibling.get() == this) {
            break;
        }
        if (sibling->m_tag == m_tag) {
            ++earlier;
        }
    }
    if (earlier == 0) {
        return m_tag;
    }
    return m_tag + "(" + std::to_string(earlier) + ")";
}

// Starts at the parent, so the nearest match wins and the node itself is not considered. The name
// is compared with the bare tag, so an index such as "(1)" is not understood.
CXmlElement* CXmlElement::FindAncestor(std::string_view name) const
{
    for (CXmlElement* p = m_parent; p != nullptr; p = p->m_parent) {
        if (p->m_tag == name) {
            return p;
        }
    }
    return nullptr;
}

std::string CXmlElement::GetText() const
{
    // Document order from a list. All the text nodes of one call share one
    // budget of resolved bytes; a node past it keeps its references.
    std::string result;
    std::size_t budget = kMaxResolvedBytes;
    std::string part;
    std::vector<const CXmlElement*> pending{this};
    while (!pending.empty()) {
        const CXmlElement* node = pending.back();
        pending.pop_back();
        // Skips only the node's own contents; its children are still visited below.
        const bool skipped = node->m_document != nullptr && node->m_document->GetIgnoreWhiteSpace()
                             && node->m_allWhiteSpace;
        if (!skipped) {
            if (node->m_type == kText) {
                part = node->m_contents;
                // Only a successful resolution uses up the budget, and it never exceeds what is
                // left, so the subtraction cannot wrap. After a failure part is unchanged and is
                // added with its references, and a later, shorter node may still fit.
                if (part.find('&') != std::string::npos && node->ResolveWithin(part, budget)) {
                    budget -= std::min(budget, part.size());
                }
                result += part;
            } else {
                result += node->m_contents;
            }
        }
        // Pushed in reverse because the list is read from its end: the first child is then taken
        // next, with its whole subtree before the second child.
        for (auto it = node->m_children.rbegin(); it != node->m_children.rend(); ++it) {
            pending.push_back(it->get());
        }
    }
    return result;
}

// Adds up the child counts of all nodes visited, so this node is not included: with children b and
// c, and d under c, the total is 2 + 0 + 1 = 3.
std::size_t CXmlElement::GetTotalNumberOfChildren() const
{
    std::size_t total = 0;
    std::vector<const CXmlElement*> pending{this};
    while (!pending.empty()) {
        const CXmlElement* node = pending.back();
        pending.pop_back();
        total += node->m_children.size();
        for (const auto& child : node->m_children) {
            pending.push_back(child.get());
        }
    }
    return total;
}

// Building and splitting paths both ask here, so a name from GetCompleteName can be followed again
// as long as the document's separator has not changed in between.
char CXmlElement::GetSeparator() const
{
    return m_document != nullptr ? m_document->GetParentChildSeparator() : '.';
}

std::uint32_t CXmlElement::GetWriteOptions() const
{
    return m_document != nullptr ? m_document->GetWriteOptions()
                                 : CXmlDocument::kDefaultWriteOptions;
}
