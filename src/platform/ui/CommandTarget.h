#pragma once

#include <functional>
#include <unordered_map>

namespace plat::ui {

class CmdUI;

/// Something that takes numbered commands (menu items, toolbar buttons,
/// accelerators): a frame, a view, a document, the application. Each has a
/// table of command handlers and of update rules by command id, and names the
/// next target of the route; the frame's route is frame -> active view ->
/// its document -> application, and a command goes to the first target on
/// the route that handles it. User-interface thread.
class CommandTarget
{
public:
    using Handler = std::function<void()>;
    using UpdateRule = std::function<void(CmdUI&)>;

    CommandTarget() = default;
    virtual ~CommandTarget();

    CommandTarget(const CommandTarget&) = delete;
    CommandTarget& operator=(const CommandTarget&) = delete;

    /// Sets the handler of a command id, replacing an earlier one.
    void OnCommand(unsigned id, Handler handler);

    /// Sets the update rule of a command id: it enables, checks or renames
    /// the command's actions. Rules run in idle time and before a menu opens.
    void OnUpdateCommand(unsigned id, UpdateRule rule);

    /// Offers the command along the route from this target; true when a
    /// handler took it.
    bool RouteCommand(unsigned id);

    /// Runs the first update rule on the route for the command. A command
    /// without a rule is enabled when a target on the route handles it and
    /// disabled when none does.
    void RouteUpdate(CmdUI& ui);

    /// The next target of the route after this one; null at its end.
    [[nodiscard]] virtual CommandTarget* GetNextCommandTarget() const { return nullptr; }

private:
    std::unordered_map<unsigned, Handler> m_handlers;
    std::unordered_map<unsigned, UpdateRule> m_rules;
};

}  // namespace plat::ui
