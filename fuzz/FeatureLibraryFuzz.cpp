// The feature style library reader. Any bytes are a "feature.bin": a damaged
// one fails with what was read before the damage kept, never a crash; what a
// library holds after any read is written, read back whole and written again
// to the same bytes.
#include "comui/app/LibraryServices.h"
#include "core/settings/CommonServices.h"
#include "mapview/symbology/FeatureLibrary.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The module states that resource texts come from. No string table is
    // loaded: the default styles' names are missing texts, and nothing is
    // printed for them.
    static const CtLibraryServices s_services;
    static const tCommonServices s_commonServices;
    static const bool s_quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return true;
    }();
    static_cast<void>(s_quiet);

    CFeatureLibrary library;
    static_cast<void>(library.Read(std::span<const std::uint8_t>(data, size), nullptr));
    const std::optional<std::vector<std::uint8_t>> written = library.Write();
    if (!written) {
        return 0;  // more classes and objects than a tag numbers
    }
    CFeatureLibrary reread;
    if (!reread.Read(*written, nullptr) || reread.Write() != written
        || !reread.GetStyles().Equals(library.GetStyles())) {
        std::abort();
    }
    return 0;
}
