// Opens bytes as a data file the way the program does: the whole read into
// a store in a temporary working folder, every question answered Yes, every
// message acknowledged, then the close. Whatever the records say, the open
// must end open or closed with its message, never out of bounds, and a
// failed open must leave no file open. A file that opened is saved, and the
// saved file must open again. The bytes are also combined with themselves:
// the combine either names what it refused or writes a file that opens.
#include "ScratchFolder.h"
#include "comui/app/LibraryServices.h"
#include "core/settings/CommonServices.h"
#include "core/settings/ProgramSettings.h"
#include "data/features/FeatureManager.h"
#include "data/file/DataFileLibrary.h"
#include "data/file/DataServices.h"
#include "data/file/RVXDataFile.h"
#include "platform/user/MessageBoxRecorder.h"

#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::filesystem::path& Folder()
{
    return fuzz::ScratchFolder("velmor-fuzz-open");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int s_argc = 1;
    static char s_name[] = "fuzz_data_file";
    static char* s_argv[] = {s_name, nullptr};
    static const QCoreApplication s_application(s_argc, s_argv);
    static const CtLibraryServices s_services;
    static const tCommonServices s_commonServices;
    static const tDataServices s_dataServices;

    const std::filesystem::path path = Folder() / "input.rvx";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // Boxes take their first button: Yes to every question, OK to messages.
    const plat::MessageBoxRecorder boxes;
    const tProgramSettings settings;
    CFeatureManager manager(settings, nullptr, nullptr, [] { return CtTime::FromFileTime(0); });
    tRVXDataFile& file = manager.GetDataFile();
    const QString folder = QString::fromStdString(Folder().string());
    file.SetWorkingFolder(folder);
    file.SetFlagpinLogPlace([folder] {
        tFlagpinLogPlace place;
        place.folder = folder;
        place.now = CtTime::FromFileTime(0);
        place.open = [](const QString&) {
            return false;
        };
        return place;
    });
    const int answer =
        file.Open(QString::fromStdString(path.string()), nullptr, tRVXDataFile::kReadWrite, false);
    if ((answer == tRVXDataFile::kDone) != file.IsOpen()) {
        std::abort();  // an open that failed left the file open, or the reverse
    }
    if (file.IsOpen()) {
        const QString saved = QString::fromStdString((Folder() / "saved.rvx").string());
        if (file.Save(saved, nullptr) != tRVXDataFile::kDone) {
            std::abort();  // the content read could not be written back
        }
        if (file.Open(saved, nullptr, tRVXDataFile::kReadWrite, false) != tRVXDataFile::kDone) {
            std::abort();  // what was written does not read back
        }
        file.DoClose();
    }

    const std::string input = path.string();
    const std::string combined = (Folder() / "~~comb~~.rvx").string();
    const char* const paths[] = {input.c_str(), input.c_str()};
    char error[datafiles::kErrorTextSize] = {};
    const std::uint16_t result = DoMultiRVX(
        paths, 2, combined.c_str(), datafiles::MakeOptions(1, 2, 0, 1), error, nullptr, nullptr);
    if (result != datafiles::kCombined) {
        if (error[0] == '\0') {
            std::abort();  // a refusal must say why
        }
        return 0;
    }
    if (file.Open(QString::fromStdString(combined), nullptr, tRVXDataFile::kReadOnly, true)
        != tRVXDataFile::kDone) {
        std::abort();  // the combined file of files that read does not read
    }
    file.DoClose();
    return 0;
}
