/*
 * Ties a view to its window's remembered placement and builds and runs its right-click menus.
 * Attach supplies the manager and the document that the other methods lean on; without a manager
 * the placement steps are skipped. For a right click, RunContextMenu opens the view's kind, has
 * the caller's function make the menu, and routes the chosen command.
 */
#include "gui/VelmorView.h"

#include "gui/ViewWindows.h"
#include "platform/ui/CmdUI.h"
#include "resources/MenuResource.h"
#include "resources/ResourceIds.h"

#include <QAction>
#include <QFont>
#include <QMenu>

CVelmorView::CVelmorView() = default;

CVelmorView::~CVelmorView() = default;

void CVelmorView::Attach(tViewWindows& manager, int kind, plat::ui::CommandTarget* document)
{
    m_manager = &manager;
    m_kind = kind;
    m_document = document;
}

void CVelmorView::OnInitialUpdate()
{
    if (m_manager != nullptr) {
        m_manager->PlaceWindow(m_kind, nullptr);
    }
}

void CVelmorView::OnDestroyView()
{
    // The flag lets only the first call store the placement.
    if (m_manager != nullptr && !m_destroyed) {
        m_destroyed = true;
        m_manager->RememberPlacement(m_kind);
    }
}

void CVelmorView::GetFrameLimits(QSize& /*minimum*/, QSize& /*maximum*/) const {}

plat::ui::CommandTarget* CVelmorView::GetNextCommandTarget() const
{
    return m_document;
}

std::unique_ptr<QMenu> CVelmorView::BuildContextMenu(
    int menuId,
    const std::function<tContextItem(unsigned id)>& shape)
{
    const std::vector<tMenuItem>* items = GetProgramMenuResources().FindMenu(menuId);
    if (items == nullptr || items->empty() || items->front().kind != tMenuItem::Kind::Popup) {
        return nullptr;
    }
    auto menu = std::make_unique<QMenu>();
    // Only the first popup of the resource is read, and popups nested in it are left out.
    for (const tMenuItem& item : items->front().items) {
        if (item.kind == tMenuItem::Kind::Separator) {
            menu->addSeparator();
            continue;
        }
        if (item.kind != tMenuItem::Kind::Command) {
            continue;
        }
        const unsigned id = item.id;
        const tContextItem shown = shape(id);
        // Tested before the shown flag, so a left-out command can still start a new group.
        if (shown.separatorBefore) {
            menu->addSeparator();
        }
        if (!shown.shown) {
            continue;
        }
        QAction* action = menu->addAction(shown.text.isEmpty() ? item.text : shown.text);
        action->setData(id);
        plat::ui::CmdUI ui(id);
        RouteUpdate(ui);
        action->setEnabled(ui.IsEnabled());
        // A text from the update rule wins over the one from shape, which wins over the menu's.
        if (const std::optional<QString>& text = ui.GetText(); text && !text->isEmpty()) {
            action->setText(*text);
        }
        if (id == cmd::ID_SELECTION_PROPERTIES) {
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
            menu->setDefaultAction(action);
        }
    }
    return menu;
}

void CVelmorView::RunContextMenu(const QPoint& screen,
                                 QWidget& owner,
                                 const std::function<std::unique_ptr<QMenu>()>& make,
                                 const std::function<void(unsigned id)>& route)
{
    if (m_manager != nullptr) {
        (void)m_manager->Open(m_kind);
    }
    std::unique_ptr<QMenu> menu = make();
    if (!menu) {
        return;
    }
    // Passing the flags keeps the menu a popup window; setParent with the owner alone would reset
    // them.
    menu->setParent(&owner, menu->windowFlags());
    const QAction* chosen = menu->exec(screen);
    // The action belongs to the menu, so its id is read before the reset; 0 stands for a menu
    // closed without a choice.
    const unsigned id = chosen != nullptr ? chosen->data().toUInt() : 0;
    menu.reset();
    if (id != 0) {
        route(id);
    }
}
