/*
 * Drives the waypoint file commands, the questions around closing, the properties window, the New
 * and Edit dialogs, the import and the map's symbols through a running tTestApp. The fixture
 * starts the program with recording dialogs in place of the two waypoint dialogs, and its tests
 * read the outcome from the list, the windows and the boxes a MessageBoxRecorder caught. A command
 * that shows a modal dialog does not return until the dialog closes, so a tModalDriver has to
 * exist before the command is routed. Waypoint Pn of a test file has index n - 1.
 */
#include "AppTestSupport.h"
#include "MapWindowSize.h"
#include "WaypointFiles.h"
#include "app/VelmorDoc.h"
#include "comui/coord/Position.h"
#include "comui/ui/SelectCoordSys.h"
#include "core/files/FileLocations.h"
#include "core/messages/FormatMessage.h"
#include "core/messages/ResString.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/UnitsSettings.h"
#include "data/selection/SelectionManager.h"
#include "gui/FileDialogs.h"
#include "gui/StylePickers.h"
#include "mapview/MapState.h"
#include "mapview/artists/ArtistManager.h"
#include "mapview/artists/SurveyDrawable.h"
#include "mapview/ui/ArtistViewWidget.h"
#include "mapview/ui/MapView.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"
#include "views/ui/waypoints/WaypointDialog.h"
#include "views/ui/waypoints/WaypointManager.h"
#include "views/ui/waypoints/WaypointManagerView.h"
#include "views/waypoints/WaypointArtist.h"
#include "views/waypoints/WaypointList.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <numbers>

namespace {

// Radians in one degree. A waypoint's point holds the latitude in x and the longitude in y, both
// in radians, so 25 degrees north is stored as about 0.4363.
constexpr double kDegree = std::numbers::pi / 180;
// The numbers given to the main frame's RouteCommand. They are written out here, so a command
// renumbered in the program has to be renumbered here as well.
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
    // The log is held by reference and belongs to the fixture, which must outlive the dialog:
    // TearDown resets the program while the vector still exists.
    tRecordingDialog(int kind, std::vector<QString>& log)
        : m_kind(kind)
        , m_log(log)
    {
        setFixedSize(240, 120);
    }

    // Keeps the owner for Close and Owner(). The flag must be given in both modes. The mode goes
    // into the log, so a dialog opened for the wrong purpose shows up when the log is compared.
    void Setup(tWaypointDialogOwner& owner, tWaypointSelectionFlag* flag, bool newMode) override
    {
        m_owner = &owner;
        EXPECT_NE(flag, nullptr);
        Log(newMode ? QStringLiteral("setup new") : QStringLiteral("setup edit"));
    }
    void LoadName(const QString& name) override { Log(QStringLiteral("name ") + name); }
    void LoadWaypoint(const tPositionEntryData& waypoint) override
    {
        Log(QStringLiteral("waypoint ") + waypoint.name);
    }
    // Turns the radians back into degrees with three decimals, so that 21 * kDegree and -91 *
    // kDegree give "point 21.000 -91.000" and can be compared as text without rounding noise. The
    // height is read, but not logged.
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
    // Answers whether the dialog closed. With refuse set, the request is logged and the dialog
    // stays open. Otherwise done() hides it first and the owner is refreshed after that, so the
    // owner meets a dialog that is already gone when it brings its own window back.
    bool Close() override
    {
        Log(QStringLiteral("close"));
        if (refuse) {
            return false;
        }
        done(QDialog::Rejected);
        if (m_owner != nullptr) {
            (void)m_owner->RefreshAfterDialog();
        }
        return true;
    }
    // Unlike Close, this takes no notice of refuse and does not call the owner. The empty result
    // says that there is no half-entered waypoint to hand to Restore later.
    std::optional<tKeptWaypoint> CloseUnattended() override
    {
        Log(QStringLiteral("close unattended"));
        done(QDialog::Rejected);
        return std::nullopt;
    }
    void Restore(const tKeptWaypoint& kept) override
    {
        Log(QStringLiteral("restore ") + kept.name);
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
    // Set by a test to make Close answer false, as a dialog does that will not be closed yet.
    bool refuse = false;

private:
    // Puts the window kind in front of the entry, because both dialogs write to one log: the New
    // dialog gives "9 setup new", the Edit dialog "10 setup edit".
    void Log(const QString& text) { m_log.push_back(QString::number(m_kind) + u' ' + text); }

    int m_kind;
    std::vector<QString>& m_log;
    // Null until Setup has run, which is why Close tests it. The dialog does not own it.
    tWaypointDialogOwner* m_owner = nullptr;
};

/// Drives the modal dialogs that come, one step each in order: a step
/// takes the dialog and answers whether it was the one it drives. A dialog
/// is driven once it is ready for a user (shown and active, its focus
/// given), so that a step meets it in the state a user meets it, whatever
/// the machine's speed; a step is done when its dialog closed. One that
/// leaves its dialog open fails the test (whose dialogs the test main then
/// ends) instead of leaving it to wait for a user.
class tModalDriver
{
public:
    using tStep = std::function<bool(QWidget&)>;

    // The timer fires every 10 ms, but only while an event loop runs, which during a command is
    // the loop of the modal dialog itself. The driver must therefore be built before the command
    // and live until the command returns.
    explicit tModalDriver(std::vector<tStep> steps)
        : m_steps(std::move(steps))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start(10);
    }
    // Counts finished steps: one that left its dialog open, or whose dialog never came, is missing
    // here. Tests compare it with the number of steps they gave.
    [[nodiscard]] std::size_t Done() const { return m_next; }

private:
    void Tick()
    {
        // Guarded, because a step may destroy the dialog it closes, and the pointer is looked at
        // again after the step.
        const QPointer<QWidget> modal = QApplication::activeModalWidget();
        // Each of these conditions leaves the step waiting for a later tick. The comparison with
        // m_driven keeps the next step from being spent on a dialog that was already driven and is
        // still the active one.
        if (modal.isNull() || m_next >= m_steps.size() || modal == m_driven || !modal->isVisible()
            || !modal->isActiveWindow()) {
            return;
        }
        // A step that answers false did not recognise the dialog. It stays the next step and is
        // tried again on later ticks, so the dialogs have to come in the order of the steps.
        if (!m_steps[m_next](*modal)) {
            return;
        }
        // Noted before the check below, so that a dialog left open is reported once and not again
        // on each tick.
        m_driven = modal;
        if (!modal.isNull() && modal->isVisible()) {
            ADD_FAILURE() << "step " << m_next + 1 << " left its dialog open";
            return;
        }
        ++m_next;
    }

    std::vector<tStep> m_steps;
    // Index of the step that waits for its dialog. Once it equals the number of steps, Tick leaves
    // further dialogs alone.
    std::size_t m_next = 0;
    QPointer<QWidget> m_driven;  // the dialog driven last, while it lives
    QTimer m_timer;
};

// Makes a step for dialogs of type T. A dialog of another type is left untouched and answered with
// false. The function is copied into the step and has to close the dialog itself, by accept or
// reject, or Tick reports it as left open.
template <class T>
tModalDriver::tStep Drive(std::function<void(T&)> drive)
{
    return [drive](QWidget& widget) {
        T* dialog = dynamic_cast<T*>(&widget);
        if (dialog == nullptr) {
            return false;
        }
        drive(*dialog);
        return true;
    };
}

