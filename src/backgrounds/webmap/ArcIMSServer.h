#pragma once

#include "backgrounds/webmap/MapServerBase.h"

#include <string>

/// The client of an ArcIMS map server: ArcXML requests posted to the
/// server's servlet, replies read by plain text search. An image takes two
/// requests: GET_IMAGE, whose reply names the rendered image's address, and
/// a GET of that address.
class CArcIMSServer : public CMapServerBase
{
public:
    CArcIMSServer(const std::string& agent, QObject* ownerWindow, tHttpLimits limits = {});
    ~CArcIMSServer() override;

    static constexpr const char* kServicePath = "/servlet/com.esri.esrimap.Esrimap?ServiceName=";
    static constexpr const char* kCatalogService = "catalog";
    static constexpr const char* kListedServiceType = "ImageServer";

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

    /// The request bodies, byte for byte.
    static std::string ServicesBody();
    static std::string ServiceInfoBody();
    static std::string ImageBody(const tImageFrame& frame,
                                 const std::vector<tMapServerLayer>& layers);

    /// The text between the first two double quotes from `start` on.
    [[nodiscard]] static bool ExtractQuotedValue(const std::string& text,
                                                 std::size_t start,
                                                 std::string& out);
    /// The server's ERROR element as a result, else the whole reply.
    [[nodiscard]] static tResult ArcXmlErrorResult(const std::string& reply);
    /// The image's address and envelope from a GET_IMAGE reply; the frame
    /// takes the envelope the server reports.
    static tResult ParseImageReply(const std::string& reply, std::string& url, tImageFrame& frame);
    /// The image services a service list names.
    static tResult ParseServices(const std::string& reply, std::vector<std::string>& services);
    /// The coordinate system and layers of a service-information reply.
    static tResult ParseServiceInfo(const std::string& reply,
                                    std::vector<std::string>& coordSystems,
                                    std::vector<tMapServerLayer>& layers);

private:
    [[nodiscard]] std::string ServiceUrl(const std::string& service) const;
    [[nodiscard]] static std::string ServiceUrl(const std::string& serverUrl,
                                                const std::string& service);
    int SendImageRequest(const char* what,
                         double maxY,
                         double minY,
                         double minX,
                         double maxX,
                         int height,
                         int width,
                         bool sync);
    void OnImageReply(const tHttpCompletion& completion, const tMapServerRequest& request);
    void OnImageFetched(const tHttpCompletion& completion, const tMapServerRequest& request);
    void OnCatalogReply(const tHttpCompletion& completion, const tMapServerRequest& request);
    /// Clears busy and removes the request.
    void Finish(int number);
    /// Stores the result, posts it, clears busy and removes the request.
    void PostAndFinish(const tMapServerRequest& request,
                       int number,
                       tResult result,
                       std::string file = {});

    std::string m_serviceInfoReply;
};
