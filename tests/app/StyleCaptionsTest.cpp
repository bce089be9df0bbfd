/*
 * Checks that three menu commands say what they do: the caption and prompt match, and running the
 * command opens the matching dialog or toggles the matching check mark. The fixture starts the
 * program on a copy of the survey file, and the commands go through its main frame as they would
 * from the menu. For the dialogs, a handler is set up first, because the command returns only once
 * the dialog has ended.
 */
#include "AppTestSupport.h"
#include "core/messages/ResString.h"
#include "mapview/MapState.h"
#include "mapview/ui/PrecisionStylePickerDialog.h"
#include "mapview/ui/SymbolStyleDialog.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/Help.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"

#include <QAction>

#include <gtest/gtest.h>

#include <memory>

namespace {

/// The program started on the survey fixture with its real windows.
class StyleCaptions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clears saved window placements before the start, so an earlier run cannot affect this
        // one.
        ForgetLayout();
        ASSERT_TRUE(StartOnFile(m_app, CopySurvey(QStringLiteral("survey.rvx")),
                                CtCoordinateSystem::Utm(14, true)));
        m_frame = m_app->GetMainFrame();
    }
    void TearDown() override
    {
        // gtest calls TearDown even when SetUp failed, so there may be no program to end.
        if (m_app) {
            (void)m_app->ExitInstance();
            m_app.reset();
        }
    }

    /// The caption of the command's menu item and its prompt (the status-bar
    /// line).
    [[nodiscard]] std::pair<QString, QString> CaptionAndPrompt(unsigned id) const
    {
        // An unknown command records a failure and gives two empty strings. EXPECT is used because
        // a gtest ASSERT cannot stand in a function that returns a value.
        const QAction* action = m_frame->FindAction(id);
        EXPECT_NE(action, nullptr);
        return action != nullptr ? std::pair{action->text(), action->statusTip()}
                                 : std::pair<QString, QString>{};
    }

    // Declared before m_app, so it is in place before the program starts and outlasts it.
    plat::MessageBoxRecorder m_boxes;
    std::unique_ptr<tTestApp> m_app;
    // Belongs to the program and is valid only as long as m_app is.
    CVelmorFrameWnd* m_frame = nullptr;
};

// Waypoint Style edits the symbol of waypoints, in the dialog of that name.
TEST_F(StyleCaptions, WaypointStyleOpensTheWaypointSymbolDialog)
{
    EXPECT_EQ(CaptionAndPrompt(cmd::ID_WAYPOINT_STYLE),
              std::pair(QStringLiteral("&Waypoint Style..."),
                        QStringLiteral("Sets the symbol that shows waypoints on the map")));
    bool shown = false;
    WhenModal<CSymbolStyleDialog>([&shown](CSymbolStyleDialog& dialog) {
        shown = true;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Waypoint Style"));
        EXPECT_EQ(plat::ui::FindHelpId(&dialog), 49U);
        // The handler has to end the dialog itself, or RouteCommand below would never return.
        dialog.EndDialog(plat::ui::IDC_CANCEL);
    });
    ASSERT_TRUE(IsEnabled(*m_frame, cmd::ID_WAYPOINT_STYLE));
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_WAYPOINT_STYLE));
    // Without this check a dialog that never opened would pass, since the expectations in the
    // handler would not have run.
    EXPECT_TRUE(shown);
}

// Precision Circle Style edits the precision circles' style, in the picker
// captioned with that style's name.
TEST_F(StyleCaptions, PrecisionCircleStyleOpensThePrecisionCirclePicker)
{
    EXPECT_EQ(CaptionAndPrompt(cmd::ID_PRECISION_CIRCLE_STYLE),
              std::pair(QStringLiteral("P&recision Circle Style..."),
                        QStringLiteral("Sets the colour and width of the precision circles, "
                                       "and whether they are shown")));
    bool shown = false;
    WhenModal<CPrecisionStylePickerDialog>([&shown](CPrecisionStylePickerDialog& dialog) {
        shown = true;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Precision circle"));
        EXPECT_EQ(plat::ui::FindHelpId(&dialog), 51U);
        dialog.EndDialog(plat::ui::IDC_CANCEL);
    });
    ASSERT_TRUE(IsEnabled(*m_frame, cmd::ID_PRECISION_CIRCLE_STYLE));
    // Runs the dialog to its end, so shown is settled by the next line.
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_PRECISION_CIRCLE_STYLE));
    EXPECT_TRUE(shown);
}

// Follow Selected Point is checked while the map follows the selected point.
TEST_F(StyleCaptions, FollowSelectedPointIsCheckedWhileTheMapFollows)
{
    EXPECT_EQ(CaptionAndPrompt(cmd::ID_FOLLOW),
              std::pair(QStringLiteral("&Follow Selected Point"),
                        QStringLiteral("When checked, the map follows the selected point")));
    tMapState* state = GetMapState();
    ASSERT_NE(state, nullptr);
    // Two rounds cover switching on and switching off, whichever mode the map starts in. Starting
    // unfollowed, round 0 ends following and checked, round 1 unfollowed and unchecked.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const bool followed = state->GetFollowMode() == tMapState::kFollow;
        ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FOLLOW));
        const bool follows = state->GetFollowMode() == tMapState::kFollow;
        EXPECT_NE(follows, followed);
        // A new CmdUI each round, so the check mark read below comes from this update and not from
        // the round before.
        plat::ui::CmdUI ui(cmd::ID_FOLLOW);
        m_frame->RouteUpdate(ui);
        EXPECT_EQ(ui.IsChecked(), follows);
    }
}

}  // namespace
