#include "AppTestSupport.h"

#include "comui/coord/Position.h"
#include "comui/ui/SelectCoordSys.h"
#include "core/files/FileLocations.h"
#include "core/messages/FormatMessage.h"
#include "core/messages/ResString.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/UnitsSettings.h"
#include "data/selection/SelectionManager.h"
#include "mapview/MapState.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"
#include "shell/app/VelmorDoc.h"
#include "shell/ui/FileDialogs.h"
#include "views/ui/waypoints/WaypointManager.h"
#include "views/ui/waypoints/WaypointManagerView.h"
#include "views/waypoints/WaypointList.h"

#include <QListWidget>
#include <QProcess>
#include <QPushButton>

#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180;
constexpr int kOpenCommand = 107;
constexpr int kNewCommand = 109;
constexpr int kCloseCommand = 110;
constexpr int kImportCommand = 115;

/// What the New and Edit Waypoint dialogs were told, in order.
class tRecordingDialog final
    : public QDialog
    , public tWaypointDialogTarget
{
public:
    tRecordingDialog(int kind, std::vector<QString>& log)
        : m_kind(kind)
        , m_log(log)
    {
        setFixedSize(240, 120);
    }

    void Setup(tWaypointDialogOwner* owner, bool newWaypoint) override
    {
        m_owner = owner;
        Log(newWaypoint ? QStringLiteral("setup new") : QStringLiteral("setup edit"));
    }
    void LoadName(const QString& name) override { Log(QStringLiteral("name ") + name); }
    void LoadWaypoint(const tPositionEntryData& waypoint) override
    {
        Log(QStringLiteral("waypoint ") + waypoint.name);
    }
    void OnSelectedPoint(const CtPosition& position) override
    {
        double latitude = 0;
        double longitude = 0;
        double height = 0;
        (void)position.GetLatLongHeight(latitude, longitude, height);
        Log(QStringLiteral("point %1 %2")
                .arg(latitude / kDegree, 0, 'f', 3)
                .arg(longitude / kDegree, 0, 'f', 3));
    }
    bool Close() override
    {
        Log(QStringLiteral("close"));
        if (refuse) {
            return false;
        }
        hide();
        if (m_owner != nullptr) {
            (void)m_owner->RefreshAfterDialog();
        }
        return true;
    }
    void OnCoordSysChanged() override { Log(QStringLiteral("system")); }
    void OnUnitsChanged() override { Log(QStringLiteral("units")); }
    void OnDisplayStyleChanged() override { Log(QStringLiteral("style")); }
    bool UpdateMapCheck() override
    {
        Log(QStringLiteral("map check"));
        return true;
    }

    [[nodiscard]] tWaypointDialogOwner* Owner() const { return m_owner; }
    bool refuse = false;

private:
    void Log(const QString& text) { m_log.push_back(QString::number(m_kind) + u' ' + text); }

    int m_kind;
    std::vector<QString>& m_log;
    tWaypointDialogOwner* m_owner = nullptr;
};

class WaypointManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ForgetLayout();
        m_quiet.emplace();
        m_folder = velmor::test::MakeTempDir(QStringLiteral("waypoint-manager"));
        m_app = std::make_unique<tTestApp>();
        m_app->m_realKinds = true;
        m_app->m_registerKinds = [this](CWindowManager& windows) {
            for (const int kind : {CWindowManager::kNewWaypoint, CWindowManager::kEditWaypoint}) {
                windows.RegisterDialog(kind, [this, kind] {
                    auto dialog = std::make_unique<tRecordingDialog>(kind, m_dialogLog);
                    m_dialogs[kind == CWindowManager::kNewWaypoint ? 0 : 1] = dialog.get();
                    return dialog;
                });
            }
        };
        ASSERT_TRUE(m_app->InitInstance({}));
        m_frame = m_app->GetMainFrame();
        m_windows = m_app->GetWindowManager();
        SetSystem(CtCoordinateSystem::FromEpsg(4326));
    }

    void TearDown() override
    {
        if (m_frozen) {
            Freeze(false);
        }
        (void)m_app->ExitInstance();
        m_app.reset();
        m_quiet.reset();
    }

    static void SetSystem(const CtCoordinateSystem& system)
    {
        GetCommonSettings().GetCoordSysSettings().SetCoordinateSystem(
            std::make_unique<CtCoordinateSystem>(system));
    }

    CWaypointManager& Manager() const { return m_app->GetDocument()->GetWaypointManager(); }
    CWaypointList& List() const { return Manager().GetList(); }

    [[nodiscard]] QString Path(const QString& name) const { return m_folder + u'/' + name; }

    /// A waypoint file of our own writer with waypoints at (lat, long)
    /// degrees, the second of them deleted when asked.
    void MakeFile(const QString& path, int count, bool deleteSecond = false)
    {
        tFileLocations locations;
        locations.SetDataDirectory(velmor::test::MakeTempDir(QStringLiteral("scratch")));
        CWaypointList list(locations);
        ASSERT_TRUE(list.New(path));
        for (int i = 0; i < count; ++i) {
            CWaypoint waypoint;
            waypoint.point = {(25 + i) * kDegree, (-100 - i) * kDegree, 10.0 * i};
            waypoint.name = QStringLiteral("P%1").arg(i + 1);
            waypoint.time = CtTime::FromParts(2024, 3, 1, 12, i, 0);
            ASSERT_TRUE(list.Add(waypoint));
        }
        if (deleteSecond) {
            ASSERT_TRUE(list.Delete(1));
        }
        ASSERT_TRUE(list.Close());
    }

    /// Runs a command whose file dialog of type T takes `path` (empty:
    /// Cancel); `seen` gets the name the dialog offered.
    template <class T>
    void RunWithFile(int command, const QString& path, QString* seen = nullptr)
    {
        WhenModal<T>([path, seen](T& dialog) {
            if (seen != nullptr) {
                *seen = dialog.GetRecentPaths().isEmpty() ? QString()
                                                          : dialog.GetRecentPaths().constFirst();
            }
            if (path.isEmpty()) {
                dialog.reject();
            } else {
                dialog.selectFile(path);
                dialog.accept();
            }
        });
        EXPECT_TRUE(m_frame->RouteCommand(command));
    }

    /// The folder of `path` read-only to everyone, root included, or back.
    bool Freeze(bool on)
    {
        m_frozen = on;
        return QProcess::execute(QStringLiteral("chattr"),
                                 {on ? QStringLiteral("+i") : QStringLiteral("-i"), m_folder})
               == 0;
    }

    CWaypointManagerView* View() const
    {
        return dynamic_cast<CWaypointManagerView*>(
            m_windows->GetView(CWindowManager::kWaypointProperties));
    }

    // Boxes of the start and the exit (a missing symbol file) and of
    // tests that do not look at them.
    std::optional<plat::MessageBoxRecorder> m_quiet;
    std::unique_ptr<tTestApp> m_app;
    CVelmorFrameWnd* m_frame = nullptr;
    CWindowManager* m_windows = nullptr;
    QString m_folder;
    std::vector<QString> m_dialogLog;
    std::array<tRecordingDialog*, 2> m_dialogs{};
    bool m_frozen = false;
};

