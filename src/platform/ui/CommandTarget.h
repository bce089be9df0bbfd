#pragma once

#include <functional>
#include <unordered_map>
#include <vector>

namespace plat::ui {

class CmdUI;

/// Something that takes numbered commands (menu items, toolbar buttons,
/// accelerators): a frame, a view, a document, the application. Each has a
/// table of command handlers and of update rules by command id, and names the
/// next target of the route (or, as a main frame with child frames does,
/// builds a route of its own: active view -> document -> active child frame
/// -> main frame -> application); a command goes to the first target on the
/// route that handles it, and only while the route's update rules leave it
/// enabled. User-interface thread.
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
    /// handler took it. The command is tested first as its menu item would
    /// be: a command that its update rule disables, or that nothing on the
    /// route handles, is dropped. So is one that arrives late, posted or
    /// queued while it was still enabled.
    bool RouteCommand(unsigned id);

    /// Runs the first update rule on the route for the command. A command
    /// without a rule is enabled when a target on the route handles it and
    /// disabled when none does.
    void RouteUpdate(CmdUI& ui);

    /// The next target of the route after this one; null at its end.
    [[nodiscard]] virtual CommandTarget* GetNextCommandTarget() const { return nullptr; }

    /// Appends the route from this target: by default this target and then
    /// the route of the next one.
    virtual void AppendCommandRoute(std::vector<CommandTarget*>& route);

    /// The route from this target, in order, each target once.
    [[nodiscard]] std::vector<CommandTarget*> GetCommandRoute();

private:
    /// The update over a route that is already built.
    static void UpdateOver(const std::vector<CommandTarget*>& route, CmdUI& ui);

    std::unordered_map<unsigned, Handler> m_handlers;
    std::unordered_map<unsigned, UpdateRule> m_rules;
};

}  // namespace plat::ui
