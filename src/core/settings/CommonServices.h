#pragma once

#include "core/settings/ConfidenceFactors.h"
#include "platform/kernel/Services.h"

/// The services of this library that every process needs from its start:
/// the confidence factors. Made and installed while this object lives: by
/// the application, and by each test binary and bench for its work.
/// User-interface thread.
class tCommonServices
{
public:
    tCommonServices() { m_confidenceFactors.Emplace(); }

private:
    plat::OwnedService<tConfidenceFactors> m_confidenceFactors;
};
