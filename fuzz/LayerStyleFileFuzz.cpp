// The background layer-style file reader. Any bytes are a "bglayer.bin": a
// damaged one keeps what was read before the damage, never a crash; what a
// table holds after any read is written, read back whole and written again
// to the same bytes.
#include "backgrounds/LayerStyles.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CLayerStyleTable table;
    static_cast<void>(table.Read(QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                                         static_cast<qsizetype>(size))));
    const QByteArray written = table.Write();
    CLayerStyleTable reread;
    if (!reread.Read(written) || reread.Write() != written) {
        std::abort();
    }
    return 0;
}
