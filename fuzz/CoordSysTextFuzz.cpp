// Feeds any bytes, as UTF-8, to the reader of a coordinate system's registry
// text (the form the registry and the backdrop files keep). It must refuse
// the text or give a defined system whose own text reads back to an equal
// system, never crash.
#include "comui/coord/CoordinateSystem.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CtCoordinateSystem system;
    if (!CtCoordinateSystem::FromRegistryText(text, system)) {
        if (system.IsDefined()) {
            std::abort();  // a refused text leaves no system behind
        }
        return 0;
    }
    CtCoordinateSystem again;
    if (!CtCoordinateSystem::FromRegistryText(system.ToRegistryText(), again)
        || !again.Equals(system)) {
        std::abort();
    }
    return 0;
}
