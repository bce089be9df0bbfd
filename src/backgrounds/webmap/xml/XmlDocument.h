#pragma once

#include "backgrounds/webmap/xml/XmlElement.h"
#include "backgrounds/webmap/xml/XmlEntities.h"
#include "backgrounds/webmap/xml/XmlParsePoint.h"

class CXmlDataSource;

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// A function called for each complete node of a tag during a parse, with
/// the user value it was added with and the node. It stops the parse by
/// SetAbortParsing(true) on the node.
using tXmlCallback = void (*)(std::uint32_t userValue, CXmlElement* node);

/// An XML document: the tree under its root (the node of the XML
/// declaration), the entity table, the callbacks run during a parse, the
/// record of the first parse error, and the options of parsing and writing.
/// Nodes point back to their document, so a document stays where it was
/// made: it is neither copied by construction nor moved.
class CXmlDocument
{
public:
    /// Parse options.
    static constexpr std::uint32_t kParseAnyCaseXml = 1;
    static constexpr std::uint32_t kParseRedefinePredefined = 2;
    static constexpr std::uint32_t kParseDropWhiteSpace = 8;
    static constexpr std::uint32_t kParseNoDeclaration = 16;
    static constexpr std::uint32_t kParseSingleTopElement = 32;
    static constexpr std::uint32_t kParseDoubleHyphenInComment = 64;
    static constexpr std::uint32_t kParseKeepWhiteSpace = 128;
    static constexpr std::uint32_t kDefaultParseOptions = 16;

    /// Write options: the encoding bits are looked at in the order 128, 4,
    /// 16, 32, 64, 256, and the first one set decides; with none set nothing
    /// is written.
    static constexpr std::uint32_t kWriteNoDeclaration = 2;
    static constexpr std::uint32_t kWriteTwoBytes = 4;
    static constexpr std::uint32_t kWriteHighFirst = 8;
    static constexpr std::uint32_t kWriteFourBytes = 16;
    static constexpr std::uint32_t kWriteFourBytes2143 = 32;
    static constexpr std::uint32_t kWriteFourBytes3412 = 64;
    static constexpr std::uint32_t kWriteSingleByte = 128;
    static constexpr std::uint32_t kWriteCodePage = 256;
    static constexpr std::uint32_t kDefaultWriteOptions = 128;

    /// UTF-8, the default code page; 0 stands for the system's, which is
    /// UTF-8 here too.
    static constexpr std::uint32_t kCodePageUtf8 = 65001;

    CXmlDocument();
    ~CXmlDocument();
    CXmlDocument(const CXmlDocument&) = delete;
    /// Copy: the other document's tree (only the tree).
    CXmlDocument& operator=(const CXmlDocument& other);
    /// Append: copies of the other document's top-level nodes.
    CXmlDocument& operator+=(const CXmlDocument& other);

