#pragma once

#include "backgrounds/webmap/MapServerBase.h"

#include <memory>
#include <string>
#include <vector>

class CWmsCapabilities;

/// The client of an OpenGIS Web Map Server 1.0: the capabilities come with
/// one GET, the reader picks coordinate systems and layers out of them, and
/// each map is one GET whose parameters are in the URL. A WMS has no
/// services; the proxy loads the capabilities where an ArcIMS client loads
/// the service information.
///
/// Every operation queues exactly one request, tagged with the session's
/// number for it.
class COpenGISServer : public CMapServerBase
{
public:
    COpenGISServer(const std::string& agent, QObject* ownerWindow, tHttpLimits limits = {});
    ~COpenGISServer() override;

    /// Loads the capabilities (synchronous); user-interface thread.
    tResult GetCapabilities();
    [[nodiscard]] bool AreCapabilitiesLoaded() const { return m_capabilitiesLoaded; }

    tResult OnServerChanged() override;
    tResult GetServices() override;
    tResult GetServiceInfo() override;
    tResult LoadCoordSystems() override;
    tResult CheckCoordSys() override;
    tResult LoadLayers() override;
    void OnRequestComplete(const tHttpCompletion& completion,
                           const tMapServerRequest& request) override;
    int ImageRequest(double maxY, double minY, double minX, double maxX, int height, int width)
        override;
    tMapServerResult ImageRequestSync(double maxY,
                                      double minY,
                                      double minX,
                                      double maxX,
                                      int height,
                                      int width) override;

    /// The capabilities request of a server URL.
    [[nodiscard]] static std::string CapabilitiesUrl(const std::string& serverUrl);
    /// The map request of a server URL: the selected layers, the coordinate
    /// system and the frame's extent and size. Layer names and the system
    /// are percent-encoded, numbers written in the C locale.
    [[nodiscard]] static std::string MapUrl(const std::string& serverUrl,
                                            const std::vector<tMapServerLayer>& layers,
                                            const std::string& coordSys,
                                            const tImageFrame& frame);
    /// The server URL with the separator its parameters need: "?" when it
    /// has no query yet, "&" after one, nothing after a final "?" or "&".
    [[nodiscard]] static std::string WithQuery(const std::string& serverUrl);
    /// A parameter value percent-encoded; letters, digits, "-._~" and ":"
    /// stay as they are.
    [[nodiscard]] static std::string Escaped(const std::string& value);

private:
    /// Reads the capabilities reply and checks it; the reader's status.
    tResult ParseCapabilities(const std::string& replyFile);
    int SendImageRequest(const char* what,
                         double maxY,
                         double minY,
                         double minX,
                         double maxX,
                         int height,
                         int width,
                         bool sync);
    void OnMapReply(const tHttpCompletion& completion, const tMapServerRequest& request);
    void OnCapabilitiesReply(const tHttpCompletion& completion);

    /// Written by the request thread before it clears busy, read after.
    bool m_capabilitiesLoaded = false;
    std::unique_ptr<CWmsCapabilities> m_capabilities;
};
