/*
 * Checks the window-kind table from two sides. The first test walks the rows and compares each
 * with a fixed list of names, with the kind lookup and with the layout built from the same kinds.
 * The second starts a test program, opens each kind that is not a dialog, and compares the
 * resulting frame with an expected title, help id, icon and frame class. Both rely on kinds being
 * numbered from 1 without gaps, so that a kind number also gives its place in the name list.
 */
#include "AppTestSupport.h"
#include "app/ChildFrames.h"
#include "app/WindowKinds.h"
#include "core/messages/ResString.h"
#include "core/settings/WindowLayout.h"
#include "gui/ToolBarIcons.h"
#include "platform/ui/Help.h"
#include "resources/ResourceIds.h"

#include <set>

// The table of the window kinds: what the window manager, the child frames
// and the main frame's commands read of each kind.

TEST(WindowKinds, EveryKindHasOneRowWithItsTextsAndTheLayoutsDialogKindsAreTheDialogs)
{
    // The names the layout stores the placements by, as every run stored them.
    const char* const names[] = {
        "Map",          "Time Line",       "Position Properties", "Edit Feature",
        "Find Note",    "Find Feature",    "Delete Features",     "Waypoint Properties",
        "New Waypoint", "Edit Waypoint",   "Local Site",          "Add Vector",
        "Edit Vector",  "Enter Attributes"};
    // Fatal on failure because the loop indexes names by kind - 1: kind 1 reads names[0] and kind
    // 14 reads names[13].
    ASSERT_EQ(GetWindowKinds().size(), std::size(names));
    const tWindowLayout layout(GetLayoutKinds());
    ASSERT_EQ(layout.GetLastKind(), static_cast<int>(std::size(names)));
    std::set<unsigned> commands;
    for (const tWindowKind& row : GetWindowKinds()) {
        SCOPED_TRACE(row.kind);
        // Compares addresses, not contents. If two rows shared a kind, one lookup could not return
        // both, and at least one of them would fail here.
        EXPECT_EQ(FindWindowKind(row.kind), &row);
        EXPECT_EQ(layout.GetKindName(row.kind),
                  QString::fromLatin1(names[static_cast<std::size_t>(row.kind - 1)]));
        // The stored layout gives a dialog kind back its position alone: the
        // waypoint dialog (New and Edit Waypoint) and the vector dialog (Add
        // and Edit Vector), as every run stored them.
        const bool dialog =
            row.kind == CWindowManager::kNewWaypoint || row.kind == CWindowManager::kEditWaypoint
            || row.kind == CWindowManager::kAddVector || row.kind == CWindowManager::kEditVector;
        EXPECT_EQ(row.frame == tKindFrame::Dialog, dialog);
        EXPECT_EQ(layout.IsDialogKind(row.kind), dialog);
        // Dialog rows are exempt from the title and command checks. For the others, only the title
        // string's text before its first line break must be non-empty.
        if (row.frame != tKindFrame::Dialog) {
            // A child frame's title and its command's prompt are strings.
            EXPECT_FALSE(LoadResString(row.titleId).section(u'\n', 0, 0).isEmpty());
            ASSERT_NE(row.command, 0U);
            EXPECT_FALSE(LoadResString(static_cast<int>(row.command)).isEmpty());
        }
        // Zero means the kind has no command, so several such rows do not count as duplicates.
        if (row.command != 0) {
            EXPECT_TRUE(commands.insert(row.command).second) << "a second kind of one command";
        }
    }
    // The lookup answers null outside the table: 0 lies below the first kind, and with 14 names
    // the next call asks for 15.
    EXPECT_EQ(FindWindowKind(0), nullptr);
    EXPECT_EQ(FindWindowKind(layout.GetLastKind() + 1), nullptr);
    EXPECT_EQ(FindWindowKind(tWindowLayout::kNoKind), nullptr);
}

