#pragma once

#include "backgrounds/webmap/xml/XmlAttribute.h"
#include "backgrounds/webmap/xml/XmlParsePoint.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CXmlDocument;

/// One node of an XML document tree. The node owns its children and
/// attributes; it points to its document and parent without owning them.
/// A node with a parent is always owned by that parent, so a tree has no
/// second owner and no cycle; trees of any depth are walked and freed
/// without recursion.
class CXmlElement
{
public:
    /// Node types.
    static constexpr int kUntyped = 0;
    static constexpr int kProcessingInstruction = 1;  // also the root: the XML declaration
    static constexpr int kComment = 2;
    static constexpr int kCDATASection = 3;
    static constexpr int kElement = 4;
    static constexpr int kText = 5;
    static constexpr int kMarkupDeclaration = 6;  // DOCTYPE, ENTITY and other "<!" tags

    /// One resolution of entity references yields at most this many bytes
    /// (16 MiB); beyond it the text stays as it is.
    static constexpr std::size_t kMaxResolvedBytes = std::size_t{16} << 20;

    CXmlElement() = default;
    ~CXmlElement();
    CXmlElement(const CXmlElement&) = delete;
    /// Copy: the other node's subtree replaces this node's.
    CXmlElement& operator=(const CXmlElement& other);

    // Writing (the writer's steps).
    /// Appends one character in the encoding the write options choose.
    void WriteCharacter(std::uint32_t character, std::uint32_t writeOptions, std::string& bytes);
    /// With indentation on: carriage return, line feed and the current indent.
    void WriteNewLine(std::string& bytes);
    void WriteAttributes(std::string& bytes);
    void WriteChildren(std::string& bytes);
    void IncreaseIndentation();
    void DecreaseIndentation();
    /// Appends the node and its subtree.
    void WriteTo(std::string& bytes);

    /// The characters after the first "<" up to the next ">"; empty when no
    /// ">" follows.
    static std::string GetTagFromText(std::string_view text);
    void ClearParent() { m_parent = nullptr; }
    /// Splits the first step off a path "name(index).rest". False for an
    /// empty path or a "(" without a ")" after it. The rest is left as it is
    /// when the path has no separator.
    bool SplitName(std::string_view path,
                   std::string& name,
                   std::size_t& index,
                   std::string& rest) const;
    /// Hands the tag, points and message to the document's error record.
    void ReportError(std::string_view message);
    /// Replaces each "&...;" by the document's resolution, left to right,
    /// without scanning replacements again. All or nothing: an "&" without
    /// ";", an unresolvable reference or a result past kMaxResolvedBytes
    /// leaves the text as it was (false). Nothing happens without a document.
    bool ResolveEntities(std::string& text) const;
    /// Strips white space at both ends and one quote at each end; true when
    /// a trailing quote was removed.
    static bool StripQuotes(std::string& text, char quote);

    // Children.
    /// Appends a node that has no parent and takes it over. Refused (false,
    /// the node stays with the caller): none, this node, or a node that holds
    /// this node in its subtree.
    bool AddChild(std::unique_ptr<CXmlElement>&& node);
    /// Moves a node of a tree under this one: from its parent to the end of
    /// this node's children. True without a move when it is a child already;
    /// false for none, this node, an ancestor of this node (a cycle) and a
    /// node without a parent (its owner is not known here).
    bool AddChild(CXmlElement* node);
    void RemoveAllChildren();
    bool EnumerateChildren(std::size_t& position) const;
    bool GetNextChild(std::size_t& position, CXmlElement*& node) const;
    std::size_t GetNumberOfChildren() const { return m_children.size(); }
    /// Takes the node out of the children and hands it to the caller (none
    /// when it is not a child); its parent is cleared.
    std::unique_ptr<CXmlElement> RemoveChild(CXmlElement* node);
    /// The first child whose GetName equals the name.
    CXmlElement* GetChild(std::string_view name) const;

    // Attributes.
    /// Normalises the value (CR LF and CR, LF, tab to one space each) and
    /// appends the attribute. A repeated name or a "<" in the value is
    /// reported (ReportError) and refused.
    bool AddAttribute(std::string_view name, std::string_view value);
    void RemoveAttributeByName(std::string_view name);
    void RemoveAttributeByValue(std::string_view value);
    void RemoveAllAttributes() { m_attributes.clear(); }
    bool EnumerateAttributes(std::size_t& position) const;
    CXmlAttribute* GetAttributeByName(std::string_view name) const;
    /// The value of the first attribute of that name with its references
    /// resolved; false (and an empty value) when there is none.
    bool GetAttributeValue(std::string_view name, std::string& value) const;
    bool CopyAttributeByName(CXmlAttribute& attribute) const;
    bool CopyAttributeByValue(CXmlAttribute& attribute) const;
    bool GetNextAttribute(std::size_t& position, CXmlAttribute*& attribute) const;
    std::size_t GetNumberOfAttributes() const { return m_attributes.size(); }

