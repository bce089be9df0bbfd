#include "gui/VelmorView.h"
#include "platform/ui/CmdUI.h"
#include "resources/ResourceIds.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <vector>

// The right-click menu that the Map and Time Line views build from the menu
// resource, each leaving out and renaming items by its own rules.

namespace {

constexpr int kViewMenu = 118;

/// A view that handles some of the menu's commands, with update rules that
/// disable one and rename another.
class tMenuView : public CVelmorView
{
public:
    tMenuView()
    {
        OnCommand(cmd::ID_ZOOM_IN_HERE, [] {});
        OnCommand(cmd::ID_ZOOM_OUT_HERE, [] {});
        OnUpdateCommand(cmd::ID_ZOOM_OUT_HERE, [](plat::ui::CmdUI& ui) { ui.Enable(false); });
        OnCommand(cmd::ID_DELETE_SELECTION, [] {});
        OnCommand(cmd::ID_SELECTION_STYLE, [] {});
        OnCommand(cmd::ID_SELECTION_PROPERTIES, [] {});
        OnUpdateCommand(cmd::ID_SELECTION_PROPERTIES, [](plat::ui::CmdUI& ui) {
            ui.Enable(true);
            ui.SetText(QStringLiteral("Pole Properties..."));
        });
    }
    using CVelmorView::BuildContextMenu;
    using CVelmorView::tContextItem;
};

struct tShown
{
    QString text;  ///< empty for a separator
    bool enabled;
    bool bold;
};

std::vector<tShown> Shown(const QMenu& menu)
{
    std::vector<tShown> shown;
    for (const QAction* action : menu.actions()) {
        shown.push_back({action->isSeparator() ? QString() : action->text(), action->isEnabled(),
                         action->font().bold()});
    }
    return shown;
}

}  // namespace

TEST(ViewContextMenu, TheViewsRulesShapeTheResourcesItemsAndTheRouteEnablesThem)
{
    tMenuView view;
    const std::unique_ptr<QMenu> menu = view.BuildContextMenu(kViewMenu, [](unsigned id) {
        tMenuView::tContextItem item;
        // Delete Position left out with its separator kept; a text of the
        // view's own for Style.
        item.separatorBefore = id == cmd::ID_DELETE_VERTEX || id == cmd::ID_SELECTION_STYLE;
        item.shown = id != cmd::ID_DELETE_VERTEX;
        if (id == cmd::ID_SELECTION_STYLE) {
            item.text = QStringLiteral("Pole Symbol...");
        }
        return item;
    });
    ASSERT_NE(menu, nullptr);
    const std::vector<tShown> shown = Shown(*menu);
    struct Row
    {
        const char* text;
        bool enabled;
        bool bold;
    };
    // Centre Here has no handler on the route: disabled. Zoom Out Here's
    // rule disables it; Properties' rule renames it, and it is the default.
    const std::vector<Row> expected = {
        {"Zoom &In Here", true, false},  {"Zoom &Out Here", false, false},
        {"&Centre Here", false, false},  {"", true, false},
        {"&Delete", true, false},        {"", true, false},
        {"Pole Symbol...", true, false}, {"Pole Properties...", true, true},
    };
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i].text, QString::fromLatin1(expected[i].text));
        if (!shown[i].text.isEmpty()) {
            EXPECT_EQ(shown[i].enabled, expected[i].enabled);
            EXPECT_EQ(shown[i].bold, expected[i].bold);
        }
    }
    EXPECT_EQ(menu->defaultAction(), menu->actions().back());
    EXPECT_EQ(menu->actions().back()->data().toUInt(), cmd::ID_SELECTION_PROPERTIES);
}

TEST(ViewContextMenu, AMenuTheResourcesDoNotHoldIsNone)
{
    tMenuView view;
    EXPECT_EQ(view.BuildContextMenu(1, [](unsigned) { return tMenuView::tContextItem{}; }),
              nullptr);
}