/// Types `path` into the file dialog's name field, as a user does. (Qt's
/// selectFile leaves the field as it is while it has the focus, and the
/// dialog then goes on with the name it offered.)
void EnterFileName(QFileDialog& dialog, const QString& path)
{
    // This is the object name of the line edit in Qt's own file dialog; a native dialog has no
    // such child. The assertion below returns from this helper alone, so a caller still goes on to
    // close its dialog.
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    name->setText(path);
}

// The path is captured by value, because the step runs later, from the driver's timer.
template <class T>
tModalDriver::tStep ChooseFile(const QString& path)
{
    return Drive<T>([path](T& dialog) {
        EnterFileName(dialog, path);
        dialog.accept();
    });
}

// A new program for each test, with the real windows apart from New and Edit Waypoint. The members
// start afresh with each test, but the settings behind GetCommonSettings() are reached through a
// global function and are not part of the fixture.
class WaypointManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ForgetLayout();
        // In place before the program starts, since boxes may come up during the start already and
        // would wait for a user.
        m_quiet.emplace();
        m_folder = velmor::test::MakeTempDir(QStringLiteral("waypoint-manager"));
        m_app = std::make_unique<tTestApp>();
        m_app->m_realKinds = true;
        m_app->m_registerKinds = [this](CWindowManager& windows) {
            for (const int kind : {CWindowManager::kNewWaypoint, CWindowManager::kEditWaypoint}) {
                // The factory gives the dialog away as a unique_ptr, so m_dialogs keeps bare
                // pointers that hold good only as long as the new owner keeps the dialogs. New
                // goes to slot 0 and Edit to slot 1.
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
        // EPSG 4326 is WGS 84 in latitude and longitude, so a test sees geographic coordinates
        // until it chooses another system.
        SetSystem(CtCoordinateSystem::FromEpsg(4326));
    }

    void TearDown() override
    {
        // Thawed before the program ends, because nothing can be created or removed in a frozen
        // folder. A test that was skipped or that stopped at a failed assertion comes through here
        // too.
        if (m_frozen) {
            Freeze(false);
        }
        (void)m_app->ExitInstance();
        // The program goes before the recorder, which still has to catch the boxes of the exit.
        m_app.reset();
        m_quiet.reset();
    }

    static void SetSystem(const CtCoordinateSystem& system)
    {
        // The settings take ownership of the system they are given, so each call hands over a copy
        // of its own.
        GetCommonSettings().GetCoordSysSettings().SetCoordinateSystem(
            std::make_unique<CtCoordinateSystem>(system));
    }

    CWaypointManager& Manager() const { return m_app->GetDocument()->GetWaypointManager(); }
    CWaypointList& List() const { return Manager().GetList(); }

    [[nodiscard]] QString Path(const QString& name) const { return m_folder + u'/' + name; }

    /// A waypoint file of our own writer with waypoints Pn at (25 + n - 1,
    /// -100 - n + 1) degrees, 12:(n - 1) UTC on 1 March 2024.
    void MakeFile(const QString& path, int count)
    {
        // Uses a list of its own, apart from the program's, with its scratch folder outside
        // m_folder, and closes it at the end so that the file is ready when the program opens it.
        // A count of 2 gives P1 at 25 north, 100 west, height 0, 12:00, and P2 at 26 north, 101
        // west, height 10, 12:01.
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
        ASSERT_TRUE(list.Close());
    }

    /// Runs a command whose file dialog of type T takes `path` (empty:
    /// Cancel); `seen` gets the name the dialog offered.
    template <class T>
    void RunWithFile(int command, const QString& path, QString* seen = nullptr)
    {
        // The step is prepared first and runs from inside RouteCommand, while the dialog's loop
        // holds the command. The offered name is read before anything is typed; value(0) gives an
        // empty string when the dialog offers none.
        const tModalDriver driver({Drive<T>([path, seen](T& dialog) {
            if (seen != nullptr) {
                *seen = dialog.GetRecentPaths().value(0);
            }
            if (path.isEmpty()) {
                dialog.reject();
            } else {
                EnterFileName(dialog, path);
                dialog.accept();
            }
        })});
        // True is expected after Cancel as well: it says that the command was taken, not that a
        // file was opened. The count below tells that the dialog really came and was closed by the
        // step.
        EXPECT_TRUE(m_frame->RouteCommand(command));
        EXPECT_EQ(driver.Done(), 1U);
    }

    /// The folder of `path` read-only to everyone, root included, or back.
    bool Freeze(bool on)
    {
        // Set before chattr runs and whatever it answers, so that TearDown tries to undo a freeze
        // that failed as well.
        m_frozen = on;
        // The immutable flag needs both the rights and a file system that supports it, so a caller
        // skips its test when this answers false.
        return QProcess::execute(QStringLiteral("chattr"),
                                 {on ? QStringLiteral("+i") : QStringLiteral("-i"), m_folder})
               == 0;
    }

    // Null when the window has no view or one of another type, so tests assert on the result
    // before they use it. It is looked up anew each time, as the window may have been closed and
    // opened in between.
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

// One program runs through all the steps, each building on the last: New leaves first.wpt open,
// and the symbolic link, the refused Open and the accepted Open all start from that.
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
    // The link has another path than the open file, so a comparison of the two strings alone would
    // not find that they are the same file.
    ASSERT_TRUE(QFile::link(first, link));
    RunWithFile<tLarunSelectWaypointFileDialog>(kOpenCommand, link);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(List().GetPath(), first);

    // Another file: the close question decides.
    boxes.Answer(plat::IDNO);
    RunWithFile<tLarunSelectWaypointFileDialog>(kOpenCommand, second);
    ASSERT_EQ(boxes.Boxes().size(), 1U);
    // The question names the file that would be closed, first.wpt, and not the one just chosen.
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
    // Without an open file there is nothing to close, so the command must be disabled as well as
    // done.
    EXPECT_FALSE(IsEnabled(*m_frame, kCloseCommand));
}

// Puts the manager's questions directly, without commands or windows: first with no file, then
// with a changed one, and last with a file whose waypoints are all deleted.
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
    // The added waypoint makes the list modified, which the question about saving changes depends
    // on.
    ASSERT_TRUE(List().Add(CWaypoint()));
    // One answer is given to both questions. Yes appends the import and saves, No imports to a new
    // file and lets the session end without saving, and Cancel stops either.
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
        // Saving clears the modified state, so it is gone after Yes and still there after No and
        // Cancel. The Add below sets it again for the next round.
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
    ASSERT_TRUE(List().Open(path))
        << (boxes.Boxes().size() > before ? boxes.Boxes().back().text.toStdString()
                                          : std::string("no box"));
    // 1 waypoint from MakeFile, 1 added before the loop and 1 in each of its 3 rounds make 5.
    // Those that No and Cancel left unsaved are among them, because the last Yes saved the whole
    // list.
    EXPECT_EQ(List().GetCount(), 5);
    // A file without live waypoints takes the import without a question.
    for (std::int32_t i = 0; i < List().GetCount(); ++i) {
        // Deleting marks a waypoint and leaves it in its place, so the indexes do not shift under
        // the loop and the live count ends at 0.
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
    // The file has to be written before the freeze, as nothing new can be created in the folder
    // afterwards.
    MakeFile(path, 2);
    if (!Freeze(true)) {
        GTEST_SKIP() << "chattr cannot make the folder read-only here";
    }
    plat::MessageBoxRecorder boxes;
    ASSERT_TRUE(List().Open(path));
    ASSERT_TRUE(List().IsReadOnly());
    // A read-only list cannot take an import, so the answer is Cancel, with a message in place of
    // the question about the mode.
    EXPECT_EQ(Manager().AskImportMode(m_frame), CWaypointManager::kImportCancel);
    EXPECT_EQ(boxes.Boxes().back().text, LoadResString(str::kMessageWaypointsReadOnly));
    // A read-only list still accepts changes in memory. They cannot reach the file, and that is
    // what the warning is about.
    ASSERT_TRUE(List().Delete(0));
    const QString warning =
        FormatMessage(LoadResString(str::kQuestionDropReadOnlyWaypoints), {path});
    // At shutdown as on the command: No keeps the file and refuses.
    boxes.Answer(plat::IDNO);
    EXPECT_FALSE(m_app->GetDocument()->QueryClose());
    EXPECT_EQ(boxes.Boxes().back().text, warning);
    EXPECT_TRUE(List().IsOpen());
    boxes.Answer(plat::IDNO);
    // The command counts as taken although the file stays open, so the outcome has to be read from
    // IsOpen.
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
    // The expected text is built by replacing "%s" in the resource with the path, so the whole
    // path must appear in the box.
    EXPECT_EQ(
        boxes.Boxes()[0].text,
        LoadResString(str::kMessageWaypointFileMissing).replace(QStringLiteral("%s"), missing));
    // A letter outside ASCII and a name that exists: the path must come through unchanged and
    // bring no further box.
    const QString path = Path(QString::fromUtf8("Zürich.wpt"));
    MakeFile(path, 3);
    EXPECT_TRUE(Manager().OpenFromCommandLine(path));
    EXPECT_EQ(List().GetPath(), path);
    EXPECT_TRUE(m_windows->IsOpen(CWindowManager::kWaypointProperties));
    EXPECT_EQ(boxes.Boxes().size(), 1U);
}

