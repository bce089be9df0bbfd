/*
 * Builds the managers of the open data file in order of dependence, takes them down in the
 * destructor, and decides whether the program may close. The window manager holds this document,
 * so callbacks that need a window look the manager up when they run instead of keeping a
 * reference. A double-click travels from the selection manager's open notifier through OnOpen and
 * OnOpenSelection to the Edit Feature window. QueryClose asks the parties one by one and stops at
 * the first refusal, while EndUnattended goes straight to the data file and the waypoints.
 */
#include "app/VelmorDoc.h"

#include "app/BackgroundCommands.h"
#include "app/LocalSiteKinds.h"
#include "app/WindowManager.h"
#include "backgrounds/BackgroundManager.h"
#include "comui/time/Time.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "data/capture/DataCapture.h"
#include "data/features/Feature.h"
#include "data/features/FeatureManager.h"
#include "data/file/DataFileCommands.h"
#include "data/selection/SelectionManager.h"
#include "gui/VelmorView.h"
#include "mapview/artists/ArtistManager.h"
#include "mapview/capture/CaptureController.h"
#include "mapview/symbology/FeatureLibrary.h"
#include "mapview/symbology/FeatureSymbology.h"
#include "mapview/symbology/SymbolSet.h"
#include "platform/kernel/Services.h"
#include "platform/kernel/Thread.h"
#include "views/attributes/AttributeHistory.h"
#include "views/ui/waypoints/WaypointManager.h"
#include "views/waypoints/WaypointArtist.h"

#include <QFileInfo>
#include <QWidget>

namespace {

// The cast gives null both when there is no view and when the view is of another class, so callers
// must test the result.
tEditFeatureView* EditFeatureView(CWindowManager& windows)
{
    return dynamic_cast<tEditFeatureView*>(windows.GetView(CWindowManager::kEditFeature));
}

}  // namespace

void tSelectionFollower::OnOpenSelection(std::uint32_t event, std::optional<int> featureKind)
{
    if (event != 0 || !featureKind || *featureKind == kNotInFeature
        || *featureKind == kOpenFeature) {
        // An empty kind and the kinds 6 and 7 end here, as does a nonzero event; a kind of 2 with
        // event 0 goes on to the window.
        return;
    }
    CWindowManager& windows = plat::Services::Get<CWindowManager>();
    if (windows.IsOpen(CWindowManager::kEditFeature)) {
        (void)windows.Open(CWindowManager::kEditFeature, 1);
        // A window that was open already gets only the Open call; ShowSelection runs just for a
        // window opened by this very event.
        return;
    }
    if (windows.Open(CWindowManager::kEditFeature, 1)) {
        // The view is looked up after Open has succeeded, because only then is there one to show
        // the feature in.
        if (tEditFeatureView* view = EditFeatureView(windows)) {
            view->ShowSelection();
        }
    }
}

void tSelectionFollower::OnOpen(tSelection* selection)
{
    // A null selection and a selection that is not a feature selection both give null here. They
    // are passed on as an empty kind, which OnOpenSelection drops at its first test.
    const auto* featureSelection = dynamic_cast<const tFeatureSelection*>(selection);
    if (featureSelection == nullptr || featureSelection->GetFeature() == nullptr) {
        OnOpenSelection(0, std::nullopt);
        return;
    }
    OnOpenSelection(0, featureSelection->GetFeature()->GetKind());
}

bool tSelectionFollower::QueryClose()
{
    CWindowManager& windows = plat::Services::Get<CWindowManager>();
    if (!windows.IsOpen(CWindowManager::kEditFeature)) {
        return true;
    }
    tEditFeatureView* view = EditFeatureView(windows);
    // Without a view of the expected class there are no edits to ask about, so the close goes on.
    if (view == nullptr) {
        return true;
    }
    if (!view->QueryDiscardEdits()) {
        return false;
    }
    // The edit is ended only after the view has agreed to let its changes go; a refusal above
    // leaves the edit as it was.
    view->EndFeatureEdit(-1, true);
    return true;
}

