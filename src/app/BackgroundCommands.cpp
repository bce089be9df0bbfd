/*
 * Joins the background manager to the running program and runs the two background commands over
 * it. The manager gets a context of callbacks that look up the view, the coordinate system, the
 * cache folder and the time zone when they are called, so a later change of these settings needs
 * no new manager. The Backgrounds command edits a list of its own, loaded from the registry, and
 * the manager takes that list only on OK. The layers command works through a small host that
 * forwards to the manager.
 */
#include "app/BackgroundCommands.h"

#include "app/WindowManager.h"
#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/BackgroundManager.h"
#include "backgrounds/LayerStyles.h"
#include "backgrounds/ui/BackgroundFilesDialog.h"
#include "backgrounds/ui/BackgroundLayersDialog.h"
#include "backgrounds/ui/InternetBackgroundDlg.h"
#include "core/files/FileLocations.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/TimeManager.h"
#include "mapview/ArtistView.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/MapViewLink.h"
#include "mapview/artists/ArtistManager.h"
#include "mapview/symbology/SymbolSet.h"
#include "platform/kernel/Services.h"

#include <cmath>

namespace {

/// The description above the list of the backgrounds dialog.
constexpr int kDescription = 4147;
/// The coordinate-system selection's help context and layout.
constexpr int kSelectionHelp = 11;
constexpr int kSelectionLayout = 7000;

/// The manager's layer styles for the layers dialog.
class tManagerLayerStyles final : public tLayerStyleHost
{
public:
    explicit tManagerLayerStyles(CBackgroundManager& manager)
        : m_manager(manager)
    {}
    bool HasShownBackground() const override { return m_manager.HasShownBackground(); }
    std::unique_ptr<CLayerStyleTable> CopyLayerStyles() override
    {
        return m_manager.CopyLayerStyles();
    }
    void ApplyLayerStyles(const CLayerStyleTable& edited) override
    {
        m_manager.ApplyLayerStyles(edited);
    }

private:
    // Not owned: the host lives on the stack of the command that uses it.
    CBackgroundManager& m_manager;
};

CtCoordinateSystem CurrentSystem()
{
    return GetCommonSettings().GetCoordSysSettings().GetHolder();
}

}  // namespace

std::unique_ptr<CBackgroundManager> MakeBackgroundManager(CArtistManager& artists,
                                                          const tSymbolSet& symbols)
{
    CBackgroundManager::tContext context;
    // The callbacks hold references to the artist manager and the symbol set, so both must outlive
    // the returned manager. While no view is attached the request is dropped.
    context.invalidate = [&artists](bool erase) {
        if (artists.GetView() != nullptr) {
            artists.InvalidateView(erase);
        }
    };
    context.fitIfNoData = [&artists] {
        if (tMapViewLink* view = artists.GetView()) {
            artists.FitViewIfNoData(view->GetArtistView());
        }
    };
    context.currentSystem = [] {
        return CurrentSystem();
    };
    context.fbkFolder = [] {
        return GetCommonSettings().GetFileLocations().GetFbkDirectory();
    };
    context.zoneOffset = [] {
        // Rounds to whole seconds, halves away from zero: 3599.6 gives 3600.
        return static_cast<std::int64_t>(std::llround(
            plat::Services::Get<CTimeManager>().GetTimeZone().GetOffset().GetSeconds()));
    };
    context.styleFile = CLayerStyleTable::GetPath();
    context.symbols.symbolOf = [&symbols](int number) {
        return symbols.GetSymbol(number);
    };
    context.symbols.transparent = symbols.GetSymbolColour();
    return std::make_unique<CBackgroundManager>(std::move(context));
}

void RunBackgroundsCommand(QWidget* parent, CBackgroundManager& manager, tMapViewLink* mapView)
{
    CBackgroundEntryList edited(CBackgroundList::ProgramListName());
    edited.LoadFromRegistry();
    // The dialog works on the loaded internet maps' own services; the
    // manager keeps owning them.
    manager.RestoreInternetDrawables(edited);
    tAcceptAllPolicy policy;
    tFileLocations& locations = GetCommonSettings().GetFileLocations();
    CInternetBackgroundDlg dialog(edited, GetCoordSysStore(), CurrentSystem(), policy, kDescription,
                                  kSelectionHelp, kSelectionLayout, locations.GetDataDirectory(),
                                  false, parent);
    // Gives the area a new image starts from. A false answer means there is none; on an empty
    // extent both outputs are already written by then, so only the result counts.
    dialog.SetViewExtent([mapView](tExtents& view, CtCoordinateSystem& system) {
        if (mapView == nullptr
            || !plat::Services::Get<CWindowManager>().IsOpen(CWindowManager::kMap)
            || !mapView->HasMapData()) {
            return false;
        }
        view = mapView->GetArtistView().GetViewExtents();
        system = CurrentSystem();
        return !IsExtentsEmpty(view);
    });
    // The chosen files are saved to the registry at once, so they are remembered even when the
    // dialog is then cancelled.
    dialog.SetLastFiles([&locations] { return locations.GetLastBackgroundFiles().GetFolder(); },
                        [&locations](const QStringList& paths) {
                            tSelectedFiles files;
                            files.SetFiles(paths);
                            locations.SetLastBackgroundFiles(files);
                            static_cast<void>(locations.Save(GetRegistry()));
                        });
    const int result = dialog.DoModal();
    // The save depends on the changed flag alone, not on the button that ended the dialog.
    if (dialog.IsChanged()) {
        static_cast<void>(edited.SaveToRegistry());
    }
    if (result == plat::ui::IDC_OK) {
        // Before the redraw, so that the windows draw the new list.
        manager.ApplyChanges(edited);
        plat::Services::Get<CWindowManager>().RedrawAll();
    } else {
        // The list shares loaded internet maps with the manager since the restore above and is
        // destroyed on return, so the sharing is settled while it still exists.
        manager.ForgetSharedInternetDrawables(edited);
    }
}

void RunBackgroundLayersDialog(QWidget* parent,
                               CBackgroundManager& manager,
                               tSymbolPreviews& previews,
                               tStylePickers& pickers)
{
    tManagerLayerStyles host(manager);
    static_cast<void>(RunBackgroundLayersCommand(parent, host, previews, pickers));
}

void tDocumentInternetBackgrounds::RefreshInternetBackgrounds()
{
    // The cast gives null both for no backgrounds and for ones of another type; then nothing is
    // refreshed.
    if (auto* manager = dynamic_cast<CBackgroundManager*>(m_artists.GetBackgrounds())) {
        manager->RefreshInternetBackgrounds();
    }
}