TEST_F(WaypointManagerTest, WaypointPropertiesListsTheLiveWaypointsAndShowsTheSelectedOne)
{
    plat::MessageBoxRecorder boxes;
    const QString path = Path(QStringLiteral("shown.wpt"));
    MakeFile(path, 4);
    // The half hour in the offset matters: code that counted in whole hours would show a wrong
    // time further down.
    GetTimeManager().SetTimeZone(
        CtTimeZone(QStringLiteral("India"), CtTimeSpan::FromParts(0, 5, 30, 0)));
    ASSERT_TRUE(Manager().OpenFromCommandLine(path));
    CWaypointManagerView* view = View();
    ASSERT_NE(view, nullptr);
    // Pins the number of notifications the view listens to. A subscription added to or dropped
    // from the view has to be matched here.
    EXPECT_EQ(view->GetSubscriptionCount(), 7);
    // Deleted in the list directly, behind the view's back. The refresh below then rebuilds the
    // rows.
    ASSERT_TRUE(List().Delete(1));
    ASSERT_TRUE(view->RefreshAfterDialog());
    m_app->GetDocument()->GetSelectionManager().SelectWaypoint(0);
    // The deleted second waypoint is no row; the others keep their indexes.
    EXPECT_EQ(view->GetRowMap(), (std::vector<std::int32_t>{0, 2, 3}));
    EXPECT_EQ(view->GetListBox().count(), 3);
    EXPECT_EQ(view->GetListBox().item(1)->text(), QStringLiteral("P3"));
    // With rows for indexes 0, 2 and 3, the deleted index 1 leads to row 1, where index 2 now
    // stands, index 3 leads to row 2, and index 9, past the end, to the last row, 2.
    EXPECT_EQ(view->RowOfIndex(1), 1);
    EXPECT_EQ(view->RowOfIndex(3), 2);
    EXPECT_EQ(view->RowOfIndex(9), 2);
    EXPECT_TRUE(view->windowTitle().contains(QStringLiteral("shown.wpt")));
    // Row 0 is selected, and so is its waypoint.
    CSelectionManager& selection = m_app->GetDocument()->GetSelectionManager();
    EXPECT_EQ(selection.GetSelectedWaypointIndex(), 0);
    EXPECT_EQ(view->GetStaticText(CWaypointManagerView::kName), QStringLiteral("P1"));
    EXPECT_EQ(view->GetStaticText(CWaypointManagerView::kCaptionFirst),
              QStringLiteral("Latitude:"));
    EXPECT_EQ(view->GetStaticText(CWaypointManagerView::kCaptionSecond),
              QStringLiteral("Longitude:"));
    EXPECT_EQ(view->GetStaticText(CWaypointManagerView::kValueFirst),
              QString::fromUtf8("25°00'00.00000\" N"));
    EXPECT_EQ(view->GetStaticText(CWaypointManagerView::kValueSecond),
              QString::fromUtf8("100°00'00.00000\" W"));
    // P1 is stored with height 0, so the value shown is a converted height and not the stored
    // number.
    EXPECT_EQ(view->GetStaticText(CWaypointManagerView::kValueThird), QStringLiteral("16.250 m"));
    // 12:00 UTC on the program's clock, 5:30 ahead.
    EXPECT_EQ(view->GetStaticText(CWaypointManagerView::kDate), QStringLiteral("1 Mar 2024"));
    // 12:00 plus 5:30 is 17:30, and the date stays 1 March, since midnight is not passed.
    EXPECT_EQ(view->GetStaticText(CWaypointManagerView::kTime), QStringLiteral("17:30:00"));

    // UTM 14N: easting first, northing first once the order is swapped.
    SetSystem(CtCoordinateSystem::Utm(14, true));
    EXPECT_EQ(view->GetStaticText(CWaypointManagerView::kCaptionFirst), QStringLiteral("Easting:"));
    // The same point in metres. The zone's central meridian is 99 west and carries the easting
    // 500000; P1 lies one degree west of it, so its easting is smaller. No refresh is called: the
    // view follows the setting by itself.
    EXPECT_EQ(view->GetStaticText(CWaypointManagerView::kValueFirst),
              QStringLiteral("399086.973 m"));
    GetCommonSettings().GetDisplayStyle().SetCoordinateOrderSwapped(true);
    // The swap has to move the captions and the values together: 399086.973 goes from the first
    // place to the second, still under "Easting:".
    EXPECT_EQ(view->GetStaticText(CWaypointManagerView::kCaptionFirst),
              QStringLiteral("Northing:"));
    EXPECT_EQ(view->GetStaticText(CWaypointManagerView::kCaptionSecond),
              QStringLiteral("Easting:"));
    EXPECT_EQ(view->GetStaticText(CWaypointManagerView::kValueFirst),
              QStringLiteral("2765319.944 m"));
    EXPECT_EQ(view->GetStaticText(CWaypointManagerView::kValueSecond),
              QStringLiteral("399086.973 m"));
    // A place the zone cannot show.
    CWaypoint far;
    // Read from the list first, so that the record passed to Update is still that of index 3. The
    // meridian is 99 west, and -99 + 90 gives the longitude of -9 set below.
    ASSERT_TRUE(List().GetWaypoint(far, 3));
    // A quarter of the Earth from the zone's meridian, on the equator.
    far.point = {0.0, -9 * kDegree, 0.0};
    ASSERT_TRUE(List().Update(far));
    selection.SelectWaypoint(3);
    // Index 3 stands in row 2, because index 1 is deleted and has no row.
    EXPECT_EQ(view->GetListBox().currentRow(), 2);
    for (const int id : {CWaypointManagerView::kValueFirst, CWaypointManagerView::kValueSecond,
                         CWaypointManagerView::kValueThird}) {
        EXPECT_EQ(view->GetStaticText(id), LoadResString(str::kTextNoCoordinate));
    }
    // Put back, because the setting is reached through a global function and not through this
    // test's program object.
    GetCommonSettings().GetDisplayStyle().SetCoordinateOrderSwapped(false);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(WaypointManagerTest, AClickOnARowSelectsItsWaypoint)
{
    plat::MessageBoxRecorder boxes;
    const QString path = Path(QStringLiteral("clicked.wpt"));
    MakeFile(path, 3);
    ASSERT_TRUE(Manager().OpenFromCommandLine(path));
    CWaypointManagerView* view = View();
    ASSERT_NE(view, nullptr);
    CSelectionManager& selection = m_app->GetDocument()->GetSelectionManager();
    // Row 0 is selected from the start, so the loop clicks rows 2 and 1: each click then has to
    // change something. Nothing is deleted here, so rows and indexes are the same.
    ASSERT_EQ(selection.GetSelectedWaypointIndex(), 0);
    QListWidget& list = view->GetListBox();
    for (const int row : {2, 1}) {
        // visualItemRect is in the viewport's coordinates, so the click is sent to the viewport
        // and not to the list widget around it.
        const QRect rect = list.visualItemRect(list.item(row));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
        EXPECT_EQ(list.currentRow(), row);
        EXPECT_EQ(selection.GetSelectedWaypointIndex(), row);
        EXPECT_EQ(view->GetStaticText(CWaypointManagerView::kName),
                  QStringLiteral("P%1").arg(row + 1));
    }
    SaveScreen(QStringLiteral("screen-waypoint-properties-click"));
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(WaypointManagerTest, DeletingARowAsksAndSelectsTheNextOne)
{
    plat::MessageBoxRecorder boxes;
    const QString path = Path(QStringLiteral("deleted.wpt"));
    MakeFile(path, 3);
    ASSERT_TRUE(Manager().OpenFromCommandLine(path));
    CWaypointManagerView* view = View();
    ASSERT_NE(view, nullptr);
    CSelectionManager& selection = m_app->GetDocument()->GetSelectionManager();
    auto* edit = static_cast<QPushButton*>(view->GetControl(CWaypointManagerView::kEdit));
    // In a list that can be changed, Edit is the default button. The test of the read-only list
    // expects the opposite.
    EXPECT_TRUE(edit->isDefault());

    // No keeps it.
    selection.SelectWaypoint(2);
    boxes.Answer(plat::IDNO);
    view->DeleteWaypoint();
    ASSERT_EQ(boxes.Boxes().size(), 1U);
    EXPECT_EQ(boxes.Boxes()[0].text,
              FormatMessage(LoadResString(str::kQuestionDeleteWaypoint), {QStringLiteral("P3")}));
    EXPECT_EQ(view->GetListBox().count(), 3);
    // The last row goes: the row before it is selected, in the selection too.
    view->DeleteWaypoint();
    // The second question got no answer of its own and the row still went, so the No given above
    // served for one box. Index 2 was the last row, and the selection falls back to row 1.
    EXPECT_EQ(view->GetRowMap(), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(view->GetListBox().currentRow(), 1);
    EXPECT_EQ(selection.GetSelectedWaypointIndex(), 1);
    CWaypoint gone;
    // The deleted waypoint can still be read at its old index and tells by its mark that it is
    // gone.
    ASSERT_TRUE(List().GetWaypoint(gone, 2));
    EXPECT_TRUE(gone.IsDeleted());
    // The map's delete reaches the same operation.
    selection.SelectWaypoint(0);
    // Called through the interface type tWaypointListView, which is the way in that does not
    // depend on the concrete view.
    static_cast<tWaypointListView*>(view)->DeleteSelectedWaypoints();
    // From here on, row and index differ: the one remaining row is row 0, but it holds index 1,
    // and the selection must report 1.
    EXPECT_EQ(view->GetRowMap(), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(selection.GetSelectedWaypointIndex(), 1);
    view->DeleteWaypoint();
    // With the last waypoint gone, the details have to be cleared and both buttons disabled, as
    // there is no current waypoint they could act on.
    EXPECT_EQ(view->GetListBox().count(), 0);
    EXPECT_TRUE(view->GetStaticText(CWaypointManagerView::kName).isEmpty());
    EXPECT_FALSE(view->GetControl(CWaypointManagerView::kEdit)->isEnabled());
    EXPECT_FALSE(view->GetControl(CWaypointManagerView::kDelete)->isEnabled());
    EXPECT_EQ(List().GetLiveCount(), 0);
}

TEST_F(WaypointManagerTest, AReadOnlyListEditsOnlyByItsButton)
{
    const QString path = Path(QStringLiteral("read-only.wpt"));
    MakeFile(path, 2);
    if (!Freeze(true)) {
        GTEST_SKIP() << "chattr cannot make the folder read-only here";
    }
    ASSERT_TRUE(Manager().OpenFromCommandLine(path));
    CWaypointManagerView* view = View();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsReadOnly());
    auto* edit = static_cast<QPushButton*>(view->GetControl(CWaypointManagerView::kEdit));
    // Edit must not be the default button here, so that the Enter key does not open the dialog by
    // accident.
    EXPECT_FALSE(edit->isDefault());
    // The signal is emitted directly, which tests the handler without depending on the timing of a
    // real double click.
    emit view->GetListBox().itemDoubleClicked(view->GetListBox().item(0));
    EXPECT_FALSE(m_windows->IsOpen(CWindowManager::kEditWaypoint));
    edit->click();
    EXPECT_TRUE(m_windows->IsOpen(CWindowManager::kEditWaypoint));
    // The windows are closed before the file, since they show its waypoints, and the folder is
    // thawed last.
    ASSERT_TRUE(Manager().CloseWaypointWindows());
    List().CloseFile();
    ASSERT_TRUE(Freeze(false));
}

TEST_F(WaypointManagerTest, TheWaypointDialogsFollowTheViewTheSelectionAndTheSettings)
{
    plat::MessageBoxRecorder boxes;
    const QString path = Path(QStringLiteral("dialogs.wpt"));
    MakeFile(path, 2);
    ASSERT_TRUE(Manager().OpenFromCommandLine(path));
    CWaypointManagerView* view = View();
    ASSERT_NE(view, nullptr);
    QWidget* frame = m_windows->GetWindow(CWindowManager::kWaypointProperties);
    CSelectionManager& selection = m_app->GetDocument()->GetSelectionManager();

    // New: the frame goes while the dialog is open and comes back after.
    static_cast<QPushButton*>(view->GetControl(CWaypointManagerView::kNew))->click();
    ASSERT_TRUE(m_windows->IsOpen(CWindowManager::kNewWaypoint));
    // Slot 0 holds the dialog the factory made for kNewWaypoint. The reference is good as long as
    // the window manager keeps that dialog, also while it is hidden.
    tRecordingDialog& created = *m_dialogs[0];
    EXPECT_FALSE(frame->isVisible());
    ASSERT_EQ(m_dialogLog.size(), 2U);
    EXPECT_EQ(m_dialogLog[0], QStringLiteral("9 setup new"));
    EXPECT_TRUE(m_dialogLog[1].startsWith(QStringLiteral("9 name ")));
    // "9 name " is 7 characters long, so the name offered for the new waypoint has 8.
    EXPECT_EQ(m_dialogLog[1].size(), 7 + 8);
    tPositionEntryData record;
    record.name = QStringLiteral("Added");
    record.point = {20 * kDegree, -90 * kDegree, 5.0};
    // Added through the owner that Setup received, as the Save of a dialog would do it, so the
    // view's side is tested without the real dialog.
    ASSERT_TRUE(created.Owner()->AddWaypoint(record));
    EXPECT_EQ(List().GetCount(), 3);
    // A default-constructed position has to count as no position given.
    EXPECT_TRUE(created.Owner()->IsPositionUnset(CtPosition()));

    // A point selected while the box is checked fills the open dialog; the
    // map's lock is taken once however often the box is set.
    tMapState& state = *GetMapState();
    const std::int32_t locks = state.GetLockCount();
    Manager().SetPositionFromSelection(true);
    Manager().SetPositionFromSelection(true);
    // One lock for two calls. The single release below brings the count back, so the lock follows
    // the state of the box and not the number of calls.
    EXPECT_EQ(state.GetLockCount(), locks + 1);
    CtPosition picked(CtCoordinateSystem::FromEpsg(4326));
    ASSERT_TRUE(picked.SetLatLongHeight(21 * kDegree, -91 * kDegree, 0));
    m_dialogLog.clear();
    selection.SelectPoint(&picked);
    EXPECT_EQ(m_dialogLog, std::vector<QString>{QStringLiteral("9 point 21.000 -91.000")});
    Manager().SetPositionFromSelection(false);
    EXPECT_EQ(state.GetLockCount(), locks);

    // Settings reach the dialog.
    m_dialogLog.clear();
    GetCommonSettings().GetDisplayStyle().SetCoordinateOrderSwapped(true);
    GetCommonSettings().GetDisplayStyle().SetCoordinateOrderSwapped(false);
    SetSystem(CtCoordinateSystem::Utm(14, true));
    // Each change gives one entry: two for the swap set and taken back, and one for the system.
    // Text equality also shows that nothing else was sent to the dialog.
    EXPECT_EQ(m_dialogLog,
              (std::vector<QString>{QStringLiteral("9 style"), QStringLiteral("9 style"),
                                    QStringLiteral("9 system")}));

    // The dialog closes: the frame comes back with the new row selected.
    ASSERT_TRUE(created.Close());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(view->GetListBox().count(), 3);
    EXPECT_EQ(view->GetListBox().currentRow(), 2);

    // Edit: the selected waypoint; a waypoint picked elsewhere while the
    // dialog stays open does not change the view's current one.
    selection.SelectWaypoint(0);
    m_dialogLog.clear();
    static_cast<QPushButton*>(view->GetControl(CWaypointManagerView::kEdit))->click();
    ASSERT_TRUE(m_windows->IsOpen(CWindowManager::kEditWaypoint));
    tRecordingDialog& edited = *m_dialogs[1];
    EXPECT_EQ(m_dialogLog, (std::vector<QString>{QStringLiteral("10 setup edit"),
                                                 QStringLiteral("10 waypoint P1")}));
    // From here the dialog refuses to close, so the selection may move on to index 1 while the
    // view has to stay at index 0, the waypoint being edited.
    edited.refuse = true;
    selection.SelectWaypoint(1);
    EXPECT_EQ(view->GetCurrentIndex(), 0);
    EXPECT_TRUE(m_windows->IsOpen(CWindowManager::kEditWaypoint));
    CtPosition moved(CtCoordinateSystem::FromEpsg(4326));
    ASSERT_TRUE(moved.SetLatLongHeight(22 * kDegree, -92 * kDegree, 7));
    // Saved while the selection points at index 1. The change must land on index 0, or an edit
    // would overwrite the wrong waypoint.
    ASSERT_TRUE(edited.Owner()->UpdateCurrentWaypoint(QStringLiteral("Moved"), moved));
    CWaypoint changed;
    ASSERT_TRUE(List().GetWaypoint(changed, 0));
    EXPECT_EQ(changed.name, QStringLiteral("Moved"));
    // 1e-12 radians is a few micrometres on the ground, so this checks that the value was stored
    // and not approximated.
    EXPECT_NEAR(changed.point.x, 22 * kDegree, 1e-12);
    // Let go, the next waypoint picked elsewhere closes the dialog and
    // shows the window again.
    edited.refuse = false;
    // The selection stood at 1, so choosing 0 is a real change, which makes the view ask the
    // dialog to close.
    selection.SelectWaypoint(0);
    EXPECT_FALSE(edited.isVisible());
    EXPECT_TRUE(m_windows->IsOpen(CWindowManager::kWaypointProperties));
}

TEST_F(WaypointManagerTest, AWaypointSelectedElsewhereOpensWaypointProperties)
{
    const QString path = Path(QStringLiteral("elsewhere.wpt"));
    MakeFile(path, 2);
    ASSERT_TRUE(Manager().OpenFromCommandLine(path));
    // Escape (Cancel) closes the window.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent to the view directly, so it does not depend on which window has the focus. The pending
    // events are run before the window is checked.
    QCoreApplication::sendEvent(View(), &escape);
    QCoreApplication::processEvents();
    ASSERT_FALSE(m_windows->IsOpen(CWindowManager::kWaypointProperties));
    // Opening the file had selected index 0, so index 1 is a new choice, and the window comes back
    // by the selection alone.
    m_app->GetDocument()->GetSelectionManager().SelectWaypoint(1);
    ASSERT_TRUE(m_windows->IsOpen(CWindowManager::kWaypointProperties));
    EXPECT_EQ(View()->GetListBox().currentRow(), 1);
}

TEST_F(WaypointManagerTest, TheWaypointFileOfTheCommandLineShowsItsWindow)
{
    // The program started again with "-W" and a file of our writer.
    const QString path = Path(QStringLiteral("command line.wpt"));
    // The name contains a space, and the path is passed as one argument, so it must not be split
    // on its way to the list.
    MakeFile(path, 3);
    (void)m_app->ExitInstance();
    // The first program ends completely before the second is made. m_frame still belongs to the
    // first, so the rest of this test goes through m_app and m_windows.
    m_app.reset();
    m_app = std::make_unique<tTestApp>();
    m_app->m_realKinds = true;
    plat::MessageBoxRecorder boxes;
    ASSERT_TRUE(m_app->InitInstance({QStringLiteral("-W"), path}));
    m_windows = m_app->GetWindowManager();
    for (const auto& box : boxes.Boxes()) {
        // The start may show boxes that have nothing to do with waypoints, so only one that names
        // this file counts as a failure.
        EXPECT_FALSE(box.text.contains(path)) << box.text.toStdString();
    }
    EXPECT_EQ(List().GetPath(), path);
    ASSERT_TRUE(m_windows->IsOpen(CWindowManager::kWaypointProperties));
    CWaypointManagerView* view = View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetListBox().count(), 3);
    QWidget* frame = m_windows->GetWindow(CWindowManager::kWaypointProperties);
    frame->resize(460, 260);
    // Lets the layout take up the new size before the picture is taken.
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->grab().save(velmor::test::OutputFolder()
                                   + QStringLiteral("/waypoint-properties.png")));
}

// Stands outside the fixture, which would put recording dialogs in place of the real ones. The
// whole way is covered: pick on the map, typed values, list, row, symbol and the file after the
// exit.
TEST(WaypointProgram, ANewWaypointTypedInTheRealDialogGetsARowAndAMapSymbol)
{
    ForgetLayout();
    plat::MessageBoxRecorder boxes;
    const QString folder = velmor::test::MakeTempDir(QStringLiteral("waypoint-program"));
    const QString path = folder + QStringLiteral("/typed.wpt");
    // A failed assertion inside the helper returns from the helper alone; this macro makes it stop
    // the test as well.
    ASSERT_NO_FATAL_FAILURE(WriteWaypointFile(path, {QStringLiteral("First")}));
    tTestApp app;
    app.m_realKinds = true;
    ASSERT_TRUE(app.InitInstance({QStringLiteral("-W"), path}));
    // Geographic coordinates, so that 20 and -90 typed further down are read as degrees.
    GetCommonSettings().GetCoordSysSettings().SetCoordinateSystem(
        std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::FromEpsg(4326)));
    GetCommonSettings().GetUnitsSettings().SetAltitudeReference(CtCoordinateSystem::kMeanSeaLevel);
    CWindowManager& windows = *app.GetWindowManager();
    ASSERT_TRUE(windows.Open(CWindowManager::kMap));
    CWaypointManager& manager = app.GetDocument()->GetWaypointManager();
    auto* view =
        dynamic_cast<CWaypointManagerView*>(windows.GetView(CWindowManager::kWaypointProperties));
    ASSERT_NE(view, nullptr);
    auto* artist =
        dynamic_cast<CWaypointArtist*>(app.GetDocument()->GetArtistManager().GetWaypointArtist());
    ASSERT_NE(artist, nullptr);
    EXPECT_NE(artist->FindItem(0), nullptr);

    // Boxes of the start are left out by counting from here. Whatever comes later is reported with
    // its text after Save.
    const std::size_t startBoxes = boxes.Boxes().size();
    static_cast<QPushButton*>(view->GetControl(CWaypointManagerView::kNew))->click();
    auto* dialog = dynamic_cast<CWaypointDialog*>(windows.GetWindow(CWindowManager::kNewWaypoint));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    QCoreApplication::processEvents();
    // The picking windows are tool windows of the main frame, so that a
    // pick on the map leaves them above it.
    QWidget* mainFrame = app.GetMainFrame();
    for (const int kind : {CWindowManager::kNewWaypoint, CWindowManager::kEditWaypoint,
                           CWindowManager::kAddVector, CWindowManager::kEditVector}) {
        const QWidget* window = windows.GetWindow(kind);
        ASSERT_NE(window, nullptr) << kind;
        EXPECT_EQ(window->parentWidget(), mainFrame) << kind;
        EXPECT_EQ(window->windowType(), Qt::Tool) << kind;
    }
    dialog->GetItem<QAbstractButton>(CWaypointDialog::kMapBox)->click();
    auto* map = dynamic_cast<CMapView*>(windows.GetView(CWindowManager::kMap));
    ASSERT_NE(map, nullptr);
    // A place off the data: its coordinates, on mean sea level (the
    // ellipsoid's 0 was shown as a height below it).
    QTest::mouseClick(&map->GetMapWindow(), Qt::LeftButton, {}, QPoint(12, 12));
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible());
    // The pick must have filled the latitude field, which the test has not touched yet.
    EXPECT_FALSE(dialog->GetItem<QLineEdit>(CWaypointDialog::kEdits[0])->text().isEmpty());
    EXPECT_TRUE(dialog->GetItem<QLineEdit>(CWaypointDialog::kEdits[2])->text().startsWith(u"0.00"))
        << dialog->GetItem<QLineEdit>(CWaypointDialog::kEdits[2])->text().toStdString();
    SaveScreen(QStringLiteral("screen-new-waypoint-pick"));
    ASSERT_NE(dialog->windowHandle(), nullptr);
    // The window system has to know the main frame as the parent too, or it may put the dialog
    // behind the frame on a click.
    EXPECT_EQ(dialog->windowHandle()->transientParent(), mainFrame->windowHandle());
    EXPECT_TRUE(
        dialog->grab().save(velmor::test::OutputFolder() + QStringLiteral("/new-waypoint.png")));
    // Sets a field's text after giving it the focus, so the field before loses the focus as it
    // does when a user moves on. The values picked on the map are replaced.
    const auto type = [dialog](int id, const QString& text) {
        auto* edit = dialog->GetItem<QLineEdit>(id);
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->setText(text);
    };
    type(CWaypointDialog::kNameEdit, QStringLiteral("Typed"));
    type(CWaypointDialog::kEdits[0], QStringLiteral("20"));
    type(CWaypointDialog::kEdits[1], QStringLiteral("-90"));
    type(CWaypointDialog::kEdits[2], QStringLiteral("5"));
    dialog->GetItem<QAbstractButton>(CWaypointDialog::kSaveButton)->click();
    for (std::size_t i = startBoxes; i < boxes.Boxes().size(); ++i) {
        ADD_FAILURE() << boxes.Boxes()[i].text.toStdString();
    }
    // "First" from the file and "Typed" from the dialog make 2, so the new waypoint is at index 1.
    ASSERT_EQ(manager.GetList().GetCount(), 2);
    CWaypoint typed;
    ASSERT_TRUE(manager.GetList().GetWaypoint(typed, 1));
    EXPECT_EQ(typed.name, QStringLiteral("Typed"));
    // 1e-9 radians is about 6 mm on the ground, enough room for the way from text to radians.
    EXPECT_NEAR(typed.point.x, 20 * kDegree, 1e-9);
    EXPECT_NEAR(typed.point.y, -90 * kDegree, 1e-9);
    EXPECT_NE(artist->FindItem(1), nullptr);
    // Save in the New dialog does not close it, so it is closed here, and the rows are counted
    // after that.
    ASSERT_TRUE(dialog->Close());
    EXPECT_EQ(view->GetListBox().count(), 2);
    EXPECT_EQ(view->GetListBox().currentRow(), 1);
    EXPECT_TRUE(windows.GetWindow(CWindowManager::kWaypointProperties)->isVisible());
    (void)app.ExitInstance();
    // Saved at exit without a question.
    tFileLocations locations;
    locations.SetDataDirectory(folder);
    // A separate list reads the file from the disk, so the count shows what was saved and not what
    // the ended program had in memory.
    CWaypointList reread(locations);
    ASSERT_TRUE(reread.Open(path));
    EXPECT_EQ(reread.GetLiveCount(), 2);
}

