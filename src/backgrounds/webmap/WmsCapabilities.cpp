/*
 * Reads a map server's capabilities reply and turns its tree of Layer elements into a flat list of
 * layers for one coordinate system. The constructor parses the reply, Check tests the parts the
 * client needs and remembers the top Layer node, and CollectCoordinateSystems and BuildLayerList
 * then walk down from that node. m_valid ties the steps together: while it is false, both walks
 * return false and Check reports kNotParsed. The nodes belong to m_document, so pointers to them
 * last no longer than it does.
 */
#include "backgrounds/webmap/WmsCapabilities.h"

#include "backgrounds/webmap/xml/XmlDataSource.h"
#include "backgrounds/webmap/xml/XmlDocument.h"
#include "backgrounds/webmap/xml/XmlElement.h"
#include "backgrounds/webmap/xml/XmlTextEncoding.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <new>

namespace {

// Does not depend on the locale and, unlike std::isdigit, is defined for negative char values as
// well.
bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// The number at the start of the text as "%lf" reads it in the C locale:
/// leading white space, a sign, decimal or hexadecimal digits, an exponent;
/// what follows is ignored. Missing, out of range or not finite: 0.
double ReadNumber(std::string_view text)
{
    // std::from_chars takes no leading white space, plus sign or 0x prefix, so these are stepped
    // over by hand. A text of " -12.5abc" gives -12.5.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::chars_format format = std::chars_format::general;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        const std::size_t digits = i + 2;
        // The prefix counts when a hexadecimal digit follows it, directly or after a point. In
        // "0xg" the 0 is read as a decimal number and the rest is ignored.
        const bool hexDigitFollows =
            digits < text.size()
            && (std::isxdigit(static_cast<unsigned char>(text[digits])) != 0
                || (text[digits] == '.' && digits + 1 < text.size()
                    && std::isxdigit(static_cast<unsigned char>(text[digits + 1])) != 0));
        if (hexDigitFollows) {
            format = std::chars_format::hex;
            i = digits;
        }
    }
    double value = 0;
    const char* begin = text.data() + i;
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value, format);
    // from_chars also reads "inf" and "nan" as numbers; the last test turns them into 0.
    if (error != std::errc() || end == begin || !std::isfinite(value)) {
        return 0;
    }
    return negative ? -value : value;
}

/// The contents of the node's only child, or none.
const std::string* OnlyChildContents(const CXmlElement* node)
{
    CXmlElement* child = nullptr;
    std::size_t position = 0;
    if (node == nullptr || node->GetNumberOfChildren() != 1 || !node->EnumerateChildren(position)
        || !node->GetNextChild(position, child)) {
        return nullptr;
    }
    // Points into the document's tree and is no copy, so it must not be kept beyond the document.
    return &child->GetContents();
}

/// The text of the node's only child as a user reads it: its references
/// resolved (text, not CDATA) and in UTF-8 whatever the document's encoding.
/// Empty without one child.
std::string OnlyChildText(const CXmlElement* node, const CXmlDocument& document)
{
    const std::string* contents = OnlyChildContents(node);
    if (contents == nullptr) {
        return {};
    }
    // Works on a copy, so that resolving references leaves the stored contents as the reply gave
    // them.
    std::string text = *contents;
    CXmlElement* child = nullptr;
    std::size_t position = 0;
    // The node cannot be null here, since OnlyChildContents has just found a child in it.
    if (node->EnumerateChildren(position) && node->GetNextChild(position, child)
        && child->GetType() == CXmlElement::kText) {
        // A reference that does not resolve leaves the whole text as stored.
        static_cast<void>(child->ResolveEntities(text));
    }
    return xml_text::ToUtf8(text, document.GetTextEncoding());
}

// Accepts a null node, which lets callers pass on the result of GetChild unchecked. A missing
// attribute reads as 0, the same as one that holds 0.
double NumberAttribute(const CXmlElement* node, std::string_view name)
{
    const CXmlAttribute* attribute = node != nullptr ? node->GetAttributeByName(name) : nullptr;
    return attribute != nullptr ? ReadNumber(attribute->GetValue()) : 0;
}

// A box that is missing leaves zeros here; VisitLayer takes 0 in both x values as "unknown".
struct tExtent
{
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
};

