/*
 * Finds who answers a numbered command by walking a list of targets that is built afresh for each
 * request. RouteCommand first runs the same update pass that RouteUpdate gives a menu item, then
 * looks for a handler on the same list, so a command that pass disables reaches no handler.
 */
#include "platform/ui/CommandTarget.h"

#include "platform/kernel/Thread.h"
#include "platform/ui/CmdUI.h"

#include <algorithm>
#include <utility>

namespace plat::ui {

CommandTarget::~CommandTarget() = default;

void CommandTarget::OnCommand(unsigned id, Handler handler)
{
    m_handlers[id] = std::move(handler);
}

void CommandTarget::OnUpdateCommand(unsigned id, UpdateRule rule)
{
    m_rules[id] = std::move(rule);
}

void CommandTarget::AppendCommandRoute(std::vector<CommandTarget*>& route)
{
    route.push_back(this);
    if (CommandTarget* next = GetNextCommandTarget()) {
        next->AppendCommandRoute(route);
    }
}

std::vector<CommandTarget*> CommandTarget::GetCommandRoute()
{
    std::vector<CommandTarget*> route;
    AppendCommandRoute(route);
    // A target reached twice (a document behind two views) is asked once.
    std::vector<CommandTarget*> once;
    // The first occurrence wins and order is kept: A, D, B, D becomes A, D, B. Nulls that an
    // override appended are dropped too, so the loops over a route need no test.
    for (CommandTarget* target : route) {
        if (target != nullptr && std::find(once.begin(), once.end(), target) == once.end()) {
            once.push_back(target);
        }
    }
    return once;
}

bool CommandTarget::RouteCommand(unsigned id)
{
    AssertUiThread();
    const std::vector<CommandTarget*> route = GetCommandRoute();
    CmdUI state(id);
    UpdateOver(route, state);
    if (!state.IsEnabled()) {
        return false;
    }
    for (CommandTarget* target : route) {
        if (const auto found = target->m_handlers.find(id); found != target->m_handlers.end()) {
            // A copy: the handler may replace itself or close its window.
            const Handler handler = found->second;
            // The handler may destroy targets, so neither this object nor the route's entries are
            // touched after the call.
            handler();
            return true;
        }
    }
    // Reached when a rule left the command enabled but no target has a handler.
    return false;
}

void CommandTarget::RouteUpdate(CmdUI& ui)
{
    AssertUiThread();
    UpdateOver(GetCommandRoute(), ui);
}

void CommandTarget::UpdateOver(const std::vector<CommandTarget*>& route, CmdUI& ui)
{
    for (CommandTarget* target : route) {
        if (const auto found = target->m_rules.find(ui.GetId()); found != target->m_rules.end()) {
            const UpdateRule rule = found->second;
            rule(ui);
            // The first rule decides alone. One that leaves the state untouched leaves the command
            // enabled, as CmdUI starts out.
            return;
        }
    }
    // Without a rule: enabled when a target on the route handles it.
    bool handled = false;
    for (const CommandTarget* target : route) {
        handled = handled || target->m_handlers.count(ui.GetId()) != 0;
    }
    ui.Enable(handled);
}

}  // namespace plat::ui