// Save in Edit Waypoint changes the selected waypoint, whose reselection
// closes the dialog: it closes saved, without asking whether to save.
TEST(WaypointProgram, AnEditSavedInTheRealDialogAsksNothing)
{
    ForgetLayout();
    plat::MessageBoxRecorder boxes;
    const QString folder = velmor::test::MakeTempDir(QStringLiteral("waypoint-edit"));
    const QString path = folder + QStringLiteral("/edited.wpt");
    ASSERT_NO_FATAL_FAILURE(WriteWaypointFile(path, {QStringLiteral("First")}));
    tTestApp app;
    app.m_realKinds = true;
    ASSERT_TRUE(app.InitInstance({QStringLiteral("-W"), path}));
    CWindowManager& windows = *app.GetWindowManager();
    auto* view =
        dynamic_cast<CWaypointManagerView*>(windows.GetView(CWindowManager::kWaypointProperties));
    ASSERT_NE(view, nullptr);
    // Boxes of the start are not part of this test; those after this point are.
    const std::size_t startBoxes = boxes.Boxes().size();
    view->GetListBox().setCurrentRow(0);
    static_cast<QPushButton*>(view->GetControl(CWaypointManagerView::kEdit))->click();
    auto* dialog = dynamic_cast<CWaypointDialog*>(windows.GetWindow(CWindowManager::kEditWaypoint));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    auto* name = dialog->GetItem<QLineEdit>(CWaypointDialog::kNameEdit);
    name->setFocus();
    name->setText(QStringLiteral("Renamed"));
    dialog->GetItem<QAbstractButton>(CWaypointDialog::kSaveButton)->click();
    // Reports each box with its text, so that a question about saving is named in the failure.
    for (std::size_t i = startBoxes; i < boxes.Boxes().size(); ++i) {
        ADD_FAILURE() << boxes.Boxes()[i].text.toStdString();
    }
    // Closed by Save itself: the test never calls Close.
    EXPECT_FALSE(dialog->isVisible());
    CWaypoint edited;
    ASSERT_TRUE(app.GetDocument()->GetWaypointManager().GetList().GetWaypoint(edited, 0));
    EXPECT_EQ(edited.name, QStringLiteral("Renamed"));
    (void)app.ExitInstance();
}

