#include "AppTestSupport.h"
#include "app/MainStatusBar.h"
#include "comui/coord/CoordinateSystem.h"
#include "core/messages/StatusBarText.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "gui/ToolBarIcons.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/Messages.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QStatusTipEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

/// A started program with the current system in geographic WGS 84, whose
/// status bar finds the widget under the cursor in `under`.
class MainStatusBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_app.InitInstance({}));
        GetCommonSettings().GetCoordSysSettings().SetCoordinateSystem(
            std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::FromEpsg(4326)));
        m_bar = m_app.GetMainFrame()->GetStatusBar();
        ASSERT_NE(m_bar, nullptr);
        m_bar->SetWidgetAtCursor([this] { return under; });
        m_bar->ShowIdleMessage();
    }
    void TearDown() override
    {
        (void)m_app.ExitInstance();
        EXPECT_TRUE(m_boxes.Boxes().empty());
    }

    QImage BusyPaneImage() const
    {
        return m_bar->GetPane(CMainStatusBar::kBusyPane)->pixmap().toImage();
    }

    plat::MessageBoxRecorder m_boxes;
    tTestApp m_app;
    CMainStatusBar* m_bar = nullptr;
    QWidget* under = nullptr;
};

TEST_F(MainStatusBarTest, AHoverTextStaysWhileTheCursorIsOverItsWindowAndThenGivesWayToTheSystem)
{
    const QString system = QStringLiteral("Latitude/Longitude, WGS 84, EPSG:4326");
    ASSERT_EQ(m_bar->GetIdleText(), system);
    EXPECT_EQ(m_bar->GetMessageText(), system);
    EXPECT_EQ(m_app.GetMainFrame()->GetMessageString(CVelmorFrameWnd::kIdleMessage), system);
    // The views reach the bar as a service of the frame.
    ASSERT_EQ(tStatusBarText::Find(), m_bar);

    auto view = std::make_unique<QWidget>();
    auto* inside = new QWidget(view.get());
    QWidget elsewhere;
    tStatusBarText::Find()->ShowTimedText(view.get(), QStringLiteral("E 1000 N 2000"));
    EXPECT_EQ(m_bar->GetMessageText(), QStringLiteral("E 1000 N 2000"));
    EXPECT_TRUE(m_bar->IsTimerSet(CMainStatusBar::kHoverTimer));

    // Over the window or a part of it the text stays.
    for (QWidget* at : {static_cast<QWidget*>(view.get()), inside}) {
        under = at;
        m_bar->OnTimer(CMainStatusBar::kHoverTimer);
        EXPECT_EQ(m_bar->GetMessageText(), QStringLiteral("E 1000 N 2000"));
        EXPECT_TRUE(m_bar->IsTimerSet(CMainStatusBar::kHoverTimer));
    }
    // Anywhere else, or over nothing, it goes with the watch.
    struct Case
    {
        QWidget* at;
        const char* what;
    };
    for (const Case& leave : {Case{&elsewhere, "another widget"}, Case{nullptr, "no widget"}}) {
        tStatusBarText::Find()->ShowTimedText(view.get(), QStringLiteral("E 5 N 6"));
        under = leave.at;
        m_bar->OnTimer(CMainStatusBar::kHoverTimer);
        EXPECT_EQ(m_bar->GetMessageText(), system) << leave.what;
        EXPECT_FALSE(m_bar->IsTimerSet(CMainStatusBar::kHoverTimer)) << leave.what;
    }
    // A window that goes while its text shows: the cursor is over what took
    // its place, and the text goes.
    m_bar->ShowTimedText(view.get(), QStringLiteral("E 7 N 8"));
    under = inside;
    view.reset();
    under = nullptr;
    m_bar->OnTimer(CMainStatusBar::kHoverTimer);
    EXPECT_EQ(m_bar->GetMessageText(), system);
}

