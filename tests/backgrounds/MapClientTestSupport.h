#pragma once

#include "backgrounds/webmap/HttpSession.h"
#include "core/notify/MapServerClients.h"
#include "platform/user/MessageTarget.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>

#include <chrono>
#include <string>
#include <utility>

// What the tests of the map-service clients share.

namespace velmor::test {

/// An owner window for map-service clients that drains their results as the
/// main frame does.
class ResultsOwner : public plat::MessageTarget
{
public:
    ResultsOwner()
        : plat::MessageTarget([](unsigned message, quintptr, qintptr lParam) {
            if (message == CMapServiceClient::kResultsMessage) {
                if (CMapServiceClient* found = CMapServiceClient::FindClient(lParam)) {
                    found->DispatchResults();
                }
            }
            return qintptr{0};
        })
    {}
};

/// Limits for a loopback peer: a short quiet time, and time-outs that a
/// loaded test machine still meets.
inline tHttpLimits LoopbackLimits(std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    tHttpLimits limits;
    limits.quiet = std::chrono::milliseconds(20);
    limits.connectTimeout = timeout;
    limits.silenceTimeout = timeout;
    return limits;
}

/// Has the loopback server answer its next `count` requests by what they
/// ask: the capabilities of the MapServer corpus reply (testwms with
/// "fields", "roads" and "points" in EPSG:4326), any other a grey JPEG.
/// False when the reply or the image cannot be had.
inline bool ServeStubWms(LoopbackHttpServer& server, int count = 200)
{
    QFile file(FixtureDir(QStringLiteral("backgrounds"))
               + QStringLiteral("/wms/mapserver-8.0.0-wmtver-1.0.1-capabilities.xml"));
    QImage grey(64, 64, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    if (!file.open(QIODevice::ReadOnly) || !buffer.open(QIODevice::WriteOnly)
        || !grey.save(&buffer, "JPEG")) {
        return false;
    }
    const std::string capabilities = file.readAll().toStdString();
    const std::string image = jpeg.toStdString();
    for (int i = 0; i < count; ++i) {
        server.Then([capabilities, image](LoopbackHttpServer::Connection& connection,
                                          const LoopbackHttpServer::Request& request) {
            connection.Send(
                request.target.find("REQUEST=capabilities") != std::string::npos
                    ? LoopbackHttpServer::Response(200, "application/vnd.ogc.wms_xml", capabilities)
                    : LoopbackHttpServer::Response(200, "image/jpeg", image));
        });
    }
    return true;
}

/// A script that sends `bytes` (a whole reply, or a broken one) and closes
/// the connection.
inline LoopbackHttpServer::Script SendAndClose(std::string bytes)
{
    return [bytes = std::move(bytes)](LoopbackHttpServer::Connection& c,
                                      const LoopbackHttpServer::Request&) {
        static_cast<void>(c.Send(bytes));
        c.Close();
    };
}

/// A redirect to `location` that says it closes the connection: a client may
/// otherwise send the next request of the redirect down it before the close
/// arrives, and take the closed connection for a reply cut short.
inline std::string ClosingRedirect(const char* location)
{
    return LoopbackHttpServer::Response(
        302, "text/plain", "", std::string("Location: ") + location + "\r\nConnection: close\r\n");
}

}  // namespace velmor::test