tExtent ReadExtent(const CXmlElement* box)
{
    return {NumberAttribute(box, "minx"), NumberAttribute(box, "miny"),
            NumberAttribute(box, "maxx"), NumberAttribute(box, "maxy")};
}

void SetExtent(tMapServerLayer& layer, const tExtent& extent, bool degrees)
{
    layer.minX = extent.minX;
    layer.minY = extent.minY;
    layer.maxX = extent.maxX;
    layer.maxY = extent.maxY;
    layer.extentInDegrees = degrees ? 1 : 0;
}

// The unit flag comes from the caller and is not copied from the parent, so it has to fit the
// parent's numbers.
void TakeParentExtent(tMapServerLayer& layer, const tMapServerLayer& parent, bool degrees)
{
    layer.minX = parent.minX;
    layer.minY = parent.minY;
    layer.maxX = parent.maxX;
    layer.maxY = parent.maxY;
    layer.extentInDegrees = degrees ? 1 : 0;
}

/// Splits an SRS text into codes: each starts at an "E" or "A" and ends at
/// the next space, cut back to its last digit before it. A code without a
/// digit there keeps its text up to the space.
void SplitCodes(std::string_view text, std::set<std::string>& codes)
{
    // In "EPSG:4326, AUTO:42001" the first space is at 10. Cutting back over the comma gives
    // "EPSG:4326", and the search goes on from 9 to the "A" at 11. No space follows there, so the
    // rest of the text is the second code.
    std::size_t position = 0;
    while (true) {
        const std::size_t start = text.find_first_of("EA", position);
        if (start == std::string_view::npos) {
            return;
        }
        const std::size_t space = text.find(' ', start + 1);
        if (space == std::string_view::npos) {
            codes.emplace(text.substr(start));
            return;
        }
        std::size_t end = space;
        // The character at start is a letter, so a code without digits brings end back to start
        // and is then restored to the space. Either way end lies beyond start, which keeps the
        // outer loop moving forward.
        while (end > start && !IsAsciiDigit(text[end - 1])) {
            --end;
        }
        if (end == start) {
            end = space;
        }
        codes.emplace(text.substr(start, end - start));
        position = end;
    }
}

// Adds the codes of this layer and, by recursion, of the layers below it. Children with another
// tag end their call at once, so the loop need not sort them out. The set drops codes that several
// layers repeat.
void CollectFrom(const CXmlElement& node, std::set<std::string>& codes)
{
    if (node.GetTag() != "Layer") {
        return;
    }
    const CXmlElement* srs = node.GetChild("SRS");
    CXmlElement* first = nullptr;
    std::size_t position = 0;
    if (srs != nullptr && srs->EnumerateChildren(position) && srs->GetNextChild(position, first)) {
        SplitCodes(first->GetContents(), codes);
    }
    CXmlElement* child = nullptr;
    static_cast<void>(node.EnumerateChildren(position));
    while (node.GetNextChild(position, child)) {
        CollectFrom(*child, codes);
    }
}

}  // namespace

// Reads the whole stream into memory and parses it. Running out of memory counts as a reply that
// is not valid instead of leaving the constructor as an exception.
CWmsCapabilities::CWmsCapabilities(std::FILE* reply)
{
    try {
        m_document = std::make_unique<CXmlDocument>();
        if (reply == nullptr) {
            return;
        }
        const long position = std::ftell(reply);
        if (position < 0 || std::fseek(reply, 0, SEEK_END) != 0) {
            return;
        }
        // The length is checked against kMaxReplyBytes before the buffer is made, so an oversized
        // reply costs no memory.
        const long length = std::ftell(reply);
        if (length < 0 || std::fseek(reply, position, SEEK_SET) != 0
            || static_cast<unsigned long>(length) > kMaxReplyBytes) {
            return;
        }
        std::string bytes(static_cast<std::size_t>(length), '\0');
        if (std::fread(bytes.data(), 1, bytes.size(), reply) != bytes.size()) {
            return;  // a reply that is not read whole is not parsed
        }
        // The source is given the address of bytes, so the buffer has to stay in place until the
        // parsing is over.
        CXmlDataSource source;
        static_cast<void>(source.Attach(&bytes));
        m_valid = m_document->Parse(source);
        source.Reset();
    } catch (const std::bad_alloc&) {
        m_valid = false;
    }
}