TEST_F(MainStatusBarTest, InReadoutModeTheIdlePaneKeepsTheReadoutAndHoverTextsAreIgnored)
{
    QWidget view;
    m_bar->ShowTimedText(&view, QStringLiteral("hover"));
    m_bar->SetReadoutMode(true);
    EXPECT_FALSE(m_bar->IsTimerSet(CMainStatusBar::kHoverTimer));
    EXPECT_EQ(m_bar->GetMessageText(), QString()) << "no readout yet";

    tStatusBarText::Find()->SetIdleText(QStringLiteral("Distance 12.5 m"));
    m_bar->ShowTimedText(&view, QStringLiteral("E 1000 N 2000"));
    EXPECT_EQ(m_bar->GetMessageText(), QStringLiteral("Distance 12.5 m"));
    EXPECT_FALSE(m_bar->IsTimerSet(CMainStatusBar::kHoverTimer));
    EXPECT_EQ(m_app.GetMainFrame()->GetMessageString(CVelmorFrameWnd::kIdleMessage),
              QStringLiteral("Distance 12.5 m"));

    // Leaving readout mode forgets the readout: the system shows again.
    m_bar->SetReadoutMode(false);
    EXPECT_EQ(m_bar->GetMessageText(), QStringLiteral("Latitude/Longitude, WGS 84, EPSG:4326"));
    m_bar->SetReadoutMode(true);
    EXPECT_EQ(m_bar->GetIdleText(), QString());
}

TEST_F(MainStatusBarTest, TheBusyIconTurnsFromAStartKeepsItsPlaceOverStartsAndGoesAtTheStop)
{
    EXPECT_EQ(m_bar->GetShownBusyIcon(), 0u);
    // A request thread posts the start.
    std::thread([bar = m_bar] {
        EXPECT_TRUE(plat::PostMessage(bar, CMainStatusBar::WM_BUSY, 1));
    }).join();
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_bar->IsTimerSet(CMainStatusBar::kBusyTimer));
    std::vector<unsigned> shown{m_bar->GetShownBusyIcon()};
    for (int tick = 0; tick < 5; ++tick) {
        m_bar->OnTimer(CMainStatusBar::kBusyTimer);
        shown.push_back(m_bar->GetShownBusyIcon());
    }
    EXPECT_EQ(shown, (std::vector<unsigned>{8200, 187, 188, 189, 8200, 187}));
    EXPECT_EQ(BusyPaneImage(), MakeBusyIcon(187).pixmap(16, 16).toImage());

    // Another start goes on from where the turn is.
    m_bar->OnBusy(true);
    EXPECT_EQ(m_bar->GetShownBusyIcon(), 188u);
    EXPECT_EQ(BusyPaneImage(), MakeBusyIcon(188).pixmap(16, 16).toImage());
    EXPECT_NE(MakeBusyIcon(188).pixmap(16, 16).toImage(),
              MakeBusyIcon(187).pixmap(16, 16).toImage());

    ASSERT_TRUE(plat::PostMessage(m_bar, CMainStatusBar::WM_BUSY, 0));
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_bar->IsTimerSet(CMainStatusBar::kBusyTimer));
    EXPECT_EQ(m_bar->GetShownBusyIcon(), 0u);
    EXPECT_TRUE(m_bar->GetPane(CMainStatusBar::kBusyPane)->pixmap().isNull());
    EXPECT_EQ(m_bar->GetAnimationIndex(), 3) << "a stop keeps the place of the turn";
}

TEST_F(MainStatusBarTest, AFloodOfStartsFromManyThreadsKeepsOneTimerAndOneStopEndsIt)
{
    // The request threads reach the bar without knowing it.
    std::vector<std::thread> threads;
    threads.reserve(4);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 250; ++i) {
                tStatusBarText::PostBusy(true);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    QCoreApplication::processEvents();
    // A thousand starts turned the icon a thousand steps: back at the first.
    EXPECT_EQ(m_bar->GetAnimationIndex(), 0);
    EXPECT_EQ(m_bar->GetShownBusyIcon(), 189u);
    EXPECT_TRUE(m_bar->IsTimerSet(CMainStatusBar::kBusyTimer));
    std::thread([] { tStatusBarText::PostBusy(false); }).join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_bar->IsTimerSet(CMainStatusBar::kBusyTimer));
    EXPECT_EQ(m_bar->GetShownBusyIcon(), 0u);
}

