#pragma once

#include "backgrounds/webmap/MapServerLayer.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class CXmlDocument;
class CXmlElement;

/// Reads the capabilities reply of an OpenGIS Web Map Service 1.0
/// ("WMT_MS_Capabilities"): whether the server delivers JPEG maps, the
/// coordinate-system codes it offers and its layers with their extents.
class CWmsCapabilities
{
public:
    /// Status codes of Check.
    static constexpr std::uint32_t kNotParsed = 0x81190014;
    static constexpr std::uint32_t kNoCapabilities = 0x81190016;
    static constexpr std::uint32_t kVersionUnsupported = 0x81190017;
    static constexpr std::uint32_t kNoJpeg = 0x81190018;
    static constexpr std::uint32_t kNoLayer = 0x81190019;

    /// A reply is read whole only up to this size (32 MiB); a longer one is
    /// not parsed.
    static constexpr std::size_t kMaxReplyBytes = std::size_t{32} << 20;

    /// Reads the reply from the file's current position (as many bytes as
    /// the file is long) and parses it. Without a file, or when the file
    /// cannot be read whole, the reader is invalid. The file stays open and
    /// belongs to the caller.
    explicit CWmsCapabilities(std::FILE* reply);
    ~CWmsCapabilities();
    CWmsCapabilities(const CWmsCapabilities&) = delete;
    CWmsCapabilities& operator=(const CWmsCapabilities&) = delete;

    /// 0 when the document serves JPEG maps and has a layer node, else one
    /// of the codes above. After a failure the reader stays invalid.
    [[nodiscard]] std::uint32_t Check();
    /// Adds the codes of every "SRS" element of the layer tree to the set.
    bool CollectCoordinateSystems(std::set<std::string>& codes) const;
    /// Appends the named layers that offer the coordinate system (or whose
    /// ancestor does), with their extents in it where the reply gives them.
    bool BuildLayerList(std::string_view coordinateSystem,
                        std::vector<std::unique_ptr<tMapServerLayer>>& layers);
    /// True for a version text of 1.0.0 or later ("1.1.1" counts 10101).
    static bool IsVersionSupported(std::string_view version);

    bool IsValid() const { return m_valid; }
    const CXmlDocument* GetDocument() const { return m_document.get(); }
    /// Why the reply was not read as XML: the parser's message and the
    /// point it stopped at. False when the parser recorded nothing (a
    /// reply too long to be parsed, or one read whole).
    bool GetParseError(std::string& message, std::uint32_t& line, std::uint32_t& column) const;

private:
    void VisitLayer(const CXmlElement& node,
                    const tMapServerLayer* parent,
                    bool inheritedMatch,
                    std::vector<std::unique_ptr<tMapServerLayer>>& layers) const;

    bool m_valid = false;
    std::unique_ptr<CXmlDocument> m_document;
    const CXmlElement* m_layerNode = nullptr;  // in m_document's tree
    std::string m_coordinateSystem;
};
