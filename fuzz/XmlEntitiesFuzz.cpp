// Feeds outside text to the XML entity table: the first line is a reference,
// the second its replacement text, the rest a text whose references are
// resolved. Whatever the bytes, the table keeps its rules: a stored reference
// checks as an entity and resolves, the table stays within its budget, and a
// resolution either gives a text without dangling parts or leaves it as it was.
#include "backgrounds/webmap/xml/XmlDocument.h"
#include "backgrounds/webmap/xml/XmlEntities.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t first = input.find('\n');
    const std::string_view reference = input.substr(0, first);
    std::string_view text;
    std::string_view outside;
    if (first != std::string_view::npos) {
        const std::string_view tail = input.substr(first + 1);
        const std::size_t second = tail.find('\n');
        text = tail.substr(0, second);
        outside = second == std::string_view::npos ? std::string_view() : tail.substr(second + 1);
    }

    CXmlDocument document;
    CXmlEntities& entities = *document.GetEntities();
    int rule = -1;
    const bool wasEntity = entities.IsEntity(reference, rule);
    if (wasEntity && rule != 0) {
        std::abort();  // an entity breaks no rule
    }
    std::string resolved;
    if (!entities.Resolve(reference, resolved) && !resolved.empty()) {
        std::abort();  // a failed resolution gives an empty text
    }
    document.SetParseOptions(CXmlDocument::kParseRedefinePredefined);
    if (document.AddEntity(reference, text)) {
        if (!entities.IsEntity(reference, rule) || rule != 0
            || !entities.Resolve(reference, resolved) || resolved.size() > text.size()) {
            std::abort();  // a stored reference is an entity, and its text never grows
        }
    }
    if (entities.GetReplacementBytes() > CXmlEntities::kMaxReplacementBytes) {
        std::abort();
    }
    // The same text once more, as a reference of its own: texts and
    // references meet every check.
    static_cast<void>(entities.IsEntity(text, rule));
    static_cast<void>(entities.Resolve(outside, resolved));

    CXmlElement* node = CreateElement(*document.GetRootElement(), CXmlElement::kText);
    node->SetContents(std::string(outside));
    std::string all = node->GetContents();
    const bool complete = node->ResolveEntities(all);
    if (!complete && all != outside) {
        std::abort();  // all or nothing
    }
    if (all.size() > CXmlElement::kMaxResolvedBytes && all != outside) {
        std::abort();
    }
    if (node->GetText() != all) {
        std::abort();
    }
    return 0;
}
