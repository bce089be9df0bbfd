#pragma once

#include "app/VelmorApp.h"
#include "app/VelmorFrameWnd.h"
#include "app/WindowManager.h"
#include "comui/app/Registry.h"
#include "comui/coord/CoordinateSystem.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/TimeManager.h"
#include "core/text/TimeZoneList.h"
#include "data/file/RVXDataFile.h"
#include "data/ui/DataFileDialogs.h"
#include "gui/VelmorView.h"
#include "platform/kernel/Profile.h"
#include "platform/ui/CmdUI.h"
#include "support/TestEnv.h"
#include "support/Waits.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// What the tests of the application and its main frame share: a test
// application whose start-up steps can fail, views of the window kinds and
// the program's registry.

inline const QString kIni = QStringLiteral("korvsurv.ini");

/// The suite's zone entry in the shared INI file; empty removes it.
inline void SetIniZone(const QString& entry)
{
    ASSERT_TRUE(plat::WriteProfileString(kIni, QStringLiteral("PROJMAN"),
                                         QStringLiteral("timezone"), entry));
}

/// The computer's own zone as the suite's entry: a start finds a zone that
/// is the computer's, so no start-up question or zone list waits for a user.
inline void PresetComputersZone()
{
    const std::optional<int> bias = CTimeManager::GetSystemBias();
    ASSERT_TRUE(bias.has_value());
    SetIniZone(QStringLiteral("Computer : ")
               + FormatIniOffset(CtTimeSpan::FromParts(0, 0, -*bias, 0)));
}

/// Closes a dialog that a failed assertion left open: the modal loop that
/// waits for it would otherwise never end. Ended as rejected, past the
/// program's own rule for Cancel (a first start's zone list has none); the
/// test main closes the modal windows the program shows after it.
inline void CloseAfterFatalFailure(QDialog& dialog)
{
    if (::testing::Test::HasFatalFailure() && dialog.isVisible()) {
        dialog.done(QDialog::Rejected);
    }
}

/// Runs `drive` on the modal dialog of type T once its modal loop runs. What
/// comes first (a print preview draws its page under a progress window
/// while it is being shown) is waited out, for at most kWindowWait.
template <class T>
void WhenModal(std::function<void(T&)> drive,
               QDeadlineTimer deadline = QDeadlineTimer(velmor::test::kWindowWait),
               int after = 0)
{
    // The timer owns its slot object and frees it once it ran.
    // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks)
    QTimer::singleShot(after, [drive, deadline] {
        auto* const dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (dialog == nullptr && !deadline.hasExpired()) {
            WhenModal<T>(drive, deadline, 10);
            return;
        }
        ASSERT_NE(dialog, nullptr);
        drive(*dialog);
        CloseAfterFatalFailure(*dialog);
    });
}

/// An application whose platform steps can be made to fail, one at a time.
class tTestApp : public CVelmorApp
{
public:
    enum class Fail
    {
        Nothing,
        ComponentServices,
        Settings,
        CoordSysStore,
        CurrentSystem,
        MainFrame,
    };

    explicit tTestApp(Fail fail = Fail::Nothing)
        : m_fail(fail)
    {}

protected:
    bool InitComponentServices() override
    {
        return m_fail != Fail::ComponentServices && CVelmorApp::InitComponentServices();
    }
    tOptionalString LoadSettings() override
    {
        if (m_withProject) {
            UseProject();
        }
        const tOptionalString loaded = CVelmorApp::LoadSettings();
        return m_fail == Fail::Settings
                   ? tOptionalString(QStringLiteral("The units could not be read."))
                   : loaded;
    }
    bool OpenCoordSysStore(QString& errorText) override
    {
        if (m_fail == Fail::CoordSysStore) {
            errorText = QStringLiteral("The coordinate system database is missing.");
            return false;
        }
        return CVelmorApp::OpenCoordSysStore(errorText);
    }
    bool CreateCurrentCoordinateSystem() override
    {
        return m_fail != Fail::CurrentSystem && CVelmorApp::CreateCurrentCoordinateSystem();
    }
    std::unique_ptr<CVelmorFrameWnd> CreateMainFrame() override
    {
        if (m_fail == Fail::MainFrame) {
            return nullptr;
        }
        return m_makeFrame ? m_makeFrame() : CVelmorApp::CreateMainFrame();
    }
    void RegisterWindowKinds(CWindowManager& windows) override
    {
        if (m_realKinds) {
            CVelmorApp::RegisterWindowKinds(windows);
        }
        if (m_registerKinds) {
            m_registerKinds(windows);
        }
    }

public:
    /// Makes the main frame instead of the application's own.
    std::function<std::unique_ptr<CVelmorFrameWnd>()> m_makeFrame;
    /// Registers the views and dialogs of window kinds.
    std::function<void(CWindowManager&)> m_registerKinds;
    /// The program's own window kinds, before those of m_registerKinds.
    bool m_realKinds = false;
    /// Starts with a usable current project and without the projects dialog,
    /// as a user's program mostly does.
    bool m_withProject = true;