CVelmorDoc::CVelmorDoc(QObject* owner)
{
    plat::AssertUiThread();
    tCommonSettings& settings = GetCommonSettings();
    // This manager comes first because the file commands, the selection, the symbology, the
    // artists and the capture below all take it or its data file. The clock is passed as a
    // function, so the time is read when it is asked for and not here.
    m_featureManager = std::make_unique<CFeatureManager>(
        settings.GetProgramSettings(), &settings.GetCoordSysSettings(), &settings.GetDisplayStyle(),
        [] { return CtTime::GetUtcNow(); });
    m_dataFileCommands = std::make_unique<tDataFileCommands>(owner, *m_featureManager);
    // The waypoints reach their windows through the window manager, which
    // holds the document: looked up when asked.
    tWaypointWindows waypointWindows;
    waypointWindows.isOpen = [](int kind) {
        return plat::Services::Get<CWindowManager>().IsOpen(kind);
    };
    waypointWindows.open = [](int kind) {
        return plat::Services::Get<CWindowManager>().Open(kind);
    };
    waypointWindows.close = [](int kind) {
        return plat::Services::Get<CWindowManager>().Close(kind);
    };
    waypointWindows.window = [](int kind) {
        return plat::Services::Get<CWindowManager>().GetWindow(kind);
    };
    waypointWindows.view = [](int kind) -> QWidget* {
        return plat::Services::Get<CWindowManager>().GetView(kind);
    };
    // An owner that is not a widget gives null here, and the waypoint manager and its close
    // question then get no parent window.
    QWidget* const mainWindow = qobject_cast<QWidget*>(owner);
    m_waypointManager = std::make_unique<CWaypointManager>(std::move(waypointWindows), mainWindow);
    // The two managers refer to each other: the selection needs the waypoint list at construction,
    // so the waypoint manager is made first and is told of the selection afterwards by
    // AttachSelection.
    m_selectionManager = std::make_unique<CSelectionManager>(
        *m_featureManager, &m_waypointManager->GetList(), &settings.GetCoordSysSettings());
    m_waypointManager->AttachSelection(*m_selectionManager);
    // At shutdown the waypoint file is saved without a question.
    SetWaypointQuestion(
        [this, mainWindow] { return m_waypointManager->QueryClose(mainWindow, true); });
    m_symbolSet = std::make_unique<tSymbolSet>();
    m_symbology =
        std::make_unique<CFeatureSymbology>(m_featureManager->GetDataFile(), *m_symbolSet);
    // The special entries (default point, waypoints, runs outside features,
    // precision circles) from the library's defaults: those of "feature.bin"
    // (a damaged one is reported), else the built-in ones.
    {
        // The library lives for this block only. ApplyLibraryDefaults runs whether or not a file
        // was there and whatever Load returned.
        CFeatureLibrary library;
        if (QFileInfo::exists(CFeatureLibrary::GetPath())) {
            (void)library.Load(nullptr);
        }
        m_symbology->ApplyLibraryDefaults(library);
    }
    m_artistManager =
        std::make_unique<CArtistManager>(*m_featureManager, *m_selectionManager, *m_symbology);
    // The Map window through the window manager, which holds the document:
    // looked up when asked.
    CArtistManager::tMapWindow mapWindow;
    mapWindow.isOpen = [] {
        return plat::Services::Get<CWindowManager>().IsOpen(CWindowManager::kMap);
    };
    mapWindow.close = [] {
        return plat::Services::Get<CWindowManager>().Close(CWindowManager::kMap);
    };
    m_artistManager->SetMapWindow(std::move(mapWindow));
    m_artistManager->SetWaypointArtistFactory(
        [this](tArtistHost& host, tDisplayList& list) -> std::unique_ptr<tLarunArtist> {
            return std::make_unique<CWaypointArtist>(m_waypointManager->GetList(),
                                                     *m_selectionManager, *m_symbology, host, list);
        });
    // The backgrounds under the map: none is loaded until the Backgrounds
    // command asks for them.
    m_artistManager->SetBackgrounds(MakeBackgroundManager(*m_artistManager, *m_symbolSet));
    m_attributeHistory = std::make_unique<tAttributeHistory>();
    // The precision circles shown or hidden: the survey data is drawn again.
    SetSurveyRefresh([this] {
        // The action stays set while the destructor runs, so a call that comes after the artist
        // manager was reset finds null here and does nothing.
        if (m_artistManager) {
            m_artistManager->RefreshSurveyDisplay();
        }
    });
    m_openSubscription = m_selectionManager->GetOpenNotifier().SubscribeScoped(
        &m_selectionFollower, &tSelectionFollower::OnOpen);
    m_capture = std::make_unique<CDataCapture>(*m_featureManager);
    m_captureController = std::make_unique<tCaptureController>(*m_featureManager, *m_capture,
                                                               *m_selectionManager, *m_symbology);
    // The local site being defined; closing asks about it first.
    m_localSiteManager = std::make_unique<CLocalSiteManager>();
    SetLocalSiteQuestion([this] {
        tShellLocalSiteWindows windows;
        return m_localSiteManager->QueryDiscard(true, &windows, GetMessageOwner());
    });
    // A data file whose open a crash interrupted comes back first.
    m_dataFileCommands->CheckForRecovery();
}

CVelmorDoc::~CVelmorDoc()
{
    // Those that follow the open file go before it; the file goes with its
    // manager, the commands first.
    m_captureController.reset();
    m_capture.reset();
    // The subscription belongs to the selection manager's notifier and is given up before that
    // manager goes.
    m_openSubscription.Reset();
    m_attributeHistory.reset();
    m_artistManager.reset();
    m_symbology.reset();
    m_symbolSet.reset();
    // The question's lambda uses the waypoint manager, so it is cleared before that manager is
    // destroyed.
    SetWaypointQuestion({});
    // The waypoint manager outlives the selection manager by one step and must let go of it first.
    m_waypointManager->DetachSelection();
    m_selectionManager.reset();
    m_waypointManager.reset();
    m_dataFileCommands.reset();
    m_featureManager.reset();
}

bool CVelmorDoc::QueryClose()
{
    // A question that was never set, or was cleared, counts as a yes.
    if (m_localSites && !m_localSites()) {
        return false;
    }
    if (!m_selectionFollower.QueryClose()) {
        return false;
    }
    // Each answer takes effect before the next question: by now the feature edit is ended, and a
    // yes here means the file is closed when the waypoints are asked.
    if (!m_dataFileCommands->CloseAll()) {
        return false;
    }
    return !m_waypoints || m_waypoints();
}

void CVelmorDoc::EndUnattended()
{
    m_dataFileCommands->EndUnattended();
    m_waypointManager->EndUnattended();
}