    /// Appends a text child, with &, >, <, " and ' written as references.
    bool AddText(std::string_view text);
    /// Empties this node and takes the other's tag, contents, flags, type,
    /// attributes and children (not its points, document, parent or abort
    /// flag). False, with this node emptied, when memory runs out.
    bool Copy(const CXmlElement& other);
    /// The number of children with the path's last tag under the node the
    /// path's other steps lead to.
    std::size_t GetNumberOfElements(std::string_view path) const;
    /// Clears the complete flag, deletes every child and attribute, empties
    /// tag and contents.
    void Empty();

    bool GetAbortParsing() const { return m_abortParsing; }
    bool SetAbortParsing(bool abort) { return m_abortParsing = abort; }
    CXmlParsePoint GetBeginning() const { return m_beginning; }
    CXmlParsePoint GetEnding() const { return m_ending; }
    void SetBeginning(const CXmlParsePoint& point) { m_beginning = point; }
    void SetEnding(const CXmlParsePoint& point) { m_ending = point; }
    /// Follows a path of names "a.b(2).c" from this node's children.
    CXmlElement* GetChildByPath(std::string_view path) const;
    CXmlDocument* GetDocument() const { return m_document; }
    CXmlDocument* SetDocument(CXmlDocument* document) { return m_document = document; }
    /// The names from the topmost named ancestor down to this node, joined
    /// by the separator.
    std::string GetCompleteName() const;
    const std::string& GetContents() const { return m_contents; }
    void SetContents(std::string contents) { m_contents = std::move(contents); }
    /// The tag, with "(n)" when n earlier siblings have the same tag; empty
    /// for the root and for an untagged node.
    std::string GetName() const;
    CXmlElement* FindAncestor(std::string_view name) const;
    CXmlElement* GetParent() const { return m_parent; }
    const std::string& GetTag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    /// The text of the subtree: each node's contents in document order, with
    /// the references of text nodes resolved.
    std::string GetText() const;
    /// Every node below this one.
    std::size_t GetTotalNumberOfChildren() const;
    int GetType() const { return m_type; }
    /// Stores the type; a value outside 0-6 is stored as 0.
    void SetType(int type) { m_type = type >= kUntyped && type <= kMarkupDeclaration ? type : 0; }
    bool IsAllWhiteSpace() const { return m_allWhiteSpace; }
    void SetAllWhiteSpace(bool flag) { m_allWhiteSpace = flag; }
    bool IsComplete() const { return m_complete; }
    void SetComplete(bool flag) { m_complete = flag; }
    bool IsEmptyElement() const { return m_emptyElement; }
    void SetEmptyElement(bool flag) { m_emptyElement = flag; }
    bool IsRoot() const { return m_parent == nullptr; }

private:
    char GetSeparator() const;
    std::uint32_t GetWriteOptions() const;
    bool IsInSubtreeOf(const CXmlElement& node) const;
    void Append(std::unique_ptr<CXmlElement> node);
    void CopyFields(const CXmlElement& other);
    bool CopyTree(const CXmlElement& other);
    void WriteText(std::string_view text, std::string& bytes);
    bool ResolveWithin(std::string& text, std::size_t limit) const;
    /// Writes what comes before the children; true when the children are
    /// to be written.
    bool WriteOpening(std::string& bytes);
    void WriteClosing(std::string& bytes);

    CXmlDocument* m_document = nullptr;
    CXmlElement* m_parent = nullptr;
    std::vector<std::unique_ptr<CXmlElement>> m_children;      // document order
    std::vector<std::unique_ptr<CXmlAttribute>> m_attributes;  // order added
    std::string m_contents;
    std::string m_tag;
    int m_type = kUntyped;
    CXmlParsePoint m_beginning;
    CXmlParsePoint m_ending;
    bool m_abortParsing = false;
    bool m_complete = false;
    bool m_allWhiteSpace = false;
    bool m_emptyElement = false;
};

/// Makes a node of the type for the document; none when memory runs out.
std::unique_ptr<CXmlElement> CreateElement(int type, CXmlDocument* document);
/// Makes a node of the type and appends it to the parent, which owns it;
/// without a document it takes the parent's. None when memory runs out.
CXmlElement* CreateElement(CXmlElement& parent, int type, CXmlDocument* document = nullptr);
