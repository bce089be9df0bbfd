#include "platform/ui/CommandActions.h"

#include "platform/kernel/Thread.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/CommandTarget.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QMenu>
#include <QThread>

#include <algorithm>

namespace plat::ui {

CommandActions::CommandActions(CommandTarget& route)
    : m_route(route)
{
    // Idle time: the loop has handled what was there and is about to wait.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        m_idle = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock,
                                  [this] { UpdateAll(); });
    }
}

CommandActions::~CommandActions()
{
    QObject::disconnect(m_idle);
}

void CommandActions::Add(QAction* action, unsigned id)
{
    AssertUiThread();
    m_actions.push_back({action, id});
    QObject::connect(action, &QAction::triggered, action,
                     [this, id] { (void)m_route.RouteCommand(id); });
}

void CommandActions::WatchMenu(QMenu* menu)
{
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
        for (const Bound& bound : m_actions) {
            if (bound.action && menu->actions().contains(bound.action.data())) {
                Update(bound);
            }
        }
    });
}

void CommandActions::UpdateAll()
{
    AssertUiThread();
    // Setting an action's state may run events of its own; one pass at a time.
    if (m_updating) {
        return;
    }
    m_updating = true;
    std::erase_if(m_actions, [](const Bound& bound) { return bound.action.isNull(); });
    for (const Bound& bound : m_actions) {
        Update(bound);
    }
    m_updating = false;
}

unsigned CommandActions::GetId(const QAction* action) const
{
    const auto found =
        std::find_if(m_actions.begin(), m_actions.end(),
                     [action](const Bound& bound) { return bound.action == action; });
    return found == m_actions.end() ? 0 : found->id;
}

void CommandActions::Update(const Bound& bound)
{
    if (!bound.action) {
        return;
    }
    CmdUI ui(bound.id);
    m_route.RouteUpdate(ui);
    QAction& action = *bound.action;
    action.setEnabled(ui.IsEnabled());
    // A command whose rule checks it shows a check mark (a pressed tool
    // button) from its first update on.
    if (ui.IsCheckSet()) {
        action.setCheckable(true);
    }
    if (action.isCheckable()) {
        action.setChecked(ui.IsChecked());
    }
    if (const auto& text = ui.GetText()) {
        action.setText(*text);
    }
}

}  // namespace plat::ui
