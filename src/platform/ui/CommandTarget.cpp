#include "platform/ui/CommandTarget.h"

#include "platform/kernel/Thread.h"
#include "platform/ui/CmdUI.h"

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

bool CommandTarget::RouteCommand(unsigned id)
{
    AssertUiThread();
    for (CommandTarget* target = this; target != nullptr; target = target->GetNextCommandTarget()) {
        if (const auto found = target->m_handlers.find(id); found != target->m_handlers.end()) {
            // A copy: the handler may replace itself or close its window.
            const Handler handler = found->second;
            handler();
            return true;
        }
    }
    return false;
}

void CommandTarget::RouteUpdate(CmdUI& ui)
{
    AssertUiThread();
    bool handled = false;
    for (CommandTarget* target = this; target != nullptr; target = target->GetNextCommandTarget()) {
        if (const auto found = target->m_rules.find(ui.GetId()); found != target->m_rules.end()) {
            const UpdateRule rule = found->second;
            rule(ui);
            return;
        }
        handled = handled || target->m_handlers.count(ui.GetId()) != 0;
    }
    ui.Enable(handled);
}

}  // namespace plat::ui
