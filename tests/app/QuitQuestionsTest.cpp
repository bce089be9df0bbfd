#include "AppTestSupport.h"
#include "WaypointFiles.h"
#include "app/VelmorDoc.h"
#include "core/files/FileLocations.h"
#include "core/messages/FormatMessage.h"
#include "core/messages/ResString.h"
#include "core/settings/UnitsSettings.h"
#include "platform/kernel/Services.h"
#include "platform/ui/QtMessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"
#include "views/localsites/LocalSiteManager.h"
#include "views/ui/localsites/LocalSiteVectorDialog.h"
#include "views/ui/localsites/LocalSiteView.h"
#include "views/ui/waypoints/WaypointDialog.h"
#include "views/ui/waypoints/WaypointManager.h"
#include "views/ui/waypoints/WaypointManagerView.h"
#include "views/waypoints/WaypointList.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <array>
#include <numbers>

// SIGTERM whatever the program asks or holds unsaved: it ends at once
// without a question, and a waypoint being typed in its dialog is kept for
// the next start, which offers it again as it was typed.

namespace {

constexpr double kDegree = std::numbers::pi / 180;
constexpr int kMessageWaypointKept = str::kMessageWaypointKept;

/// A waypoint file holding "First" at 25 N 100 W, in a folder of its own.
QString MakeWaypointFile()
{
    QString path =
        velmor::test::MakeTempDir(QStringLiteral("quit-waypoints")) + QStringLiteral("/kept.wpt");
    WriteWaypointFile(path, {QStringLiteral("First")});
    return path;
}

/// Runs `act` once the program's main loop runs with its frame shown and
/// no modal window up. Looked at every 10 ms, for at most kWindowWait.
void WhenIdle(const CVelmorApp& app,
              std::function<void()> act,
              QDeadlineTimer deadline = QDeadlineTimer(velmor::test::kWindowWait))
{
    // The timer owns its slot object and frees it once it ran.
    // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks)
    QTimer::singleShot(10, [&app, act = std::move(act), deadline] {
        const bool idle = QThread::currentThread()->loopLevel() == 1
                          && app.GetMainFrame() != nullptr && app.GetMainFrame()->isVisible()
                          && QApplication::activeModalWidget() == nullptr;
        if (!idle && !deadline.hasExpired()) {
            WhenIdle(app, act, deadline);
            return;
        }
        ASSERT_TRUE(idle);
        act();
    });
}

/// Counts the modal windows shown while it lives and raises SIGTERM at the
/// show of each, up to `most` signals. One left up for kWindowWait fails the
/// test and is ended, instead of waiting for a user.
class tQuitAtEachModal final : public QObject
{
public:
    tQuitAtEachModal(CVelmorApp& app, int most)
        : m_app(app)
        , m_most(most)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~tQuitAtEachModal() override { QCoreApplication::instance()->removeEventFilter(this); }