TEST_F(WaypointManagerTest, TheFileCommandsOpenCreateAndCloseTheWaypointFile)
{
    plat::MessageBoxRecorder boxes;
    const QString first = Path(QStringLiteral("first.wpt"));
    const QString second = Path(QStringLiteral("second.wpt"));
    MakeFile(second, 2);

    // New: the namer's suggestion, Cancel offers it again.
    QString offered;
    RunWithFile<tLarunNewWaypointFileDialog>(kNewCommand, QString(), &offered);
    EXPECT_FALSE(offered.isEmpty());
    QString again;
    RunWithFile<tLarunNewWaypointFileDialog>(kNewCommand, first, &again);
    EXPECT_EQ(again, offered);
    ASSERT_TRUE(List().IsOpen());
    EXPECT_EQ(List().GetPath(), first);
    EXPECT_TRUE(m_windows->IsOpen(CWindowManager::kWaypointProperties));
    EXPECT_EQ(GetCommonSettings().GetFileLocations().GetLastWaypointFiles().GetFirstPath(), first);
    EXPECT_TRUE(boxes.Boxes().empty());

    // The open file through a symbolic link: nothing, not even a question.
    const QString link = Path(QStringLiteral("link.wpt"));
    ASSERT_TRUE(QFile::link(first, link));
    RunWithFile<tLarunSelectWaypointFileDialog>(kOpenCommand, link);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(List().GetPath(), first);

    // Another file: the close question decides.
    boxes.Answer(plat::IDNO);
    RunWithFile<tLarunSelectWaypointFileDialog>(kOpenCommand, second);
    ASSERT_EQ(boxes.Boxes().size(), 1U);
    EXPECT_EQ(boxes.Boxes()[0].text,
              FormatMessage(LoadResString(str::kQuestionCloseWaypointFile), {first}));
    EXPECT_EQ(List().GetPath(), first);
    boxes.Answer(plat::IDYES);
    RunWithFile<tLarunSelectWaypointFileDialog>(kOpenCommand, second);
    EXPECT_EQ(List().GetPath(), second);
    EXPECT_EQ(List().GetLiveCount(), 2);
    EXPECT_TRUE(m_windows->IsOpen(CWindowManager::kWaypointProperties));

    // Close: the windows, then the file.
    EXPECT_TRUE(m_frame->RouteCommand(kCloseCommand));
    EXPECT_FALSE(List().IsOpen());
    EXPECT_FALSE(m_windows->IsOpen(CWindowManager::kWaypointProperties));
    EXPECT_FALSE(IsEnabled(*m_frame, kCloseCommand));
}

TEST_F(WaypointManagerTest, TheQuestionsFollowTheirAnswers)
{
    plat::MessageBoxRecorder boxes;
    QWidget* owner = m_frame;
    const QString path = Path(QStringLiteral("asked.wpt"));
    MakeFile(path, 1);

    // Nothing open: no question anywhere.
    EXPECT_TRUE(Manager().QueryClose(owner, false));
    EXPECT_TRUE(Manager().QueryEndSession(owner));
    EXPECT_EQ(Manager().AskImportMode(owner), CWaypointManager::kImportNew);
    EXPECT_TRUE(boxes.Boxes().empty());

    ASSERT_TRUE(List().Open(path));
    ASSERT_TRUE(List().Add(CWaypoint()));
    struct Case
    {
        int answer;
        int mode;
        bool endSession;
    };
    for (const Case& c : {Case{plat::IDYES, CWaypointManager::kImportAppend, true},
                          Case{plat::IDNO, CWaypointManager::kImportNew, true},
                          Case{plat::IDCANCEL, CWaypointManager::kImportCancel, false}}) {
        boxes.Answer(c.answer);
        EXPECT_EQ(Manager().AskImportMode(owner), c.mode);
        EXPECT_EQ(boxes.Boxes().back().text, LoadResString(str::kQuestionImportMode));
        boxes.Answer(c.answer);
        EXPECT_EQ(Manager().QueryEndSession(owner), c.endSession);
        EXPECT_EQ(boxes.Boxes().back().text,
                  FormatMessage(LoadResString(str::kQuestionSaveChanges), {path, QString()}));
        EXPECT_EQ(List().IsModified(), c.answer != plat::IDYES);
        ASSERT_TRUE(List().Add(CWaypoint()));
    }
    // Not silent: No keeps it open, Yes closes it, saved.
    boxes.Answer(plat::IDNO);
    EXPECT_FALSE(Manager().QueryClose(owner, false));
    EXPECT_TRUE(List().IsOpen());
    boxes.Answer(plat::IDYES);
    EXPECT_TRUE(Manager().QueryClose(owner, false));
    EXPECT_FALSE(List().IsOpen());
    const std::size_t before = boxes.Boxes().size();
    ASSERT_TRUE(List().Open(path)) << (boxes.Boxes().size() > before ? boxes.Boxes().back().text.toStdString() : std::string("no box"));
    EXPECT_EQ(List().GetCount(), 5);
    // A file without live waypoints takes the import without a question.
    for (std::int32_t i = 0; i < List().GetCount(); ++i) {
        ASSERT_TRUE(List().Delete(i));
    }
    const std::size_t asked = boxes.Boxes().size();
    EXPECT_EQ(Manager().AskImportMode(owner), CWaypointManager::kImportAppend);
    EXPECT_EQ(boxes.Boxes().size(), asked);
    // Silent (shutdown): saved without a question.
    EXPECT_TRUE(Manager().QueryClose(owner, true));
    EXPECT_EQ(boxes.Boxes().size(), asked);
    EXPECT_FALSE(List().IsOpen());
    const bool reopened = List().Open(path);
    ASSERT_TRUE(reopened) << boxes.Boxes().size() << " " << asked << " "
                          << boxes.Boxes().back().text.toStdString() << QFileInfo(path).size();
    EXPECT_EQ(List().GetLiveCount(), 0);
    List().CloseFile();
}

