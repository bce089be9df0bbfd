// The writer: a tree back to bytes in the encoding of the write options.
#include "backgrounds/webmap/xml/XmlDocument.h"
#include "backgrounds/webmap/xml/XmlElement.h"
#include "backgrounds/webmap/xml/XmlTextEncoding.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

/// UTF-8 of one UTF-16 code unit; a lone surrogate becomes U+FFFD, as the
/// system's converter writes it.
void AppendUtf8(std::uint16_t unit, std::string& bytes)
{
    // WriteText passes on values up to 0xFF, so a surrogate can only come from a direct call of
    // WriteCharacter. Units are written one by one and pairs are not joined.
    if (unit >= 0xD800 && unit <= 0xDFFF) {
        bytes += "\xEF\xBF\xBD";
    } else {
        xml_text::AppendUtf8(unit, bytes);
    }
}

/// Appends the bytes of one UTF-16 unit in the code page ("CP<n>" to the
/// system's converter): a character the code page lacks becomes "?", as the
/// system's converter writes it; a code page the library does not know
/// writes nothing. Each character goes alone, from the converter's initial
/// state, with the shift back to it at the end.
void AppendInCodePage(std::uint32_t codePage, std::uint16_t unit, std::string& bytes)
{
    // There is one converter for each thread, so threads share no conversion state.
    thread_local xml_text::tConverter t_converter;
    if (!t_converter.Open("CP" + std::to_string(codePage), "UTF-16LE")) {
        return;
    }
    // The low byte goes first, to match the "UTF-16LE" given to Open: 0x20AC becomes AC 20.
    const char input[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    if (!t_converter.Convert(std::string_view(input, sizeof input), bytes)) {
        bytes.push_back('?');
    }
}

void AppendFourBytes(std::uint32_t value, const int (&order)[4], std::string& bytes)
{
    // order lists which byte of the value (0 least significant) goes out
    // first, second, ...
    for (const int shift : order) {
        bytes.push_back(static_cast<char>((value >> (8 * shift)) & 0xFF));
    }
}

}  // namespace

// Writes one character in the form the options ask for. The first flag that matches in this order
// wins, and with none of them set nothing is written. kWriteHighFirst only matters together with
// the two byte and four byte flags.
void CXmlElement::WriteCharacter(std::uint32_t character,
                                 std::uint32_t writeOptions,
                                 std::string& bytes)
{
    if ((writeOptions & CXmlDocument::kWriteSingleByte) != 0) {
        bytes.push_back(static_cast<char>(character & 0xFF));
    } else if ((writeOptions & CXmlDocument::kWriteTwoBytes) != 0) {
        const auto high = static_cast<char>((character >> 8) & 0xFF);
        const auto low = static_cast<char>(character & 0xFF);
        // The character 0x41 goes out as 00 41 with the high byte first and as 41 00 otherwise.
        if ((writeOptions & CXmlDocument::kWriteHighFirst) != 0) {
            bytes.push_back(high);
            bytes.push_back(low);
        } else {
            bytes.push_back(low);
            bytes.push_back(high);
        }
    } else if ((writeOptions & CXmlDocument::kWriteFourBytes) != 0) {
        if ((writeOptions & CXmlDocument::kWriteHighFirst) != 0) {
            AppendFourBytes(character, {3, 2, 1, 0}, bytes);  // 1234
        } else {
            AppendFourBytes(character, {0, 1, 2, 3}, bytes);  // 4321
        }
    } else if ((writeOptions & CXmlDocument::kWriteFourBytes2143) != 0) {
        // The value 0x0A0B0C0D goes out as 0B 0A 0D 0C.
        AppendFourBytes(character, {2, 3, 0, 1}, bytes);
    } else if ((writeOptions & CXmlDocument::kWriteFourBytes3412) != 0) {
        // The value 0x0A0B0C0D goes out as 0C 0D 0A 0B.
        AppendFourBytes(character, {1, 0, 3, 2}, bytes);
    } else if ((writeOptions & CXmlDocument::kWriteCodePage) != 0) {
        const std::uint32_t codePage =
            m_document != nullptr ? m_document->GetCodePage() : CXmlDocument::kCodePageUtf8;
        const auto unit = static_cast<std::uint16_t>(character & 0xFFFF);
        // A code page of 0 counts as UTF-8, as does a node without a document.
        if (codePage == CXmlDocument::kCodePageUtf8 || codePage == 0) {
            AppendUtf8(unit, bytes);
        } else {
            AppendInCodePage(codePage, unit, bytes);
        }
    }
}