    tQuitAtEachModal(const tQuitAtEachModal&) = delete;
    tQuitAtEachModal& operator=(const tQuitAtEachModal&) = delete;

    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* const dialog = qobject_cast<QDialog*>(watched);
        if (event->type() != QEvent::Show || dialog == nullptr || !dialog->isModal()) {
            return QObject::eventFilter(watched, event);
        }
        ++shown;
        const QPointer<QDialog> up(dialog);
        QTimer::singleShot(velmor::test::kWindowWait, this, [up] {
            if (!up.isNull() && up->isVisible()) {
                ADD_FAILURE() << "the quit left a modal window up";
                up->done(QDialog::Rejected);
            }
        });
        if (shown <= m_most) {
            RaiseQuit(m_app);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CVelmorApp& m_app;
    int m_most;
};

CWaypointManagerView* WaypointView(const CVelmorApp& app)
{
    return dynamic_cast<CWaypointManagerView*>(
        app.GetWindowManager()->GetView(CWindowManager::kWaypointProperties));
}

CWaypointDialog* WaypointDialog(const CVelmorApp& app, int kind)
{
    return dynamic_cast<CWaypointDialog*>(app.GetWindowManager()->GetWindow(kind));
}

/// The name and the three coordinates the dialog shows.
using tTyped = std::array<QString, 4>;

tTyped Shown(CWaypointDialog& dialog)
{
    tTyped shown;
    shown[0] = dialog.GetItem<QLineEdit>(CWaypointDialog::kNameEdit)->text();
    for (std::size_t i = 0; i < 3; ++i) {
        shown[i + 1] = dialog.GetItem<QLineEdit>(CWaypointDialog::kEdits[i])->text();
    }
    return shown;
}

/// Types into the dialog as a user does; an empty text leaves its field.
void Type(CWaypointDialog& dialog, const tTyped& typed)
{
    const std::array<int, 4> ids = {CWaypointDialog::kNameEdit, CWaypointDialog::kEdits[0],
                                    CWaypointDialog::kEdits[1], CWaypointDialog::kEdits[2]};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (!typed[i].isEmpty()) {
            auto* edit = dialog.GetItem<QLineEdit>(ids[i]);
            edit->setFocus();
            edit->setText(typed[i]);
        }
    }
}

/// Opens New (the first waypoint's row selected: Edit) Waypoint from
/// Waypoint Properties and types into it; answers the dialog.
CWaypointDialog* StartTyping(const CVelmorApp& app, bool edit, const tTyped& typed)
{
    GetCommonSettings().GetCoordSysSettings().SetCoordinateSystem(
        std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::FromEpsg(4326)));
    GetCommonSettings().GetUnitsSettings().SetAltitudeReference(CtCoordinateSystem::kMeanSeaLevel);
    CWaypointManagerView* view = WaypointView(app);
    EXPECT_NE(view, nullptr);
    if (view == nullptr) {
        return nullptr;
    }
    if (edit) {
        view->GetListBox().setCurrentRow(0);
    }
    static_cast<QAbstractButton*>(
        view->GetControl(edit ? CWaypointManagerView::kEdit : CWaypointManagerView::kNew))
        ->click();
    CWaypointDialog* dialog =
        WaypointDialog(app, edit ? CWindowManager::kEditWaypoint : CWindowManager::kNewWaypoint);
    EXPECT_NE(dialog, nullptr);
    if (dialog != nullptr) {
        EXPECT_TRUE(dialog->isVisible());
        Type(*dialog, typed);
        EXPECT_TRUE(dialog->IsModified());
    }
    return dialog;
}

/// The waypoints of the file at path: name and latitude, longitude in
/// degrees.
std::vector<std::string> WaypointsIn(const QString& path)
{
    tFileLocations locations;
    locations.SetDataDirectory(velmor::test::MakeTempDir(QStringLiteral("reread")));
    CWaypointList list(locations);
    EXPECT_TRUE(list.Open(path));
    std::vector<std::string> waypoints;
    for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        CWaypoint waypoint;
        if (list.GetWaypoint(waypoint, i) && !waypoint.IsDeleted()) {
            waypoints.push_back(QStringLiteral("%1 %2 %3")
                                    .arg(waypoint.name)
                                    .arg(waypoint.point.x / kDegree, 0, 'f', 3)
                                    .arg(waypoint.point.y / kDegree, 0, 'f', 3)
                                    .toStdString());
        }
    }
    list.CloseFile();
    return waypoints;
}

