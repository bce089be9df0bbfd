#pragma once

#include <functional>

class QWidget;
class tToolModeState;

/// What the main frame's commands reach in the Map window's view: the view
/// fills the hooks while its window is there (through a plat::HookScope).
/// A command whose action hook is empty is disabled; a condition whose hook
/// is empty is false.
struct tMapViewHooks
{
    using tAction = std::function<void()>;
    using tCondition = std::function<bool()>;

    tAction print;             ///< prints the map (a kept print layout: at once)
    tAction printLayout;       ///< runs its print layout
    tCondition inPrintLayout;  ///< its print layout is running
    tCondition hasMapData;     ///< it holds map data
    tAction scaleDialog;       ///< the scale and centre dialog
    tAction fullExtent;        ///< zooms to its full extent
    tAction previousView;      ///< back to the view before
    tCondition hasPreviousView;
};

/// The main frame as the Map view reaches it: the owner of its menus and
/// dialogs, the route of the commands they choose, the tool mode of the map
/// tools and the hooks the view fills. The main frame implements it; the
/// view is made over it. User-interface thread.
class tMapFrame
{
public:
    virtual ~tMapFrame() = default;

    /// The window that owns the view's menus, messages and dialogs.
    [[nodiscard]] virtual QWidget& GetOwnerWidget() = 0;
    /// Sends the command along the frame's command route at once; true when
    /// a target handled it.
    virtual bool RouteFrameCommand(unsigned id) = 0;
    /// Sends the command along the frame's command route once the events
    /// waiting now are handled.
    virtual void PostFrameCommand(unsigned id) = 0;
    /// The tool mode the map tools share with the frame's tool commands.
    [[nodiscard]] virtual tToolModeState& GetFrameToolMode() = 0;
    /// The hooks of the Map view among the frame's.
    [[nodiscard]] virtual tMapViewHooks& GetMapViewHooks() = 0;

protected:
    tMapFrame() = default;
    tMapFrame(const tMapFrame&) = default;
    tMapFrame& operator=(const tMapFrame&) = default;
};