TEST(WindowKinds, EachFrameTakesItsTitlePictureHelpPageAndFrameFromItsKind)
{
    enum class Frame
    {
        Child,
        TimeLine,
        Tool,
        Resizable,
    };
    struct Row
    {
        int kind;
        const char* title;
        unsigned command;
        Frame frame;
    };
    // The four dialog kinds are left out, which leaves ten of the fourteen.
    const std::vector<Row> rows = {
        {CWindowManager::kMap, "Map", cmd::ID_MAP, Frame::Child},
        {CWindowManager::kTimeLine, "Time Line", cmd::ID_TIME_LINE, Frame::TimeLine},
        {CWindowManager::kPositionProperties, "Position Properties", cmd::ID_POSITION_PROPERTIES,
         Frame::Tool},
        {CWindowManager::kEditFeature, "Edit Feature", cmd::ID_EDIT_FEATURE, Frame::Resizable},
        {CWindowManager::kFindNote, "Find Note", cmd::ID_FIND_NOTE, Frame::Tool},
        {CWindowManager::kFindFeature, "Find Feature", cmd::ID_FIND_FEATURE, Frame::Tool},
        {CWindowManager::kDeleteFeatures, "Delete Features", cmd::ID_DELETE_FEATURES, Frame::Tool},
        {CWindowManager::kWaypointProperties, "Waypoint Properties", cmd::ID_WAYPOINT_PROPERTIES,
         Frame::Tool},
        {CWindowManager::kLocalSite, "Local Site", cmd::ID_LOCAL_SITE, Frame::Tool},
        {CWindowManager::kEnterAttributes, "Enter Attributes", cmd::ID_ENTER_ATTRIBUTES,
         Frame::Resizable},
    };
    ForgetLayout();
    tTestApp app;
    // Set before InitInstance. It holds rows by reference, which is sound because rows is declared
    // before app and so outlives it. Every kind gets the same view type, so differences between
    // the windows come from the kind and not from the view.
    app.m_registerKinds = [&rows](CWindowManager& windows) {
        for (const Row& row : rows) {
            windows.RegisterView(row.kind, [] { return std::make_unique<tTestView>(); });
        }
    };
    ASSERT_TRUE(app.InitInstance({}));
    CWindowManager& windows = *app.GetWindowManager();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        ASSERT_TRUE(windows.Open(row.kind));
        const QWidget* frame = windows.GetWindow(row.kind);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->windowTitle(), QString::fromLatin1(row.title));
        // One number serves twice: the title's string id is also the frame's help id.
        EXPECT_EQ(plat::ui::FindHelpId(frame),
                  static_cast<unsigned>(FindWindowKind(row.kind)->titleId));
        // QIcon has no equality operator, so both icons are rendered at 16 x 16 and their pixels
        // compared.
        EXPECT_EQ(frame->windowIcon().pixmap(16, 16).toImage(),
                  MakeCommandIcon(row.command).pixmap(16, 16).toImage());
        // Two null icons would render to equal empty images and pass the comparison above, so this
        // check is needed as well.
        EXPECT_FALSE(frame->windowIcon().isNull());
        const bool timeLine = dynamic_cast<const CTimeLineChildFrameWnd*>(frame) != nullptr;
        const bool resizable = dynamic_cast<const CResizableToolFrameWnd*>(frame) != nullptr;
        const bool tool = dynamic_cast<const CToolFrameWnd*>(frame) != nullptr;
        const bool child = dynamic_cast<const CChildFrameWnd*>(frame) != nullptr;
        // The special frames must also pass as their general class. For Edit Feature, listed as
        // Resizable, tool and resizable must be true, child and timeLine false; for the Time Line,
        // child and timeLine are true.
        EXPECT_EQ(child, row.frame == Frame::Child || row.frame == Frame::TimeLine);
        EXPECT_EQ(timeLine, row.frame == Frame::TimeLine);
        EXPECT_EQ(tool, row.frame == Frame::Tool || row.frame == Frame::Resizable);
        EXPECT_EQ(resizable, row.frame == Frame::Resizable);
        EXPECT_TRUE(windows.Close(row.kind));
    }
    (void)app.ExitInstance();
}