    /// A current project whose folders exist, and no projects dialog at start.
    static void UseProject()
    {
        const QString folder = velmor::test::TempRoot() + QStringLiteral("/projects/Survey");
        CtRegistry& registry = GetRegistry();
        const QString key = QStringLiteral("Common\\Projects");
        const QString project = key + QStringLiteral("\\Project0000");
        bool ok =
            registry.SetString(project, QStringLiteral("ProjectName"), QStringLiteral("Survey"));
        for (const char* value :
             {"ProjectDirectory", "BackupDirectory", "ExportDirectory", "BaseDirectory"}) {
            ok = registry.SetString(project, QString::fromLatin1(value), folder) && ok;
        }
        ok =
            registry.SetString(key, QStringLiteral("Current"), QStringLiteral("Project0000")) && ok;
        ok = registry.SetInt(key, QStringLiteral("DisplayAtStartup"), 0) && ok;
        EXPECT_TRUE(ok && QDir().mkpath(folder));
    }

private:
    Fail m_fail;
};

/// The program's registry, as the application roots it.
inline CtRegistry UserRegistry()
{
    return CtRegistry(QStringLiteral("Wendelmoor"), QString());
}

inline constexpr int kTimeLineHeight = 120;

/// The views' activations in order: kind and whether it became active.
using tActivationLog = std::vector<std::pair<int, bool>>;

/// A view of a window kind for the tests: a plain widget of a size of its
/// own, which writes its activations into the log it was given.
class tTestView : public CVelmorView
{
public:
    explicit tTestView(tActivationLog* activations = nullptr)
        : m_activations(activations)
    {}
    QSize sizeHint() const override { return {220, 140}; }
    void OnActivateView(bool active) override
    {
        if (m_activations != nullptr) {
            m_activations->emplace_back(GetKind(), active);
        }
    }

private:
    tActivationLog* m_activations;
};

/// The Time Line's view: its frame has the height it needs.
class tTimeLineView : public tTestView
{
public:
    int GetRequiredFrameHeight() const override { return kTimeLineHeight; }
};

/// The Edit Feature view: pending edits are given up or kept as the test says.
class tEditView
    : public tTestView
    , public tEditFeatureView
{
public:
    tEditView(bool& keepEdits, int& selectionsShown)
        : m_keepEdits(keepEdits)
        , m_selectionsShown(selectionsShown)
    {}
    bool QueryDiscardEdits() override { return !m_keepEdits; }
    void EndFeatureEdit(int, bool) override {}
    void ShowSelection() override { ++m_selectionsShown; }

private:
    bool& m_keepEdits;
    int& m_selectionsShown;
};

/// A dialog kind of its own size.
class tTestDialog : public QDialog
{
public:
    tTestDialog() { setFixedSize(300, 180); }
};

/// Views for the kinds 1 to 6 and the New Waypoint dialog.
struct tTestKinds
{
    bool keepEdits = false;
    int selectionsShown = 0;
    tActivationLog activations;

    /// The program registers these views when it starts.
    void RegisterIn(tTestApp& app)
    {
        app.m_registerKinds = [this](CWindowManager& windows) {
            Register(windows);
        };
    }

    void Register(CWindowManager& windows)
    {
        for (int kind = 1; kind <= 6; ++kind) {
            if (kind == CWindowManager::kTimeLine) {
                windows.RegisterView(
                    kind, [] { return std::make_unique<tTimeLineView>(); }, kTimeLineHeight);
            } else if (kind == CWindowManager::kEditFeature) {
                windows.RegisterView(kind, [this] {
                    return std::make_unique<tEditView>(keepEdits, selectionsShown);
                });
            } else {
                windows.RegisterView(kind,
                                     [this] { return std::make_unique<tTestView>(&activations); });
            }
        }
        windows.RegisterDialog(CWindowManager::kNewWaypoint,
                               [] { return std::make_unique<tTestDialog>(); });
    }
};