CWmsCapabilities::~CWmsCapabilities() = default;

// Reports where parsing failed. On false, line and column keep the caller's values; the tag and
// the beginning that the document also supplies are dropped.
bool CWmsCapabilities::GetParseError(std::string& message,
                                     std::uint32_t& line,
                                     std::uint32_t& column) const
{
    std::string tag;
    CXmlParsePoint beginning;
    CXmlParsePoint point;
    if (!m_document || !m_document->GetParsingErrorInformation(tag, beginning, point, &message)) {
        return false;
    }
    line = point.line;
    column = point.column;
    return true;
}

// Returns 0 when the reply can be used, else the code of the first test that failed. It must run
// before the two walks, as it sets m_layerNode. A failure also clears m_valid, so a second call
// answers kNotParsed and the first code should be kept by the caller.
std::uint32_t CWmsCapabilities::Check()
{
    if (!m_valid) {
        return kNotParsed;
    }
    const CXmlElement* root = m_document->GetRootElement();
    const CXmlElement* capabilities =
        root != nullptr ? root->GetChild("WMT_MS_Capabilities") : nullptr;
    if (capabilities == nullptr) {
        m_valid = false;
        return kNoCapabilities;
    }
    const CXmlAttribute* version = capabilities->GetAttributeByName("version");
    if (version == nullptr || !IsVersionSupported(version->GetValue())) {
        m_valid = false;
        return kVersionUnsupported;
    }
    const CXmlElement* capability = capabilities->GetChild("Capability");
    const CXmlElement* request = capability != nullptr ? capability->GetChild("Request") : nullptr;
    const CXmlElement* map = request != nullptr ? request->GetChild("Map") : nullptr;
    // Each step passes a null on, so a gap anywhere in the path ends in kNoJpeg. The format is
    // looked for as a child element named JPEG, not as text.
    const CXmlElement* format = map != nullptr ? map->GetChild("Format") : nullptr;
    bool jpeg = false;
    CXmlElement* child = nullptr;
    std::size_t position = 0;
    if (format != nullptr && format->EnumerateChildren(position)) {
        while (!jpeg && format->GetNextChild(position, child)) {
            jpeg = child->GetTag() == "JPEG";
        }
    }
    if (!jpeg) {
        m_valid = false;
        return kNoJpeg;
    }
    // The capability node cannot be null here, because JPEG was found beneath it.
    m_layerNode = capability->GetChild("Layer");
    m_valid = m_layerNode != nullptr;
    return m_valid ? 0 : kNoLayer;
}

// Weighs the dotted parts by 10000, 100 and 1 and asks for at least 10000. "1.1.0" gives 10000 +
// 100 + 0 = 10100 and passes; "0.9.5" gives 905 and does not. Text before the first digit is
// skipped, and an empty text gives 0.
bool CWmsCapabilities::IsVersionSupported(std::string_view version)
{
    std::size_t i = 0;
    while (i < version.size() && !IsAsciiDigit(version[i])) {
        ++i;
    }
    double value = 0;
    double scale = 10000;
    while (i < version.size()) {
        const std::size_t dot = std::min(version.find('.', i), version.size());
        std::size_t digit = i;
        while (digit < dot && !IsAsciiDigit(version[digit])) {
            ++digit;
        }
        double part = 0;
        while (digit < dot && IsAsciiDigit(version[digit])) {
            part = part * 10 + (version[digit] - '0');
            ++digit;
        }
        // A part without digits adds 0 but still uses up its place, so the parts after it keep
        // their weight.
        value += part * scale;
        scale *= 0.01;
        i = dot + 1;
    }
    return value >= 10000;
}

bool CWmsCapabilities::CollectCoordinateSystems(std::set<std::string>& codes) const
{
    if (!m_valid || m_layerNode == nullptr) {
        return false;
    }
    CollectFrom(*m_layerNode, codes);
    return true;
}

