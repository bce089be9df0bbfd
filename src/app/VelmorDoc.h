#pragma once

#include "core/notify/Notifier.h"
#include "mapview/ui/MapDocument.h"
#include "platform/ui/CommandTarget.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class CArtistManager;
class CDataCapture;
class tCaptureController;
class CFeatureManager;
class CFeatureSymbology;
class CLocalSiteManager;
class CSelectionManager;
class CWaypointManager;
class QObject;
class tAttributeHistory;
class tDataFileCommands;
class tSelection;
class tSymbolSet;

/// Follows the selection into the Edit Feature window: a double-click on a
/// selected feature opens (or activates) the window and shows the feature
/// there; and the window's part of the program's close question.
class tSelectionFollower
{
public:
    /// Feature kinds that the window never shows.
    static constexpr int kNotInFeature = 6;
    static constexpr int kOpenFeature = 7;

    /// An event of the selection's open notifier: event 0 with the kind of
    /// the selected feature (none when the selection holds none).
    void OnOpenSelection(std::uint32_t event, std::optional<int> featureKind);
    /// The open notifier's event: the selection that was double-clicked.
    void OnOpen(tSelection* selection);

    /// True when the Edit Feature window is not open, or its view lets its
    /// pending edits go (the edit is then ended); false keeps the program.
    [[nodiscard]] bool QueryClose();
};

/// The program's one document: it owns the managers of the open data file
/// and answers whether the program may close. Every view of every window
/// kind belongs to it, and it is next on their command route. Made once by
/// the application after the main frame, kept by the window manager until
/// exit. User-interface thread.
class CVelmorDoc
    : public plat::ui::CommandTarget
    , public tMapDocument
{
public:
    /// `owner` is the main window, the owner of the data file's messages.
    /// Looks for a data file that a crash left behind and recovers it.
    explicit CVelmorDoc(QObject* owner);
    ~CVelmorDoc() override;

    [[nodiscard]] CFeatureManager& GetFeatureManager() const override { return *m_featureManager; }
    [[nodiscard]] tDataFileCommands& GetDataFileCommands() const { return *m_dataFileCommands; }
    [[nodiscard]] CSelectionManager& GetSelectionManager() const override
    {
        return *m_selectionManager;
    }
    [[nodiscard]] tSymbolSet& GetSymbolSet() const { return *m_symbolSet; }
    [[nodiscard]] CFeatureSymbology& GetSymbology() const override { return *m_symbology; }
    [[nodiscard]] CArtistManager& GetArtistManager() const { return *m_artistManager; }
    /// The waypoint file and its commands.
    [[nodiscard]] CWaypointManager& GetWaypointManager() const { return *m_waypointManager; }
    /// The strings recently entered per attribute, for the attribute pages.
    [[nodiscard]] tAttributeHistory& GetAttributeHistory() const { return *m_attributeHistory; }
    [[nodiscard]] CDataCapture& GetDataCapture() const override { return *m_capture; }
    /// The local site being defined.
    [[nodiscard]] CLocalSiteManager& GetLocalSiteManager() const { return *m_localSiteManager; }
    [[nodiscard]] tCaptureController& GetCaptureController() const { return *m_captureController; }
    [[nodiscard]] tSelectionFollower& GetSelectionFollower() { return m_selectionFollower; }

    [[nodiscard]] bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }

    /// The close questions of the local sites and of the waypoints: their
    /// managers set them while they exist; without one the question is
    /// skipped. A question answers whether the program may close.
    using tCloseQuestion = std::function<bool()>;
    void SetLocalSiteQuestion(tCloseQuestion question) { m_localSites = std::move(question); }
    void SetWaypointQuestion(tCloseQuestion question) { m_waypoints = std::move(question); }

    /// Has the survey display work out its extents again (the precision
    /// circles were shown or hidden): the map's artists set the action while
    /// they exist; without one nothing happens.
    void SetSurveyRefresh(std::function<void()> refresh) { m_surveyRefresh = std::move(refresh); }
    void RefreshSurveyDisplay() const
    {
        if (m_surveyRefresh) {
            m_surveyRefresh();
        }
    }

    /// Whether the program may close: the local sites, the Edit Feature
    /// window, the data file (saved or dropped as the user says, then
    /// closed) and the waypoints are asked in that order; the first refusal
    /// ends with false and the rest are not asked.
    [[nodiscard]] bool QueryClose();
    /// The end with no one to ask (the quit signal): no question. What the
    /// local site and the Edit Feature window hold goes, as in a crash; the
    /// data file's unsaved changes are left for the next start's recovery
    /// and the file keeps its bytes; the waypoints are saved as at every end,
    /// and one being typed is kept for the next start to offer.
    void EndUnattended();

private:
    std::unique_ptr<CFeatureManager> m_featureManager;
    std::unique_ptr<tDataFileCommands> m_dataFileCommands;
    std::unique_ptr<CWaypointManager> m_waypointManager;
    std::unique_ptr<CSelectionManager> m_selectionManager;
    std::unique_ptr<tSymbolSet> m_symbolSet;
    std::unique_ptr<CFeatureSymbology> m_symbology;
    std::unique_ptr<CArtistManager> m_artistManager;
    std::unique_ptr<tAttributeHistory> m_attributeHistory;
    tSelectionFollower m_selectionFollower;
    tNotifier::tSubscription m_openSubscription;
    std::unique_ptr<CDataCapture> m_capture;
    std::unique_ptr<tCaptureController> m_captureController;
    std::unique_ptr<CLocalSiteManager> m_localSiteManager;
    tCloseQuestion m_localSites;
    tCloseQuestion m_waypoints;
    std::function<void()> m_surveyRefresh;
    bool m_modified = false;
};
