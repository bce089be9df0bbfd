#pragma once

#include "graphics/items/ItemGeometry.h"
#include "mapview/artists/LarunArtist.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <vector>

class CFeatureManager;
class CProgress;
class CSelectionManager;
class tFeature;
class tSelection;
class tSurveyLineDrawable;

/// The features and positions of the open data file on the map: one
/// drawable per feature, a symbol for a point feature, a line or a closed
/// line through the positions of a line or area feature and of a run of
/// positions recorded outside features. It follows the data file, the
/// feature manager, the selection (through the artist manager) and the
/// confidence level, so the map changes while a file is read, edited,
/// captured into, saved or closed.
///
/// Feature events (the feature manager's codes):
///
/// | code | reaction |
/// |---|---|
/// | 0 deleted | a recorded feature's drawable goes; the run its positions became is drawn |
/// | 1 undeleted | the run it split goes, the runs before and after are drawn again, then the
/// feature | | 4 changed | drawn again (gone when deleted) | | 5 moved | the drawable takes the new
/// key; a run appends its positions after the old entry | | 7 completed | a recorded feature's
/// drawable under its start entry goes; the feature is drawn | | 9 abandoning | its drawable goes;
/// the run that takes its positions is drawn again after | | 10 position appended | the vertex is
/// inserted into the line (a first vertex: drawn anew) |
///
/// The run of positions that still grows moves its key with every position
/// it takes without telling: its drawable follows it (appended at once and
/// re-keyed, or drawn again once the manager's change is done).
///
/// User-interface thread only.
class CSurveyArtist : public tLarunArtist
{
public:
    /// Style keys of this artist beyond the feature types.
    static constexpr std::int32_t kRunStyleKey = -2;

    CSurveyArtist(CFeatureManager& featureManager,
                  CSelectionManager& selectionManager,
                  CFeatureSymbology& symbology,
                  tArtistHost& host,
                  tDisplayList& list);
    ~CSurveyArtist() override;
    CSurveyArtist(const CSurveyArtist&) = delete;
    CSurveyArtist& operator=(const CSurveyArtist&) = delete;

    /// Only while a data file is open; otherwise true, not active.
    bool Activate(bool populate) override;
    /// Selects the drawable's feature with the position of that vertex
    /// number.
    void SelectVertex(tSurveyDrawable* drawable, int vertex) override;
    /// Every feature's drawable under a progress dialog (caption 6360) that
    /// can be cancelled; false when it was, or when the question 6362 was
    /// answered No.
    bool Populate() override;

    /// Makes the feature's drawable again: none without a style key or with
    /// a style of the other geometry (message 8045).
    void UpdateFeature(tFeature& feature, CProgress* progress);

    void OnDataFileEvent(std::int32_t code, std::int32_t value);
    void OnFeatureEvent(std::int32_t code, tFeature* feature, std::int32_t value);
    void OnUnitsChanged(std::uint16_t bits);
    /// The highlight follows the selected feature (not a run).
    void OnSelectionChanged(const tSelection* previous, const tSelection* current) override;

    /// 4 for lines, areas and runs (and an open line), 2 otherwise.
    [[nodiscard]] static int GetFeatureGeometry(tFeature& feature);
    /// The feature type's index of a recorded feature, -2 for a run; false
    /// for anything else.
    [[nodiscard]] static bool GetStyleKey(tFeature& feature, std::int32_t& styleKey);

    [[nodiscard]] bool IsSelectionSuspended() const { return m_selectionSuspended; }
    [[nodiscard]] bool IsAskPending() const { return m_askPending; }
    [[nodiscard]] bool IsStopRequested() const { return m_stopRequested; }

private:
    /// A position's display point and precision radius (x, y, radius).
    struct tVertex
    {
        double x;
        double y;
        double radius;
        bool averaged;
        bool plain;  ///< not an averaged position
        bool shown;  ///< x and y are set
    };

    void BuildDrawable(tFeature& feature, std::int32_t styleKey, CProgress* progress);
    /// The usable positions first..last (deleted ones and averaged ones
    /// without positions left out) with their display points, converted
    /// together; the question 6362 is asked at the first place that cannot
    /// be shown. False when Cancel was pressed or the question answered No.
    bool ConvertPositions(tFeature& feature,
                          std::int32_t first,
                          std::int32_t last,
                          CProgress* progress,
                          std::vector<tVertex>& vertices);
    /// The vertices of positions first..last: an unset place repeats the
    /// last point, or fails the collection when none came yet.
    bool CollectVertices(tFeature& feature,
                         std::int32_t first,
                         std::int32_t last,
                         tPointVector& points,
                         std::vector<std::uint8_t>& flags,
                         CProgress* progress);
    /// The radius of a position's precision in display units: degrees of
    /// longitude due east in a geographic system, else the distance.
    [[nodiscard]] double Radius(const tVertex& vertex, double precision) const;

    void OnDeleted(tFeature& feature);
    void OnUndeleted(tFeature& feature);
    void OnMoved(tFeature& feature, std::int32_t oldKey);
    void OnPositionAdded(tFeature& feature, std::int32_t index);
    /// The growing run took a position: appended at once when its line
    /// shows, else drawn again after the manager's change.
    void OnRunGrown(tFeature& run, std::int32_t index);
    /// Whether the run is the feature manager's growing run.
    [[nodiscard]] bool IsGrowingRun(tFeature& feature) const;
    /// After the delivery: the growing run's drawable under its key now.
    void PostRunSync();
    void SyncGrowingRun();
    /// The feature of an entry drawn again; nothing for none.
    void UpdateEntry(std::int32_t key);
    void CloseMap();
    [[nodiscard]] tSurveyLineDrawable* FindLine(std::int32_t key) const;

    CFeatureManager& m_features;
    CSelectionManager& m_selection;
    bool m_selectionSuspended = false;
    bool m_askPending = false;
    bool m_stopRequested = false;
    /// The growing run's drawable: its key and the run's first entry.
    std::int32_t m_runKey = -1;
    std::int32_t m_runFirst = -1;
    bool m_runSyncPosted = false;
    /// Posted work dies with the artist.
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
    tSubscription m_featureSubscription;
    tSubscription m_fileSubscription;
    tSubscription m_unitsSubscription;
};