// Appends to the list without clearing it. The coordinate system is stored first because
// VisitLayer compares against the member at each level.
bool CWmsCapabilities::BuildLayerList(std::string_view coordinateSystem,
                                      std::vector<std::unique_ptr<tMapServerLayer>>& layers)
{
    if (!m_valid || m_layerNode == nullptr) {
        return false;
    }
    m_coordinateSystem = coordinateSystem;
    VisitLayer(*m_layerNode, nullptr, false, layers);
    return true;
}

// Goes through the tree with each layer before its children, so the list follows the order of the
// reply. A layer is listed when it has a request name and it or a layer above it names the
// coordinate system; the others just pass their extent down.
void CWmsCapabilities::VisitLayer(const CXmlElement& node,
                                  const tMapServerLayer* parent,
                                  bool inheritedMatch,
                                  std::vector<std::unique_ptr<tMapServerLayer>>& layers) const
{
    if (node.GetTag() != "Layer") {
        return;
    }
    auto layer = std::make_unique<tMapServerLayer>();
    const std::string* name = OnlyChildContents(node.GetChild("Name"));
    layer->requestName = name != nullptr ? *name : std::string();
    // The title is only shown: as the user reads it. The name goes back to
    // the server and into the stored layer choice as the reply gave it.
    layer->displayName = OnlyChildText(node.GetChild("Title"), *m_document);
    if (layer->displayName.empty()) {
        layer->displayName = OnlyChildText(node.GetChild("Name"), *m_document);
    }
    // Once a layer above has matched, the SRS of this one is not looked at: support for the system
    // is inherited.
    bool match = inheritedMatch;
    if (!match) {
        const std::string* srs = OnlyChildContents(node.GetChild("SRS"));
        match = srs != nullptr && srs->find(m_coordinateSystem) != std::string::npos;
    }
    const tExtent geographic = ReadExtent(node.GetChild("LatLonBoundingBox"));
    // ReadExtent gives zeros for a missing box, so 0 in both x values is taken as no geographic
    // bounds.
    const bool geographicUnknown = geographic.minX == 0 && geographic.maxX == 0;
    if (m_coordinateSystem == "EPSG:4326") {
        // The service's own system is latitude and longitude: its extent is
        // in degrees like the geographic bounds.
        if (geographicUnknown && parent != nullptr) {
            TakeParentExtent(*layer, *parent, true);
        } else {
            SetExtent(*layer, geographic, true);
        }
    } else {
        const CXmlElement* box = nullptr;
        CXmlElement* child = nullptr;
        std::size_t position = 0;
        static_cast<void>(node.EnumerateChildren(position));
        while (box == nullptr && node.GetNextChild(position, child)) {
            const CXmlAttribute* srs =
                child->GetTag() == "BoundingBox" ? child->GetAttributeByName("SRS") : nullptr;
            if (srs != nullptr && srs->GetValue() == m_coordinateSystem) {
                box = child;
            }
        }
        // The order of preference is a box of its own in the chosen system, then the parent's
        // extent in that system, then the layer's geographic bounds in degrees. If those bounds
        // are unknown, the parent's extent is taken with the parent's own unit flag. A layer with
        // no box and bounds from 5 to 15 under a parent in degrees thus keeps its own 5 to 15.
        if (box != nullptr) {
            SetExtent(*layer, ReadExtent(box), false);
        } else if (parent != nullptr && parent->extentInDegrees == 0
                   && (parent->minX != 0 || parent->maxX != 0)) {
            TakeParentExtent(*layer, *parent, false);
        } else if (geographicUnknown && parent != nullptr) {
            TakeParentExtent(*layer, *parent, parent->extentInDegrees != 0);
        } else {
            SetExtent(*layer, geographic, true);
        }
    }
    layer->selected = 1;

    const tMapServerLayer* childParent = nullptr;
    std::unique_ptr<tMapServerLayer> grouping;
    if (match && !layer->requestName.empty()) {
        layers.push_back(std::move(layer));
    } else {
        // A layer that is not listed is held here until its children are done, because they read
        // its extent through childParent.
        grouping = std::move(layer);
        childParent = grouping.get();
    }
    CXmlElement* child = nullptr;
    std::size_t position = 0;
    static_cast<void>(node.EnumerateChildren(position));
    // All children are passed on; those with a tag other than Layer return at the top of the call.
    while (node.GetNextChild(position, child)) {
        VisitLayer(*child, childParent, match, layers);
    }
}
