#pragma once

#include "backgrounds/webmap/HttpSession.h"
#include "core/notify/MapServerClients.h"
#include "platform/user/MessageTarget.h"

#include <chrono>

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

}  // namespace velmor::test
