#pragma once

#include <QMetaObject>
#include <QPointer>

#include <vector>

class QAction;
class QMenu;

namespace plat::ui {

class CommandTarget;

/// The actions (menu items, toolbar buttons) of a frame by command id: an
/// action that is triggered sends its command along the frame's route, and
/// the update rules of every action are applied in idle time (when the event
/// loop is about to wait) and to a menu's actions just before it opens.
/// User-interface thread.
class CommandActions
{
public:
    /// `route` is where commands start: the frame. It outlives this object.
    explicit CommandActions(CommandTarget& route);
    ~CommandActions();

    CommandActions(const CommandActions&) = delete;
    CommandActions& operator=(const CommandActions&) = delete;

    /// Binds an action to a command id. The action stays owned by its
    /// widget; one that is deleted drops out.
    void Add(QAction* action, unsigned id);

    /// Applies the update rules to the menu's actions whenever it is about
    /// to show.
    void WatchMenu(QMenu* menu);

    /// Applies the update rules to every bound action now.
    void UpdateAll();

    /// The command id of a bound action; 0 for an action that is not bound.
    [[nodiscard]] unsigned GetId(const QAction* action) const;

private:
    struct Bound
    {
        QPointer<QAction> action;
        unsigned id = 0;
    };

    void Update(const Bound& bound);

    CommandTarget& m_route;
    std::vector<Bound> m_actions;
    QMetaObject::Connection m_idle;
    bool m_updating = false;
};

}  // namespace plat::ui
