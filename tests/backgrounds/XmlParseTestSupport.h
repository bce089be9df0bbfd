#pragma once

#include "backgrounds/webmap/xml/XmlDataSource.h"
#include "backgrounds/webmap/xml/XmlDocument.h"

#include <cstdint>
#include <string>

namespace xmltest {

/// The first error of a parse.
struct tParseError
{
    std::string tag;
    CXmlParsePoint beginning;
    CXmlParsePoint point;
    std::string message;
};

/// Parses the bytes with the options; true when the document was read.
inline bool ParseBytes(CXmlDocument& document,
                       const std::string& bytes,
                       std::uint32_t options = CXmlDocument::kDefaultParseOptions)
{
    document.SetParseOptions(options);
    CXmlDataSource source;
    static_cast<void>(source.Attach(&bytes));
    return document.Parse(source);
}

inline tParseError ErrorOf(const CXmlDocument& document)
{
    tParseError error;
    document.GetParsingErrorInformation(error.tag, error.beginning, error.point, &error.message);
    return error;
}

/// A compact picture of a subtree: "type tag [name=value ...] 'contents'" and
/// the children in brackets, for comparing trees in tables.
inline std::string Dump(const CXmlElement& node)
{
    std::string text = std::to_string(node.GetType());
    if (!node.GetTag().empty()) {
        text += " " + node.GetTag();
    }
    std::size_t position = 0;
    CXmlAttribute* attribute = nullptr;
    static_cast<void>(node.EnumerateAttributes(position));
    while (node.GetNextAttribute(position, attribute)) {
        text += " " + attribute->GetName() + "=" + attribute->GetValue();
    }
    if (!node.GetContents().empty()) {
        text += " '" + node.GetContents() + "'";
    }
    if (node.GetNumberOfChildren() > 0) {
        text += "(";
        CXmlElement* child = nullptr;
        static_cast<void>(node.EnumerateChildren(position));
        bool first = true;
        while (node.GetNextChild(position, child)) {
            text += first ? "" : ",";
            text += Dump(*child);
            first = false;
        }
        text += ")";
    }
    return text;
}

/// The root's children, as Dump shows them.
inline std::string DumpTop(const CXmlDocument& document)
{
    const std::string all = Dump(*document.GetRootElement());
    const std::size_t open = all.find('(');
    return open == std::string::npos ? std::string() : all.substr(open + 1, all.size() - open - 2);
}

}  // namespace xmltest
