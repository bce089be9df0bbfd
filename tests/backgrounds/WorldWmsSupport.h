#pragma once

// A whole-world WMS on the loopback server, and the views of a user who zooms
// from the world to a street and back: what the internet map's zoom test and
// benchmark share (no test library here).

#include "graphics/geometry/Extents.h"
#include "support/LoopbackHttpServer.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <cstring>
#include <numbers>
#include <string>

namespace velmor::test::world_wms {

inline constexpr double kPi = std::numbers::pi;
inline tExtents Box(double x1, double y1, double x2, double y2)
{
    tExtents box;
    box.Set(x1, y1, x2, y2);
    return box;
}

// The world in radians, as a latitude/longitude map shows it.
inline const tExtents kWorld = Box(-kPi, -kPi / 2.0, kPi, kPi / 2.0);
inline constexpr int kWidth = 800;
inline constexpr int kHeight = 600;
// A view of 1:15,000 across the window (96 pixels an inch) on the
// earth's radius, in radians.
inline constexpr double kStreetWidth = kWidth * 0.0254 / 96.0 * 15000.0 / 6378137.0;

inline tExtents StreetView(double x, double y)
{
    const double height = kStreetWidth * kHeight / kWidth;
    return Box(x - kStreetWidth / 2.0, y - height / 2.0, x + kStreetWidth / 2.0, y + height / 2.0);
}

/// A number parameter of a request line; -1 without one.
inline double Parameter(const std::string& target, const char* name, int index = 0)
{
    // Plain string search, not std::regex: the server thread would share
    // the locale's character tables with the interface thread.
    std::size_t at = std::string::npos;
    for (const char lead : {'?', '&'}) {
        at = std::min(at, target.find(lead + std::string(name) + "="));
    }
    if (at == std::string::npos) {
        return -1.0;
    }
    const std::size_t begin = at + std::strlen(name) + 2;
    std::string value = target.substr(begin, target.find('&', begin) - begin);
    for (int i = 0; i < index; ++i) {
        const auto comma = value.find(',');
        if (comma == std::string::npos) {
            return -1.0;
        }
        value = value.substr(comma + 1);
    }
    return std::stod(value.substr(0, value.find(',')));
}

/// Answers every map request with a JPEG of the size it asks for: red for
/// a view wider than ten degrees, blue for a narrower one.
inline void ServeWorldWms(LoopbackHttpServer& server, const std::string& capabilities)
{
    for (int i = 0; i < 100; ++i) {
        server.Then([capabilities](LoopbackHttpServer::Connection& connection,
                                   const LoopbackHttpServer::Request& request) {
            if (request.target.find("REQUEST=capabilities") != std::string::npos) {
                static_cast<void>(connection.Send(LoopbackHttpServer::Response(
                    200, "application/vnd.ogc.wms_xml", capabilities)));
                return;
            }
            const int width = static_cast<int>(Parameter(request.target, "WIDTH"));
            const int height = static_cast<int>(Parameter(request.target, "HEIGHT"));
            const double west = Parameter(request.target, "BBOX", 0);
            const double east = Parameter(request.target, "BBOX", 2);
            QImage image(std::clamp(width, 1, 4000), std::clamp(height, 1, 4000),
                         QImage::Format_RGB32);
            image.fill(east - west > 10.0 ? Qt::red : Qt::blue);
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            static_cast<void>(buffer.open(QIODevice::WriteOnly));
            static_cast<void>(image.save(&buffer, "JPEG"));
            static_cast<void>(connection.Send(
                LoopbackHttpServer::Response(200, "image/jpeg", jpeg.toStdString())));
        });
    }
}

}  // namespace velmor::test::world_wms