// A waypoint typed and not saved when SIGTERM comes: no one is there to
// answer whether to save it. The program ends without a question and the
// waypoint file keeps its bytes; the next start opens the file again, shows
// the dialog as it was typed and says why, once; its Save then keeps it.
TEST(QuitQuestions, AWaypointBeingTypedIsKeptAndOfferedAtTheNextStart)
{
    const struct
    {
        const char* name;
        bool edit;
        tTyped typed;
        std::vector<std::string> saved;  // the file's waypoints after the offer's Save
    } cases[] = {
        {"a new waypoint",
         false,
         {QStringLiteral("Typed"), QStringLiteral("20"), QStringLiteral("-90"),
          QStringLiteral("5")},
         {"First 25.000 -100.000", "Typed 20.000 -90.000"}},
        {"a waypoint edited",
         true,
         {QStringLiteral("Renamed"), QStringLiteral("21"), QString(), QString()},
         {"Renamed 21.000 -100.000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetLayout();
        plat::MessageBoxRecorder boxes;
        const QString path = MakeWaypointFile();
        const QByteArray bytes = velmor::test::ReadFile(path);
        const int kind = c.edit ? CWindowManager::kEditWaypoint : CWindowManager::kNewWaypoint;
        tTyped typed;
        {
            const tUnheardQuit unheard;
            tTestApp app;
            app.m_realKinds = true;
            WhenIdle(app, [&] {
                CWaypointDialog* dialog = StartTyping(app, c.edit, c.typed);
                ASSERT_NE(dialog, nullptr);
                typed = Shown(*dialog);
                RaiseQuit(app);
            });
            EXPECT_EQ(app.Run({QStringLiteral("-W"), path}), 0);
        }
        for (const auto& box : boxes.Boxes()) {
            ADD_FAILURE() << "asked at the end: " << box.text.toStdString();
        }
        EXPECT_EQ(velmor::test::ReadFile(path), bytes);

        {
            tTestApp app;
            app.m_realKinds = true;
            ASSERT_TRUE(app.InitInstance({}));
            const CWaypointList& list = app.GetDocument()->GetWaypointManager().GetList();
            EXPECT_TRUE(list.IsOpen());
            EXPECT_EQ(list.GetPath(), path);
            CWaypointDialog* dialog = WaypointDialog(app, kind);
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(dialog->IsNewMode(), !c.edit);
            EXPECT_TRUE(dialog->IsModified());
            EXPECT_EQ(Shown(*dialog), typed);
            ASSERT_EQ(boxes.Boxes().size(), 1U);
            EXPECT_EQ(boxes.Boxes().front().text, FormatMessage(LoadResString(kMessageWaypointKept),
                                                                {path, dialog->windowTitle()}));
            dialog->GetItem<QAbstractButton>(CWaypointDialog::kSaveButton)->click();
            for (std::size_t i = 1; i < boxes.Boxes().size(); ++i) {
                ADD_FAILURE() << "asked at the save: " << boxes.Boxes()[i].text.toStdString();
            }
            EXPECT_FALSE(dialog->IsModified());
            (void)app.ExitInstance();
        }
        EXPECT_EQ(WaypointsIn(path), c.saved);

        // Offered once: the start after it opens nothing.
        {
            tTestApp app;
            app.m_realKinds = true;
            ASSERT_TRUE(app.InitInstance({}));
            EXPECT_FALSE(app.GetDocument()->GetWaypointManager().GetList().IsOpen());
            EXPECT_FALSE(app.GetWindowManager()->IsOpen(kind));
            EXPECT_EQ(boxes.Boxes().size(), 1U);
            (void)app.ExitInstance();
        }
    }
}

// The question of the waypoint's dialog up (its Cancel pressed) when SIGTERM
// comes, in the window system's boxes: the signal ends it with the program,
// and neither it nor a second signal stacks another question.
TEST(QuitQuestions, AQuestionUpWhenTheSignalComesEndsWithTheProgram)
{
    ForgetLayout();
    plat::ui::QtMessageBoxes windowSystemBoxes;
    const plat::ServiceScope<plat::MessageBoxHandler> boxScope(windowSystemBoxes);
    const QString path = MakeWaypointFile();
    {
        const tUnheardQuit unheard;
        tTestApp app;
        app.m_realKinds = true;
        std::optional<tQuitAtEachModal> quit;
        WhenIdle(app, [&] {
            CWaypointDialog* dialog = StartTyping(
                app, false,
                {QStringLiteral("Asked"), QStringLiteral("20"), QStringLiteral("-90"), QString()});
            ASSERT_NE(dialog, nullptr);
            quit.emplace(app, 2);
            // The question comes, and the signals at each window shown.
            dialog->GetItem<QAbstractButton>(plat::ui::IDC_CANCEL)->click();
        });
        EXPECT_EQ(app.Run({QStringLiteral("-W"), path}), 0);
        ASSERT_TRUE(quit.has_value());
        EXPECT_EQ(quit->shown, 1);
    }
    // What was typed is offered at the next start.
    plat::MessageBoxRecorder boxes;
    tTestApp app;
    app.m_realKinds = true;
    ASSERT_TRUE(app.InitInstance({}));
    CWaypointDialog* dialog = WaypointDialog(app, CWindowManager::kNewWaypoint);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Shown(*dialog)[0], QStringLiteral("Asked"));
    EXPECT_EQ(boxes.Boxes().size(), 1U);
    (void)app.ExitInstance();
}

// Whatever else asks when the program closes, or holds a modal window up,
// asks nothing at SIGTERM and keeps nothing up: a local site being defined,
// a changed read-only waypoint list (whose changes no save can keep), and
// the settings dialogs. The signal comes at the show of the modal window,
// or once the state is made.
TEST(QuitQuestions, NothingElseAsksOrStaysUpAtTheSignal)
{
    const QString waypointFolder = velmor::test::MakeTempDir(QStringLiteral("frozen"));
    const QString waypoints = waypointFolder + QStringLiteral("/frozen.wpt");
    ASSERT_NO_FATAL_FAILURE(WriteWaypointFile(waypoints, {}));
    const auto freeze = [&waypointFolder](bool on) {
        return QProcess::execute(QStringLiteral("chattr"),
                                 {on ? QStringLiteral("+i") : QStringLiteral("-i"), waypointFolder})
               == 0;
    };
    const struct
    {
        const char* name;
        std::function<void(tTestApp&)> act;  // run once the program is idle
        int modals;                          // the modal windows it shows
    } cases[] = {
        {"a local site being defined",
         [](tTestApp& app) {
             GetCommonSettings().GetCoordSysSettings().SetCoordinateSystem(
                 std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::Utm(33, true)));
             ASSERT_TRUE(app.GetMainFrame()->RouteCommand(cmd::ID_LOCAL_SITE));
             auto* view = dynamic_cast<CLocalSiteView*>(
                 app.GetWindowManager()->GetView(CWindowManager::kLocalSite));
             ASSERT_NE(view, nullptr);
             view->GetForm().GetItem<QAbstractButton>(CLocalSiteView::kAdd)->click();
             auto* add = dynamic_cast<CLocalSiteVectorDialog*>(
                 app.GetWindowManager()->GetWindow(CWindowManager::kAddVector));
             ASSERT_NE(add, nullptr);
             const std::array<const char*, 3> from = {"5317000", "500000", "300"};
             const std::array<const char*, 3> to = {"1000", "2000", "10"};
             for (std::size_t i = 0; i < 3; ++i) {
                 add->GetItem<QLineEdit>(CLocalSiteVectorDialog::kFromIds[2 * i + 1])
                     ->setText(QLatin1String(from[i]));
                 add->GetItem<QLineEdit>(CLocalSiteVectorDialog::kToIds[2 * i + 1])
                     ->setText(QLatin1String(to[i]));
             }
             add->GetItem<QAbstractButton>(plat::ui::IDC_OK)->click();
             ASSERT_EQ(app.GetDocument()->GetLocalSiteManager().GetPairCount(), 1);
         },
         0},
        {"a changed read-only waypoint list",
         [&](tTestApp& app) {
             CWaypointManager& manager = app.GetDocument()->GetWaypointManager();
             ASSERT_TRUE(manager.OpenFromCommandLine(waypoints));
             ASSERT_TRUE(manager.GetList().IsReadOnly());
             CWaypoint added;
             added.name = QStringLiteral("Unkept");
             added.point = {25 * kDegree, -100 * kDegree, 0.0};
             ASSERT_TRUE(manager.GetList().Add(added));
             ASSERT_TRUE(manager.GetList().IsModified());
         },
         0},
        {"Units", [](tTestApp& app) { app.GetMainFrame()->RouteCommand(cmd::ID_UNITS); }, 1},
        {"Display Style",
         [](tTestApp& app) { app.GetMainFrame()->RouteCommand(cmd::ID_DISPLAY_STYLE); }, 1},
        {"Coordinate System",
         [](tTestApp& app) { app.GetMainFrame()->RouteCommand(cmd::ID_COORDINATE_SYSTEM); }, 1},
        {"Time Zone", [](tTestApp& app) { app.GetMainFrame()->RouteCommand(cmd::ID_TIME_ZONE); },
         1},
        {"Projects", [](tTestApp& app) { app.GetMainFrame()->RouteCommand(cmd::ID_PROJECTS); }, 1},
    };
    const bool frozen = freeze(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!frozen && std::string(c.name).find("read-only") != std::string::npos) {
            continue;  // chattr cannot make the folder read-only here
        }
        ForgetLayout();
        plat::MessageBoxRecorder boxes;
        const QString path = CopySurvey(QStringLiteral("asked.rvx"));
        const tUnheardQuit unheard;
        tTestApp app;
        app.m_realKinds = true;
        std::optional<tQuitAtEachModal> quit;
        WhenIdle(app, [&] {
            quit.emplace(app, 1);
            c.act(app);
            if (quit->shown == 0) {
                RaiseQuit(app);
            }
        });
        EXPECT_EQ(app.Run({path}), 0);
        ASSERT_TRUE(quit.has_value());
        EXPECT_EQ(quit->shown, c.modals);
        for (const auto& box : boxes.Boxes()) {
            ADD_FAILURE() << "asked at the end: " << box.text.toStdString();
        }
        quit.reset();
    }
    if (frozen) {
        EXPECT_TRUE(freeze(false));
        EXPECT_EQ(WaypointsIn(waypoints), std::vector<std::string>{});
    }
}

}  // namespace