// The lock panes show the lock keys the window system tells, read again
// after a key and when the program comes forward; blank where it tells none.
TEST_F(MainStatusBarTest, TheLockPanesShowWhatTheWindowSystemTells)
{
    const auto shown = [this] {
        return QStringList{m_bar->GetPane(CMainStatusBar::kCapsLockPane)->text(),
                           m_bar->GetPane(CMainStatusBar::kNumLockPane)->text(),
                           m_bar->GetPane(CMainStatusBar::kScrollLockPane)->text()};
    };
    // The X server tells the keys through its keyboard extension; elsewhere
    // nothing tells them.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        EXPECT_TRUE(plat::ui::QueryLockKeys().has_value());
    } else {
        EXPECT_FALSE(plat::ui::QueryLockKeys().has_value());
        EXPECT_EQ(shown(), (QStringList{QString(), QString(), QString()}));
    }
    std::optional<plat::ui::LockKeys> keys = plat::ui::LockKeys{true, false, true};
    m_bar->SetLockKeyQuery([&keys] { return keys; });
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("CAP"), QString(), QStringLiteral("SCRL")}));
    if (const QString folder = qEnvironmentVariable("VELMOR_SCREENSHOT_DIR"); !folder.isEmpty()) {
        m_app.GetMainFrame()->show();
        (void)m_bar->grab().save(folder + QStringLiteral("/status-bar.png"));
    }

    // A key changes them.
    keys = plat::ui::LockKeys{false, true, false};
    QWindow window;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_NumLock, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &release);
    EXPECT_EQ(shown(), (QStringList{QString(), QStringLiteral("NUM"), QString()}));

    // Coming forward, where the window system tells nothing: blank.
    keys.reset();
    QEvent activate(QEvent::ApplicationActivate);
    QCoreApplication::sendEvent(qApp, &activate);
    EXPECT_EQ(shown(), (QStringList{QString(), QString(), QString()}));
}

TEST(MainStatusBar, BusyMessagesAfterTheMainWindowHasGoneReachNothing)
{
    plat::MessageBoxRecorder boxes;
    {
        tTestApp app;
        ASSERT_TRUE(app.InitInstance({}));
        (void)app.ExitInstance();
    }
    // A request that ends late posts to no window.
    std::thread([] {
        tStatusBarText::PostBusy(true);
        tStatusBarText::PostBusy(false);
    }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(tStatusBarText::Find(), nullptr);
    EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace

namespace {

TEST_F(MainStatusBarTest, AButtonsHoverTipReplacesTheSystemTextAndGivesItBack)
{
    CVelmorFrameWnd* frame = m_app.GetMainFrame();
    frame->show();
    QLabel* pane = m_bar->GetPane(0);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->isVisible());
    // What a toolbar button sends while the pointer is over it.
    QStatusTipEvent over(QStringLiteral("Opens a data file"));
    QCoreApplication::sendEvent(frame, &over);
    EXPECT_EQ(m_bar->currentMessage(), QStringLiteral("Opens a data file"));
    EXPECT_FALSE(pane->isVisible()) << "two texts on top of each other";
    // A new system meanwhile stays under the tip.
    GetCommonSettings().GetCoordSysSettings().SetCoordinateSystem(
        std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::Utm(32, true)));
    EXPECT_FALSE(pane->isVisible());
    QStatusTipEvent away{QString()};
    QCoreApplication::sendEvent(frame, &away);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_EQ(m_bar->GetMessageText(), GetCommonSettings().GetCoordSysSettings().GetDescription());
}

}  // namespace