TEST_F(WaypointManagerTest, AnImportMakesANewFileOrAddsToTheOpenOne)
{
    plat::MessageBoxRecorder boxes;
    const QString fixtures = velmor::test::FixtureDir(QStringLiteral("views/waypoints"));
    const QString cities = Path(QStringLiteral("cities.csv"));
    const QString utm = Path(QStringLiteral("cities-utm.txt"));
    // Copied into the test's folder, so that the name offered for the new list, built next to the
    // source, falls there and not among the fixtures.
    ASSERT_TRUE(QFile::copy(fixtures + QStringLiteral("/mexico-cities.csv"), cities));
    ASSERT_TRUE(QFile::copy(fixtures + QStringLiteral("/mexico-cities-utm14n.csv"), utm));
    const QString target = Path(QStringLiteral("cities.wpt"));
    QString offered;
    {
        // A new list: the text file, the current system, the file name.
        tModalDriver driver(
            {ChooseFile<tLarunSelectASCIIWaypointFileDialog>(cities),
             Drive<CSelectCoordSysDialog>([](CSelectCoordSysDialog& dialog) { dialog.accept(); }),
             Drive<tLarunNewWaypointFileDialog>([&offered, target](auto& dialog) {
                 offered = dialog.GetRecentPaths().value(0);
                 EnterFileName(dialog, target);
                 dialog.accept();
             })});
        // All three dialogs come and go inside this one call. The driver ends with its block,
        // because a second one alive beside it would act on the same dialogs.
        EXPECT_TRUE(m_frame->RouteCommand(kImportCommand));
        EXPECT_EQ(driver.Done(), 3U);
    }
    // The offered name is that of the text file with the ending changed: cities.csv gives
    // cities.wpt.
    EXPECT_EQ(offered, Path(QStringLiteral("cities.wpt")));
    EXPECT_TRUE(boxes.Boxes().empty());
    ASSERT_TRUE(List().IsOpen());
    EXPECT_EQ(List().GetPath(), target);
    EXPECT_EQ(List().GetLiveCount(), 36);
    // The imported waypoints are in the list but not saved yet.
    EXPECT_TRUE(List().IsModified());
    EXPECT_TRUE(m_windows->IsOpen(CWindowManager::kWaypointProperties));
    EXPECT_EQ(View()->GetListBox().count(), 36);
    EXPECT_EQ(GetCommonSettings().GetFileLocations().GetLastWaypointFiles().GetFirstPath(), target);

    // Added to the open file, read in UTM 14N: the same places again.
    {
        boxes.Answer(plat::IDYES);
        tModalDriver driver({ChooseFile<tLarunSelectASCIIWaypointFileDialog>(utm),
                             Drive<CSelectCoordSysDialog>([](CSelectCoordSysDialog& dialog) {
                                 const CtCoordinateSystem zone = CtCoordinateSystem::Utm(14, true);
                                 // The kind has to be shown first, so that the zone is among the
                                 // systems that can be selected.
                                 dialog.ShowKind(CSelectCoordSysDialog::kUtm, zone);
                                 EXPECT_TRUE(dialog.SelectSystem(zone));
                                 dialog.accept();
                             })});
        EXPECT_TRUE(m_frame->RouteCommand(kImportCommand));
        // Two steps, not three: appending goes to the open file, so no name is asked for.
        EXPECT_EQ(driver.Done(), 2U);
    }
    ASSERT_EQ(boxes.Boxes().size(), 1U);
    EXPECT_EQ(boxes.Boxes()[0].text, LoadResString(str::kQuestionImportMode));
    ASSERT_EQ(List().GetLiveCount(), 72);
    EXPECT_EQ(View()->GetListBox().count(), 72);
    for (std::int32_t i = 0; i < 36; ++i) {
        CWaypoint geographic;
        CWaypoint grid;
        ASSERT_TRUE(List().GetWaypoint(geographic, i));
        // The second import follows the first in the same order, so index i + 36 is the same city
        // as index i. Equal places show that the grid coordinates were converted back to latitude
        // and longitude.
        ASSERT_TRUE(List().GetWaypoint(grid, i + 36));
        EXPECT_EQ(grid.name, geographic.name);
        // 1 mm on the Earth is about 1.6e-10 radians.
        EXPECT_NEAR(grid.point.x, geographic.point.x, 1.6e-10);
        EXPECT_NEAR(grid.point.y, geographic.point.y, 1.6e-10);
    }
    // Saved, the file holds them all.
    ASSERT_TRUE(Manager().QueryClose(m_frame, true));
    ASSERT_TRUE(List().Open(target));
    EXPECT_EQ(List().GetLiveCount(), 72);
    // The analyzer loses the driver's steps in their initializer list.
}  // NOLINT(clang-analyzer-cplusplus.NewDeleteLeaks)