TEST_F(WaypointManagerTest, AChangedReadOnlyFileIsNeverDroppedWithoutAWord)
{
    const QString path = Path(QStringLiteral("frozen.wpt"));
    MakeFile(path, 2);
    if (!Freeze(true)) {
        GTEST_SKIP() << "chattr cannot make the folder read-only here";
    }
    plat::MessageBoxRecorder boxes;
    ASSERT_TRUE(List().Open(path));
    ASSERT_TRUE(List().IsReadOnly());
    EXPECT_EQ(Manager().AskImportMode(m_frame), CWaypointManager::kImportCancel);
    EXPECT_EQ(boxes.Boxes().back().text, LoadResString(str::kMessageWaypointsReadOnly));
    ASSERT_TRUE(List().Delete(0));
    const QString warning =
        FormatMessage(LoadResString(str::kQuestionDropReadOnlyWaypoints), {path});
    // At shutdown as on the command: No keeps the file and refuses.
    boxes.Answer(plat::IDNO);
    EXPECT_FALSE(m_app->GetDocument()->QueryClose());
    EXPECT_EQ(boxes.Boxes().back().text, warning);
    EXPECT_TRUE(List().IsOpen());
    boxes.Answer(plat::IDNO);
    EXPECT_TRUE(m_frame->RouteCommand(kCloseCommand));
    EXPECT_TRUE(List().IsOpen());
    boxes.Answer(plat::IDYES);
    EXPECT_TRUE(m_frame->RouteCommand(kCloseCommand));
    EXPECT_FALSE(List().IsOpen());
    ASSERT_TRUE(Freeze(false));
}

TEST_F(WaypointManagerTest, TheCommandLineOpensAWaypointFileOrReportsAMissingOne)
{
    plat::MessageBoxRecorder boxes;
    const QString missing = Path(QStringLiteral("gone.wpt"));
    EXPECT_FALSE(Manager().OpenFromCommandLine(missing));
    ASSERT_EQ(boxes.Boxes().size(), 1U);
    EXPECT_EQ(boxes.Boxes()[0].text, LoadResString(str::kMessageWaypointFileMissing)
                                         .replace(QStringLiteral("%s"), missing));
    const QString path = Path(QString::fromUtf8("Zürich.wpt"));
    MakeFile(path, 3);
    EXPECT_TRUE(Manager().OpenFromCommandLine(path));
    EXPECT_EQ(List().GetPath(), path);
    EXPECT_TRUE(m_windows->IsOpen(CWindowManager::kWaypointProperties));
    EXPECT_EQ(boxes.Boxes().size(), 1U);
}

}  // namespace
