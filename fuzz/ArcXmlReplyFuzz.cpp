// Feeds bytes to the reply sniffer and to the ArcIMS client's readers of
// image, service-list and service-information replies; every input must end
// with a result, and an image address, when one is found, must come from the
// input.
#include "backgrounds/webmap/ArcIMSServer.h"
#include "backgrounds/webmap/FileSniffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int kind = tFileSniffer::SniffBytes(std::span<const unsigned char>(data, size));
    if (kind < 0 || kind > tFileSniffer::kUnknown || kind == 12 || kind == 15) {
        std::abort();
    }
    const std::string reply(reinterpret_cast<const char*>(data), size);
    std::string url;
    tImageFrame frame;
    static_cast<void>(CArcIMSServer::ParseImageReply(reply, url, frame));
    if (url.size() > reply.size()) {
        std::abort();
    }
    std::vector<std::string> services;
    static_cast<void>(CArcIMSServer::ParseServices(reply, services));
    std::vector<std::string> coordSystems;
    std::vector<tMapServerLayer> layers;
    static_cast<void>(CArcIMSServer::ParseServiceInfo(reply, coordSystems, layers));
    return 0;
}
