/*
 * Binds the main frame's waypoint hooks to one manager: each is a lambda that holds the manager by
 * reference and, where it passes one on, the frame's pointer, so both must live as long as the
 * hooks can be called.
 */
#include "app/WaypointCommands.h"

#include "views/ui/waypoints/WaypointManager.h"

tFrameHooks::tWaypoints MakeWaypointHooks(CWaypointManager& manager, QWidget* frame)
{
    tFrameHooks::tWaypoints hooks;
    hooks.openFile = [&manager, frame] {
        (void)manager.OnOpenWaypointFile(frame);
    };
    hooks.newFile = [&manager, frame] {
        (void)manager.OnNewWaypointFile(frame);
    };
    hooks.importList = [&manager, frame] {
        (void)manager.OnImportAsciiWaypoints(frame);
    };
    hooks.closeFile = [&manager, frame] {
        (void)manager.OnCloseWaypointFile(frame);
    };
    hooks.closeWindows = [&manager] {
        (void)manager.CloseWaypointWindows();
    };
    // This hook and the next hand the manager's answer back; the commands above drop theirs.
    hooks.isFileOpen = [&manager] {
        return manager.IsOpen();
    };
    hooks.querySaveBeforeUtility = [&manager, frame] {
        return manager.QueryEndSession(frame);
    };
    return hooks;
}
