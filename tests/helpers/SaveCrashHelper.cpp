// Drives a data file's save and recovery in a process of its own, to be
// killed at a named point:
//
//   helper save <point> <data folder> <file>     open, delete the last entry,
//                                                save over the file; killed at
//                                                mid-write, temporary-complete
//                                                or before-rename
//   helper crash <data folder> <file>            open, delete the last entry,
//                                                and die with the file open
//   helper recover <data folder>                 recover what a crash left,
//                                                killed while the store is
//                                                rebuilt
//   helper limited <data folder> <file> <bytes>  open, delete the last entry,
//                                                save with files limited to
//                                                the given size
//   helper open <data folder> <file>             open, to be killed from
//                                                outside while it reads
//   helper recovered <data folder>               recover what a crash left
//                                                and print what came back
//
// Answers 0 when the step ended as planned (a kill ends it earlier), 2 for
// bad arguments, 3 when the file did not open, else 10 + the save's answer.
#include "comui/ProgressHost.h"
#include "comui/ProgressWindow.h"
#include "comui/app/LibraryServices.h"
#include "core/settings/CommonServices.h"
#include "core/settings/ProgramSettings.h"
#include "data/features/FeatureManager.h"
#include "data/file/DataServices.h"
#include "data/file/FeatureStore.h"
#include "data/file/RVXDataFile.h"
#include "platform/kernel/Services.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/QuietWorkingFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

enum class tPoint
{
    None,
    MidWrite,
    TemporaryComplete,
    BeforeRename,
    Recovering,
};

tPoint s_point = tPoint::None;
bool s_saving = false;

[[noreturn]] void Die()
{
    std::fflush(nullptr);
    ::kill(::getpid(), SIGKILL);
    ::_exit(99);
}

/// A progress host whose dialog kills the process halfway through the work
/// when asked to.
class tKillingProgressHost : public CtProgressHost
{
public:
    class tWindow : public CtProgressWindow
    {
    public:
        void SetPercentComplete(int percent) override
        {
            if ((s_point == tPoint::MidWrite && s_saving && percent >= 50)
                || (s_point == tPoint::Recovering && percent >= 1)) {
                Die();
            }
        }
        bool IsCancelPressed() const override { return false; }
        void SetCaption(const QString& text) override { m_caption = text; }
        QString GetCaption() const override { return m_caption; }
        void DisableCancel() override {}
        void End() override {}

    private:
        QString m_caption;
    };

    std::unique_ptr<CtProgressWindow> CreateProgressDialog(int,
                                                           QObject*,
                                                           const QString&,
                                                           const QString&,
                                                           unsigned) override
    {
        return std::make_unique<tWindow>();
    }
    void EnableMainWindow(bool /*enable*/) override {}
};

int Usage()
{
    std::fprintf(stderr, "usage: helper save|crash|recover|recovered|limited|open ...\n");
    return 2;
}

}  // namespace

// The system's own calls, taken over by the process to die at the named
// points of a save: once the temporary file is on the disk, and just before
// it is renamed over the file.
extern "C" int fdatasync(int fd)
{
    using tCall = int (*)(int);
    static const auto next = reinterpret_cast<tCall>(::dlsym(RTLD_NEXT, "fdatasync"));
    const int answer = next(fd);
    if (s_point == tPoint::TemporaryComplete && s_saving) {
        Die();
    }
    return answer;
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    using tCall = int (*)(const char*, const char*);
    static const auto next = reinterpret_cast<tCall>(::dlsym(RTLD_NEXT, "rename"));
    if (s_point == tPoint::BeforeRename && s_saving) {
        Die();
    }
    return next(from, to);
}

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const CtLibraryServices services;
    const tCommonServices commonServices;
    const tDataServices dataServices;
    const plat::MessageBoxRecorder boxes;
    tKillingProgressHost host;
    const plat::ServiceScope<CtProgressHost> hostScope(host);
    if (argc < 3) {
        return Usage();
    }
    const std::string step = argv[1];
    const tProgramSettings settings;
    CFeatureManager manager(settings, nullptr, nullptr, [] { return CtTime::GetUtcNow(); });
    tRVXDataFile& file = manager.GetDataFile();

    if (step == "recovered") {
        file.SetWorkingFolder(QString::fromLocal8Bit(argv[2]));
        // The store as the crash left it, read back by itself (from a copy,
        // so that the recovery below finds it as it was).
        const QString copy = file.GetWorkingPath("wdvel~db.copy");
        QFile::remove(copy);
        if (QFile::copy(file.GetWorkingPath("wdvel~db.dat"), copy)) {
            tFeatureStore store(0, [] { return CtTime::GetUtcNow(); });
            const tFileStatus status = store.RecoverStore(copy, nullptr);
            std::printf("store: %s, entries %d, positions %d, features %d\n",
                        status.IsError() ? "cut at a part entry" : "whole", store.GetEntryCount(),
                        store.GetPositionCount(), store.GetFeatureCount());
            static_cast<void>(store.Close());
        }
        QString path;
        std::uint8_t state = 0;
        std::int32_t mode = 0;
        bool marker = false;
        if (!file.FindRecoverable(path, state, mode, marker)) {
            std::printf("nothing to recover\n");
            return 3;
        }
        const bool recovered = file.Recover(path, state, mode, nullptr);
        std::printf("recovered %d: entries %d, positions %d, features %d\n", recovered ? 1 : 0,
                    file.GetEntryCount(), file.GetFeatureStore().GetPositionCount(),
                    file.GetFeatureStore().GetFeatureCount());
        return recovered ? 0 : 4;
    }
    if (step == "recover") {
        file.SetWorkingFolder(QString::fromLocal8Bit(argv[2]));
        QString path;
        std::uint8_t state = 0;
        std::int32_t mode = 0;
        bool marker = false;
        if (!file.FindRecoverable(path, state, mode, marker)) {
            return 3;
        }
        s_point = tPoint::Recovering;
        static_cast<void>(file.Recover(path, state, mode, nullptr));
        return 0;
    }

    const bool save = step == "save";
    if ((save && argc != 5) || (!save && step != "crash" && step != "limited" && step != "open")
        || (step == "limited" && argc != 5) || ((step == "crash" || step == "open") && argc != 4)) {
        return Usage();
    }
    const int first = save ? 3 : 2;
    const QString folder = QString::fromLocal8Bit(argv[first]);
    velmor::test::UseQuietWorkingFolder(file, folder);
    const QString path = QString::fromLocal8Bit(argv[first + 1]);
    if (file.Open(path, nullptr, tRVXDataFile::kReadWrite, false) != tRVXDataFile::kDone) {
        return 3;
    }
    if (step == "open") {
        return 0;
    }
    file.DeleteEntry(file.GetEntryCount() - 1);

    if (step == "crash") {
        Die();
    }
    if (step == "limited") {
        // A full disk: the save's writes fail instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = std::stoull(argv[4]);
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return 2;
        }
    } else {
        const std::string point = argv[2];
        s_point = point == "mid-write"            ? tPoint::MidWrite
                  : point == "temporary-complete" ? tPoint::TemporaryComplete
                  : point == "before-rename"      ? tPoint::BeforeRename
                                                  : tPoint::None;
        if (s_point == tPoint::None) {
            return Usage();
        }
    }
    s_saving = true;
    const int answer = file.Save(path, nullptr);
    s_saving = false;
    return 10 + answer;
}