/// The file choices of File Open: none, counted.
class tCancelledDialogs final : public tDataFileDialogs
{
public:
    bool ChooseFilesToOpen(QObject*, const QString&, const QStringList&, tOpenChoice&) override
    {
        ++asked;
        return false;
    }
    bool ChooseSaveAsFile(QObject*, const QString&, bool, tSaveChoice&) override { return false; }
    int asked = 0;
};

inline const QString kLayoutSection = QStringLiteral("Velmor\\Main Program\\MDI windows");
inline const QString kBarSection = QStringLiteral("Velmor\\Main Program\\Toolbars");

/// Starts without the layout and the bars of earlier tests.
/// On an X server, the whole screen as the window manager shows it, into
/// the build tree as `name`.png; nothing offscreen.
inline void SaveScreen(const QString& name)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return;
    }
    QCoreApplication::processEvents();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        (void)screen->grabWindow(0).save(velmor::test::OutputFolder() + u'/' + name
                                         + QStringLiteral(".png"));
    }
}

inline void ForgetLayout()
{
    CtRegistry registry = UserRegistry();
    (void)registry.DeleteKey(kLayoutSection);
    (void)registry.DeleteKey(kBarSection);
    (void)registry.Flush();
}

inline bool IsEnabled(CVelmorFrameWnd& frame, unsigned id)
{
    plat::ui::CmdUI ui(id);
    frame.RouteUpdate(ui);
    return ui.IsEnabled();
}

/// Counts the data file's reads that got through, and those dropped, from
/// its subscription on.
struct tReadCount
{
    void OnEvent(std::int32_t code, std::int32_t /*value*/)
    {
        reads += code == tRVXDataFile::kEventRead ? 1 : 0;
        drops += code == tRVXDataFile::kEventDropped ? 1 : 0;
    }
    int reads = 0;
    int drops = 0;
};

/// A copy of the survey fixture in a folder of its own.
inline QString CopySurvey(const QString& name)
{
    const QString folder = velmor::test::MakeTempDir();
    QString path = folder + u'/' + name;
    EXPECT_TRUE(QFile::copy(qEnvironmentVariable("VELMOR_SOURCE_DIR")
                                + QStringLiteral("/tests/fixtures/data/survey/full-survey.rvx"),
                            path));
    return path;
}

/// Starts the program with its real window kinds on the data file, then
/// puts it in the coordinate system as the user would choose it. False when
/// it did not start; `app` is made either way, for its exit.
inline bool StartOnFile(std::unique_ptr<tTestApp>& app,
                        const QString& path,
                        const CtCoordinateSystem& system)
{
    app = std::make_unique<tTestApp>();
    app->m_realKinds = true;
    if (!app->InitInstance({path})) {
        return false;
    }
    GetCommonSettings().GetCoordSysSettings().SetCoordinateSystem(
        std::make_unique<CtCoordinateSystem>(system));
    return true;
}

/// While it lives, a SIGTERM that nothing in the program hears is counted
/// instead of ending the test binary.
class tUnheardQuit
{
public:
    tUnheardQuit()
    {
        struct sigaction action = {};
        action.sa_handler = &OnSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, &m_previous);
    }
    ~tUnheardQuit() { sigaction(SIGTERM, &m_previous, nullptr); }

    tUnheardQuit(const tUnheardQuit&) = delete;
    tUnheardQuit& operator=(const tUnheardQuit&) = delete;

    [[nodiscard]] static int Count() { return s_count; }

private:
    static void OnSignal(int) { s_count = s_count + 1; }

    static inline volatile std::sig_atomic_t s_count = 0;
    struct sigaction m_previous = {};
};

/// Raises SIGTERM, as the session's end sends it. One that nothing in the
/// program heard fails the test; the program is then made to hear it, so
/// that the test goes on to the end the signal should have brought.
inline void RaiseQuit(CVelmorApp& app)
{
    const int unheard = tUnheardQuit::Count();
    EXPECT_EQ(::raise(SIGTERM), 0);
    if (tUnheardQuit::Count() != unheard) {
        ADD_FAILURE() << "nothing in the program heard SIGTERM";
        app.HearQuitRequests();
        EXPECT_EQ(::raise(SIGTERM), 0);
    }
}
