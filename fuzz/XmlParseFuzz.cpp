// Feeds outside bytes to the XML parser and to the WMS capabilities reader.
// The first byte chooses the parse options, the rest is the document. Every
// outcome is one of two: a tree, or false with the first error recorded at a
// point inside the data; the reader then answers its status and both
// collections without crashing, hanging or growing without bound.
#include "backgrounds/webmap/WmsCapabilities.h"
#include "backgrounds/webmap/xml/XmlDataSource.h"
#include "backgrounds/webmap/xml/XmlDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

void ParseAndWrite(const std::string& bytes, std::uint32_t options)
{
    CXmlDocument document;
    document.SetParseOptions(options);
    CXmlDataSource source;
    static_cast<void>(source.Attach(&bytes));
    const bool parsed = document.Parse(source);
    std::string tag;
    std::string message;
    CXmlParsePoint beginning;
    CXmlParsePoint point;
    const bool error = document.GetParsingErrorInformation(tag, beginning, point, &message);
    if (parsed == error || (error && (message.empty() || point.index > bytes.size()))) {
        std::abort();  // a failure has one message, at a point inside the data
    }
    if (parsed) {
        std::string written;
        document.WriteTo(written);
    }
}

void ReadCapabilities(std::string& bytes)
{
    std::FILE* file = bytes.empty() ? nullptr : fmemopen(bytes.data(), bytes.size(), "rb");
    {
        CWmsCapabilities capabilities(file);
        if (capabilities.Check() == 0) {
            std::set<std::string> codes;
            std::vector<std::unique_ptr<tMapServerLayer>> layers;
            static_cast<void>(capabilities.CollectCoordinateSystems(codes));
            const std::string first = codes.empty() ? std::string("EPSG:4326") : *codes.begin();
            static_cast<void>(capabilities.BuildLayerList(first, layers));
            static_cast<void>(capabilities.BuildLayerList("EPSG:4326", layers));
        }
    }
    if (file != nullptr) {
        std::fclose(file);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    // Bits 1, 2, 8, 16, 32, 64 and 128 of the first byte, as the options.
    const std::uint32_t options = data[0] & 0xFBu;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    ParseAndWrite(bytes, options);
    ReadCapabilities(bytes);
    return 0;
}
