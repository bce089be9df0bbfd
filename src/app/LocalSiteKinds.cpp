/*
 * Ties the local-site and waypoint windows to the window manager and the current document. The
 * registered getters and the discard hook ask the manager for its document each time they run, so
 * they follow a change of document. They hold the manager by reference, so it must outlive them.
 */
#include "app/LocalSiteKinds.h"

#include "app/VelmorDoc.h"
#include "app/WindowManager.h"
#include "core/settings/AppServices.h"
#include "platform/kernel/Services.h"
#include "views/ui/localsites/LocalSiteView.h"
#include "views/ui/waypoints/WaypointDialog.h"

#include <QDialog>

bool tShellLocalSiteWindows::IsOpen(int kind) const
{
    return plat::Services::Get<CWindowManager>().IsOpen(kind);
}

void tShellLocalSiteWindows::Close(int kind)
{
    (void)plat::Services::Get<CWindowManager>().Close(kind);
}

void RegisterPositionEntryKinds(CWindowManager& windows)
{
    const auto registerDialog =
        [&windows](int kind, const std::function<std::unique_ptr<QDialog>()>& factory) {
            windows.RegisterDialog(kind, factory);
        };
    // Without a document both getters return null, so code that calls them must allow for that.
    RegisterLocalSiteWindows(
        windows, registerDialog,
        [&windows]() -> CLocalSiteManager* {
            CVelmorDoc* document = windows.GetDocument();
            return document != nullptr ? &document->GetLocalSiteManager() : nullptr;
        },
        [&windows]() -> CSelectionManager* {
            CVelmorDoc* document = windows.GetDocument();
            return document != nullptr ? &document->GetSelectionManager() : nullptr;
        });
    RegisterWaypointDialogs(windows, registerDialog);
}

tFrameHooks::tLocalSites MakeLocalSiteHooks(CWindowManager& windows)
{
    tFrameHooks::tLocalSites hooks;
    hooks.queryDiscard = [&windows] {
        CVelmorDoc* document = windows.GetDocument();
        // With no document there is no pending site to lose, so the coordinate system change may
        // go ahead unasked.
        if (document == nullptr) {
            return true;
        }
        tShellLocalSiteWindows sites;
        return document->GetLocalSiteManager().QueryDiscard(false, &sites, GetMessageOwner());
    };
    return hooks;
}
