#pragma once

#include "comui/coord/ProjContext.h"

#include <cstdint>

struct CoordSysDefinition;

/// The PROJ objects that the conversions of one system need, held for the
/// calling thread: WGS 84 to the system's datum, and the datum to the grid of
/// a projected system. Private to the coordinate classes of this folder.
///
/// The converters keep one of these, so the objects they use stay alive
/// however the per-thread cache churns. Hold() checks that the objects are
/// the system's and the calling thread's, and takes them from that thread's
/// cache when not; so a converter copied to another thread picks up that
/// thread's own objects on first use.
class CoordSysOperations
{
public:
    /// Holds the objects of `system` (its base for a local site) for the
    /// calling thread; nothing for null.
    void Hold(const CoordSysDefinition* system);

    /// WGS 84 3-D to the datum's geographic 3-D system (degrees, metres);
    /// null when it cannot be made.
    [[nodiscard]] PJconsts* Datum() const { return m_datum.get(); }
    /// The datum's geographic system to the grid; null for geographic
    /// systems or when it cannot be made.
    [[nodiscard]] PJconsts* Projection() const { return m_projection.get(); }

private:
    std::uint64_t m_serial = 0;  // the system the objects are for; 0 for none
    ProjHandle m_datum;
    ProjHandle m_projection;
};