/// The program's Map window over a waypoint file in UTM zone 14 north.
class WaypointMapTest : public WaypointManagerTest
{
protected:
    void SetUp() override
    {
        WaypointManagerTest::SetUp();
        // After the fixture's own SetUp, which sets EPSG 4326 last and would otherwise replace the
        // zone.
        SetSystem(CtCoordinateSystem::Utm(14, true));
    }

    CMapView& OpenMap()
    {
        // EXPECT and not ASSERT, since an assertion returns without a value and this method has to
        // return a reference.
        EXPECT_TRUE(m_windows->Open(CWindowManager::kMap));
        auto* view = m_windows->FindView<CMapView>();
        EXPECT_NE(view, nullptr);
        // A fixed size keeps the symbols at the same pixels whatever window size the layout gives.
        SetMapClientSize(*view, {400, 300});
        return *view;
    }
    CWaypointArtist* Artist() const
    {
        // Null if the document has no waypoint artist or one of another type; tests assert on it.
        return dynamic_cast<CWaypointArtist*>(
            m_app->GetDocument()->GetArtistManager().GetWaypointArtist());
    }
    QStringList MenuLines(CMapView& view)
    {
        // Gives one line for each entry: "-" for a separator, otherwise the command number and the
        // text, followed by " default", " disabled" and " bold" in that order where they apply. A
        // missing menu gives an empty list.
        std::unique_ptr<QMenu> menu = view.MakeContextMenu();
        QStringList lines;
        for (const QAction* action : menu ? menu->actions() : QList<QAction*>()) {
            if (action->isSeparator()) {
                lines << QStringLiteral("-");
                continue;
            }
            QString line = QString::number(action->data().toUInt()) + u' ' + action->text();
            if (menu->defaultAction() == action) {
                line += QStringLiteral(" default");
            }
            if (!action->isEnabled()) {
                line += QStringLiteral(" disabled");
            }
            if (action->font().bold()) {
                line += QStringLiteral(" bold");
            }
            lines << line;
        }
        return lines;
    }
};