    /// Deletes the root and makes a new node of type 1 for this document.
    CXmlElement* CreateRoot();
    /// Empties the entity table and adds the five predefined entities.
    void AddDefaultEntities();
    void RemoveAllCallbacks() { m_callbacks.clear(); }
    /// Refuses the five predefined references unless parse option 2 is set.
    [[nodiscard]] bool AddEntity(std::string_view reference, std::string_view text);
    /// Appends a copy of each top-level node of the other document.
    void Append(const CXmlDocument& other);
    /// Empties this document and copies the other's tree into its root.
    void Copy(const CXmlDocument& other);
    void CopyCallbacks(const CXmlDocument& other);
    std::size_t GetNumberOfElements(std::string_view path) const;
    /// Back to the constructed state: options, entities, root and records.
    void Empty();
    CXmlElement* GetElement(std::string_view path) const;
    void GetIndentation(std::int32_t& on, std::int32_t& indent, std::int32_t& step) const;
    /// "UTF-16" under write option 4, else the stored encoding.
    std::string GetEncoding() const;
    CXmlEntities* GetEntities() { return &m_entities; }
    const CXmlEntities* GetEntities() const { return &m_entities; }
    bool GetIgnoreWhiteSpace() const { return m_ignoreWhiteSpace; }
    std::size_t GetTotalNumberOfElements() const;
    char GetParentChildSeparator() const { return m_separator; }
    std::uint32_t GetParseOptions() const { return m_parseOptions; }
    /// The error record; the message only when asked. True when an error has
    /// been recorded.
    bool GetParsingErrorInformation(std::string& tag,
                                    CXmlParsePoint& beginning,
                                    CXmlParsePoint& errorPoint,
                                    std::string* message) const;
    CXmlElement* GetRootElement() const { return m_root.get(); }
    const std::string& GetVersion() const { return m_version; }
    std::uint32_t GetWriteOptions() const { return m_writeOptions; }
    bool GetStandalone() const { return m_standalone; }
    std::uint32_t GetCodePage() const { return m_codePage; }
    /// Reads the document from the source, whose character mode it sets
    /// from the first bytes. True when the whole document was read; else the
    /// error record holds the first error. The caller keeps the source.
    bool Parse(CXmlDataSource& source);
    bool ResolveEntity(std::string_view reference, std::string& text) const;
    void SetIndentation(std::int32_t on, std::int32_t indent, std::int32_t step);
    void SetCodePage(std::uint32_t codePage) { m_codePage = codePage; }
    /// Also the encoding of the text read one byte a character.
    void SetEncoding(std::string encoding);
    /// The encoding the document's text is held in (xml_text): the declared
    /// one for a document read one byte a character (empty: UTF-8), else
    /// ISO-8859-1.
    const std::string& GetTextEncoding() const { return m_entities.GetTextEncoding(); }
    /// Returns the previous value.
    bool SetIgnoreWhiteSpace(bool ignore);
    /// Refuses NUL.
    bool SetParentChildSeparator(char separator);
    /// Returns the previous word.
    std::uint32_t SetParseOptions(std::uint32_t options);
    /// Records an error only when none is recorded yet, so that the first
    /// error of a parse is the one kept. An absent message records "".
    void SetParsingErrorInformation(std::string_view tag,
                                    const CXmlParsePoint& beginning,
                                    const CXmlParsePoint& errorPoint,
                                    std::optional<std::string_view> message);
    void SetStandalone(bool standalone) { m_standalone = standalone; }
    void SetVersion(std::string version) { m_version = std::move(version); }
    /// Returns the previous word.
    std::uint32_t SetWriteOptions(std::uint32_t options);
    /// Appends the whole document in the encoding of the write options.
    void WriteTo(std::string& bytes);

    /// Refuses an empty tag name, no function, and a record equal in all
    /// three to one present.
    bool AddCallback(std::string_view tag, tXmlCallback function, std::uint32_t userValue);
    bool EnumerateCallbacks(std::size_t& position) const;
    /// Calls, in the order added, every callback of the node's tag. One that
    /// throws is caught, and the next is called.
    void ExecuteCallbacks(CXmlElement* node);
    bool GetNextCallback(std::size_t& position,
                         std::string& tag,
                         tXmlCallback& function,
                         std::uint32_t& userValue) const;
    /// Deletes every record equal in all three.
    bool RemoveCallback(std::string_view tag, tXmlCallback function, std::uint32_t userValue);

    /// Indentation state changed by the writer as it goes down the tree.
    bool IsIndenting() const { return m_indentation.on != 0; }
    void AddToIndent(std::int32_t sign);
    std::int32_t GetIndent() const { return m_indentation.indent; }

private:
    struct tCallback
    {
        std::string tag;
        tXmlCallback function = nullptr;
        std::uint32_t userValue = 0;

        bool operator==(const tCallback&) const = default;
    };

    struct tIndentation
    {
        std::int32_t on = 0;
        std::int32_t indent = 0;
        std::int32_t step = 0;
    };

    void ClearErrorRecord();
    void SetDefaultDeclaration();
    bool ParseWithoutDeclaration(CXmlDataSource& source, CXmlParsePoint point);

    std::unique_ptr<CXmlElement> m_root;
    std::vector<tCallback> m_callbacks;
    CXmlEntities m_entities;
    bool m_ignoreWhiteSpace = false;
    tIndentation m_indentation;
    std::uint32_t m_parseOptions = kDefaultParseOptions;
    std::uint32_t m_writeOptions = kDefaultWriteOptions;
    bool m_error = false;
    CXmlParsePoint m_errorBeginning;
    CXmlParsePoint m_errorPoint;
    std::string m_errorTag;
    std::string m_errorMessage;
    std::string m_encoding;
    bool m_standalone = true;
    std::string m_version;
    char m_separator = '.';
    std::uint32_t m_codePage = kCodePageUtf8;
    // The last parse read two or four bytes a character.
    bool m_wideText = false;
};