// Markup and contents both pass through here, so all output gets the same encoding. Each byte of
// the text is one character: the byte E9 is written as C3 A9 in UTF-8. Nothing is escaped, because
// the contents still hold their references as they were read.
void CXmlElement::WriteText(std::string_view text, std::string& bytes)
{
    const std::uint32_t options = GetWriteOptions();
    for (const char c : text) {
        // Without the cast a byte from 0x80 up could turn negative and widen to a value such as
        // 0xFFFFFFE9.
        WriteCharacter(static_cast<unsigned char>(c), options, bytes);
    }
}

// Does nothing unless the document asks for indenting, so the callers need no test of their own.
void CXmlElement::WriteNewLine(std::string& bytes)
{
    if (m_document == nullptr || !m_document->IsIndenting()) {
        return;
    }
    WriteText("\r\n", bytes);
    for (std::int32_t i = 0; i < m_document->GetIndent(); ++i) {
        WriteText(" ", bytes);
    }
}

// WriteOpening calls this for each element and WriteClosing calls the opposite. The level is kept
// in the document, so one call without the other would shift all later lines.
void CXmlElement::IncreaseIndentation()
{
    if (m_document != nullptr) {
        m_document->AddToIndent(1);
    }
}

void CXmlElement::DecreaseIndentation()
{
    if (m_document != nullptr) {
        m_document->AddToIndent(-1);
    }
}

void CXmlElement::WriteAttributes(std::string& bytes)
{
    for (const auto& attribute : m_attributes) {
        if (!attribute->GetName().empty()) {
            WriteText(" ", bytes);
            WriteText(attribute->GetName(), bytes);
        }
        // A value that holds a double quote is put between single ones, since the quote would
        // otherwise end it early.
        const std::string_view quote =
            attribute->GetValue().find('"') != std::string::npos ? "'" : "\"";
        WriteText("=", bytes);
        WriteText(quote, bytes);
        WriteText(attribute->GetValue(), bytes);
        WriteText(quote, bytes);
    }
}

void CXmlElement::WriteChildren(std::string& bytes)
{
    for (const auto& child : m_children) {
        child->WriteTo(bytes);
    }
}

namespace {

// Looks at the contents and not at the tag. WriteOpening and WriteClosing both ask this, and have
// to get the same answer so that the closing ">" is written once.
bool IsDoctype(const std::string& contents)
{
    return contents.size() > 6 && contents.compare(0, 7, "DOCTYPE") == 0;
}

}  // namespace

