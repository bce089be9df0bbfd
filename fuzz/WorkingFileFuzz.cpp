// Feeds bytes to the feature store as a working file left behind by an
// earlier run: the header check, the recovery, then a load of every entry
// recovered and a write of one more. Recovery must never read or write out
// of bounds, whatever the counts and lengths inside the entries say.
#include "ScratchFolder.h"
#include "comui/app/LibraryServices.h"
#include "comui/time/Time.h"
#include "core/settings/CommonServices.h"
#include "data/features/FeatureAttributes.h"
#include "data/file/FeatureStore.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

const std::filesystem::path& Folder()
{
    return fuzz::ScratchFolder("velmor-fuzz-store");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Texts of the dictionary come from the library's string modules.
    static const CtLibraryServices s_services;
    static const tCommonServices s_commonServices;
    const std::filesystem::path path = Folder() / "wdvel~db.dat";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const QString name = QString::fromStdString(path.string());
    const bool working = tFeatureStore::IsWorkingFile(name);
    tFeatureStore store(8, [] { return CtTime::FromFileTime(0); });
    static_cast<void>(store.RecoverStore(name, nullptr));
    if (working != store.IsOpen()) {
        std::abort();  // the check and the recovery disagree on the header
    }
    if (store.IsOpen()) {
        for (std::int32_t n = 0; n < store.GetEntryCount(); ++n) {
            std::unique_ptr<tStoreEntry> entry;
            if (store.LoadEntry(n, entry).IsError() || !entry
                || entry->GetType() != store.GetEntryCode(n)) {
                std::abort();  // what recovery indexed must load
            }
        }
        tFeatureAttributes set;
        std::int32_t n = -1;
        static_cast<void>(store.AddEntry(set, n, true));
    }
    static_cast<void>(store.Close());
    std::filesystem::remove(path);
    return 0;
}
