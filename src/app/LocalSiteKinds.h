#pragma once

#include "app/FrameHooks.h"
#include "views/localsites/LocalSiteManager.h"

class CWindowManager;

/// The local-site windows (11, 12, 13) as the program's window manager has
/// them; none while no window manager is installed.
class tShellLocalSiteWindows final : public tLocalSiteWindows
{
public:
    [[nodiscard]] bool IsOpen(int kind) const override;
    void Close(int kind) override;
};

/// Registers the Local Site view (11), the pair dialogs (12, 13) and the
/// waypoint dialogs (9, 10) with the window manager.
void RegisterPositionEntryKinds(CWindowManager& windows);

/// The main frame's local-site hooks over the document's manager: another
/// coordinate system asks about a site being defined (7641).
[[nodiscard]] tFrameHooks::tLocalSites MakeLocalSiteHooks(CWindowManager& windows);