TEST_F(WaypointMapTest, TheArtistDrawsTheWaypointsAndFollowsTheList)
{
    plat::MessageBoxRecorder boxes;
    const QString path = Path(QStringLiteral("drawn.wpt"));
    MakeFile(path, 2);
    ASSERT_TRUE(Manager().OpenFromCommandLine(path));
    // Two waypoints the zone cannot show, a quarter of the Earth from its
    // meridian on the equator: one question for both.
    for (const double longitude : {-9.0, 171.0}) {
        // These become indexes 2 and 3. The zone's meridian is at -99 degrees: -99 + 90 is -9, and
        // -99 - 90 is -189, which is the same as 171.
        CWaypoint away;
        away.name = QStringLiteral("Away");
        away.point = {0.0, longitude * kDegree, 0.0};
        ASSERT_TRUE(List().Add(away));
    }
    boxes.Answer(plat::IDYES);
    CMapView& view = OpenMap();
    ASSERT_EQ(boxes.Boxes().size(), 1U);
    EXPECT_EQ(boxes.Boxes()[0].text, LoadResString(str::kMessageWaypointNotShown)
                                         + LoadResString(str::kQuestionContinueDrawing));
    CWaypointArtist* artist = Artist();
    ASSERT_NE(artist, nullptr);
    // Yes goes on with the drawing: the artist is active with symbols for indexes 0 and 1, while 2
    // and 3 have none.
    EXPECT_TRUE(artist->IsActive());
    EXPECT_NE(artist->FindItem(0), nullptr);
    EXPECT_NE(artist->FindItem(1), nullptr);
    EXPECT_EQ(artist->FindItem(2), nullptr);
    EXPECT_EQ(artist->FindItem(3), nullptr);

    // Added, moved and deleted waypoints.
    CWaypoint added;
    added.point = {26.5 * kDegree, -99.5 * kDegree, 0.0};
    ASSERT_TRUE(List().Add(added));
    // Four waypoints were there, so the new one has index 4. Its symbol appears without the map
    // being opened again.
    ASSERT_NE(artist->FindItem(4), nullptr);
    // The point is copied and the item looked up again after the update, so the test does not rely
    // on the artist keeping the same item.
    const tPoint3 before = artist->FindItem(4)->GetFirstPoint();
    ASSERT_TRUE(List().GetWaypoint(added, 4));
    added.point = {26.6 * kDegree, -99.5 * kDegree, 0.0};
    ASSERT_TRUE(List().Update(added));
    ASSERT_NE(artist->FindItem(4), nullptr);
    // From 26.5 to 26.6 degrees north the northing grows, and y with it.
    EXPECT_GT(artist->FindItem(4)->GetFirstPoint().y, before.y);
    ASSERT_TRUE(List().Delete(4));
    EXPECT_EQ(artist->FindItem(4), nullptr);

    // A click on a waypoint's symbol selects it.
    m_frame->SelectToolMode(0);
    const tSurveyDrawable* second = artist->FindItem(1);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(artist->GetScreenPort(), nullptr);
    // The click goes to the middle of the symbol as it lies on the screen, so it works for any
    // scale of the map.
    const plat::RECT symbol = second->GetDeviceRect(*artist->GetScreenPort());
    // With the selection cleared, index 1 further down can only come from the click.
    m_app->GetDocument()->GetSelectionManager().ClearSelection();
    QTest::mouseClick(&view.GetMapWindow(), Qt::LeftButton, {},
                      QPoint((symbol.left + symbol.right) / 2, (symbol.top + symbol.bottom) / 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_app->GetDocument()->GetSelectionManager().GetSelectedWaypointIndex(), 1);

    // The selected waypoint is drawn selected.
    const tSurveyDrawable* first = artist->FindItem(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->GetItem(), nullptr);
    m_app->GetDocument()->GetSelectionManager().SelectWaypoint(1);
    EXPECT_FALSE(first->GetItem()->IsSelected());
    EXPECT_TRUE(artist->FindItem(1)->GetItem()->IsSelected());
    m_app->GetDocument()->GetSelectionManager().SelectWaypoint(0);
    EXPECT_TRUE(first->GetItem()->IsSelected());
    EXPECT_FALSE(artist->FindItem(1)->GetItem()->IsSelected());

    // The file opened again: No stops the rebuild, the artist stays
    // inactive and the map shows nothing of the waypoints.
    ASSERT_TRUE(List().Close());
    EXPECT_FALSE(artist->IsActive());
    boxes.Answer(plat::IDNO);
    ASSERT_TRUE(List().Open(path));
    EXPECT_EQ(boxes.Boxes().size(), 2U);
    EXPECT_FALSE(artist->IsActive());
    EXPECT_EQ(artist->FindItem(0), nullptr);
    EXPECT_TRUE(m_windows->IsOpen(CWindowManager::kMap));
}

TEST_F(WaypointMapTest, TheMapsMenuOffersTheWaypointsCommands)
{
    plat::MessageBoxRecorder boxes;
    const QString path = Path(QStringLiteral("menu.wpt"));
    MakeFile(path, 3);
    ASSERT_TRUE(Manager().OpenFromCommandLine(path));
    CMapView& view = OpenMap();
    CSelectionManager& selection = m_app->GetDocument()->GetSelectionManager();
    selection.SelectWaypoint(1);
    const QStringList lines = MenuLines(view);
    // This command must not be in the menu for a selected waypoint.
    EXPECT_FALSE(lines.join(u'|').contains(QStringLiteral("32856")));
    EXPECT_TRUE(lines.contains(QStringLiteral("32857 &Delete"))) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("32858 ") + LoadResString(57694)))
        << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("32859 ") + LoadResString(57697)
                               + QStringLiteral(" default bold")))
        << lines.join(u'|').toStdString();

    // 32859 opens Waypoint Properties.
    ASSERT_TRUE(m_windows->Close(CWindowManager::kWaypointProperties));
    ASSERT_TRUE(m_windows->Open(CWindowManager::kMap));
    ASSERT_TRUE(view.RouteCommand(cmd::ID_SELECTION_PROPERTIES));
    EXPECT_TRUE(m_windows->IsOpen(CWindowManager::kWaypointProperties));
    // 32857 opens it too and deletes after the question.
    ASSERT_TRUE(m_windows->Close(CWindowManager::kWaypointProperties));
    ASSERT_TRUE(m_windows->Open(CWindowManager::kMap));
    // Selected again, because the question has to name P2, which is index 1.
    selection.SelectWaypoint(1);
    boxes.Answer(plat::IDYES);
    ASSERT_TRUE(view.RouteCommand(cmd::ID_DELETE_SELECTION));
    EXPECT_TRUE(m_windows->IsOpen(CWindowManager::kWaypointProperties));
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(boxes.Boxes().back().text,
              FormatMessage(LoadResString(str::kQuestionDeleteWaypoint), {QStringLiteral("P2")}));
    CWaypoint deleted;
    ASSERT_TRUE(List().GetWaypoint(deleted, 1));
    EXPECT_TRUE(deleted.IsDeleted());
    // 32858 reaches the waypoint style command (32801), whose dialog shows.
    ASSERT_TRUE(m_windows->Open(CWindowManager::kMap));
    selection.SelectWaypoint(0);
    // Takes whichever QDialog comes first and cancels it: the test is that the style command shows
    // a dialog, not what it sets.
    const tModalDriver driver({Drive<QDialog>([](QDialog& dialog) { dialog.reject(); })});
    ASSERT_TRUE(view.RouteCommand(cmd::ID_SELECTION_STYLE));
    EXPECT_EQ(driver.Done(), 1U);
}

}  // namespace
