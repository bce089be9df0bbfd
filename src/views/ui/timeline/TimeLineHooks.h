#pragma once

#include <functional>

/// What the main frame's commands reach in the Time Line window's view: the
/// view fills the hooks while its window is there (through a
/// plat::HookScope). A command whose action hook is empty is disabled; a
/// condition whose hook is empty is false.
struct tTimeLineHooks
{
    using tAction = std::function<void()>;
    using tCondition = std::function<bool()>;

    tAction settingsDialog;
    tAction fullRange;  ///< shows its whole time range
    tAction previousView;
    tCondition hasPreviousView;
    tCondition hasTimeRange;  ///< it shows a time range
};