// Writes what comes before the children. True tells WriteTo to go through the children; false
// makes it call WriteClosing at once and skip them.
bool CXmlElement::WriteOpening(std::string& bytes)
{
    switch (m_type) {
    case kProcessingInstruction:
        // The root's declaration is built from the document's settings and not from m_contents.
        // The document must exist here, which WriteTo checks for the node it starts from.
        if (IsRoot()) {
            const std::string& version = m_document->GetVersion();
            WriteText("<?xml version=\"", bytes);
            WriteText(version.empty() ? std::string_view("1.0") : std::string_view(version), bytes);
            WriteText("\"", bytes);
            const std::string encoding = m_document->GetEncoding();
            if (!encoding.empty()) {
                WriteText(" encoding=\"", bytes);
                WriteText(encoding, bytes);
                WriteText("\"", bytes);
            }
            WriteText(m_document->GetStandalone() ? " standalone=\"yes\"" : " standalone=\"no\"",
                      bytes);
            WriteText("?>", bytes);
        } else {
            WriteText("<?", bytes);
            WriteText(m_contents, bytes);
            WriteText("?>", bytes);
        }
        return true;
    case kComment:
        WriteText("<!--", bytes);
        WriteText(m_contents, bytes);
        WriteText("-->", bytes);
        return false;
    case kCDATASection: {
        WriteText("<![CDATA[", bytes);
        // Every "]]>" of the contents goes out twice in a row.
        std::size_t position = 0;
        std::size_t end = m_contents.find("]]>");
        while (end != std::string::npos) {
            // For the contents "a]]>b" end is 1, so the first 4 characters "a]]>" go out, then a
            // second "]]>", and the rest "b" follows after the loop. ParseCDATASection joins this
            // again.
            WriteText(std::string_view(m_contents).substr(position, end + 3 - position), bytes);
            WriteText("]]>", bytes);
            position = end + 3;
            end = m_contents.find("]]>", position);
        }
        WriteText(std::string_view(m_contents).substr(position), bytes);
        WriteText("]]>", bytes);
        return false;
    }
    case kElement:
        // The level goes up before the line break, so the tag stands at its own depth.
        // WriteClosing takes it down again, for empty elements too.
        IncreaseIndentation();
        WriteNewLine(bytes);
        WriteText("<", bytes);
        WriteText(m_tag, bytes);
        WriteAttributes(bytes);
        if (m_emptyElement) {
            WriteText("/>", bytes);
            return false;
        }
        WriteText(">", bytes);
        WriteText(m_contents, bytes);
        return true;
    case kText:
        WriteText(m_contents, bytes);
        return false;
    case kMarkupDeclaration:
        WriteText("<!", bytes);
        WriteText(m_tag, bytes);
        if (!m_tag.empty()) {
            WriteText(" ", bytes);
        }
        WriteText(m_contents, bytes);
        // A DOCTYPE stays open here so that its children come before the ">", which WriteClosing
        // adds.
        if (!IsDoctype(m_contents)) {
            WriteText(">", bytes);
        }
        return true;
    default:
        return false;
    }
}

// Runs once for each WriteOpening, also for nodes whose children were skipped.
void CXmlElement::WriteClosing(std::string& bytes)
{
    if (m_type == kElement) {
        if (!m_emptyElement) {
            // An element that holds only one text, or nothing, keeps its end tag on the same line,
            // as in "<a>x</a>". Otherwise the tag gets a line of its own, at the depth of the
            // start tag because the level is lowered only afterwards.
            if (m_children.size() > 1
                || (m_children.size() == 1 && m_children.front()->m_type != kText)) {
                WriteNewLine(bytes);
            }
            WriteText("</", bytes);
            WriteText(m_tag, bytes);
            WriteText(">", bytes);
        }
        DecreaseIndentation();
    } else if (m_type == kMarkupDeclaration && IsDoctype(m_contents)) {
        if (!m_children.empty()) {
            WriteText("]", bytes);
        }
        WriteText(">", bytes);
    }
}

void CXmlElement::WriteTo(std::string& bytes)
{
    // The declaration of a root takes its values from the document. Without one the buffer is
    // emptied, including what the caller had in it.
    if (m_type == kProcessingInstruction && IsRoot() && m_document == nullptr) {
        bytes.clear();
        return;
    }
    // Depth first from a list of open nodes and the next child of each, so
    // that a deep tree cannot exhaust the stack.
    struct tOpen
    {
        CXmlElement* node;
        std::size_t next;
    };
    std::vector<tOpen> open;
    const auto enter = [&](CXmlElement* node) {
        // A node that may have children stays on the list until they are all written; any other is
        // closed right away.
        if (node->WriteOpening(bytes)) {
            open.push_back({node, 0});
        } else {
            node->WriteClosing(bytes);
        }
    };
    enter(this);
    while (!open.empty()) {
        tOpen& top = open.back();
        if (top.next < top.node->m_children.size()) {
            // The index moves on before the child is entered: entering may add to the list and
            // move its storage, after which top must not be used.
            CXmlElement* child = top.node->m_children[top.next++].get();
            enter(child);
        } else {
            // The pointer is taken out before pop_back ends the entry it comes from. All children
            // are written by now, so the closing follows them.
            CXmlElement* node = top.node;
            open.pop_back();
            node->WriteClosing(bytes);
        }
    }
}
