#pragma once

#include "core/notify/EventNotifier.h"
#include "core/values/IdRef.h"

#include <cstdint>

/// The notifier family of tIdRef events: subscribers receive the code and
/// the value as two integers, void (T::*)(std::int32_t, std::int32_t).
/// Used by the open data file, capture, the waypoint list and the map tool mode.
class tIdRefNotifier : public tEventNotifier<std::int32_t, std::int32_t>
{
public:
    using tEventNotifier::Notify;

    void Notify(const tIdRef& event) { Notify(event.GetCode(), event.GetValue()); }
};
