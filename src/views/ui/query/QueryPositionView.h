#pragma once

#include "comui/coord/Position.h"
#include "core/formats/DisplayFormats.h"
#include "core/notify/Notifier.h"
#include "gui/VelmorView.h"

#include <QString>

#include <cstdint>
#include <memory>

class CDropDownButton;
class CFeatureManager;
class CSelectionManager;
class CTabSheet;
class tFeature;
class tMapDocument;
class tMapState;
class tPosition;
class tSelection;

namespace plat::ui {
class Dialog;
}

/// The view of the Position Properties window (window kind 3): the position
/// or map point that the selection holds, its coordinates in the current
/// system, and on three tabs its time, membership, correction status and
/// source, its precision, and its dilutions and satellites. Ten buttons
/// step through the positions of the file's features (features without
/// positions skipped); the drop-down button deletes or restores the
/// selected position, alone or with its run. Escape does not close it.
/// While it exists it holds one update lock on the map display state. It
/// holds a counted reference on the selected, the first and the last
/// feature, each released on every path. User-interface thread.
class CQueryPositionView : public CVelmorView
{
public:
    static constexpr int kFormId = 28333;
    static constexpr int kFirstPosition = 29101;
    static constexpr int kFeatureStart = 29102;
    static constexpr int kPreviousPosition = 29103;
    static constexpr int kNextPosition = 29104;
    static constexpr int kFeatureEnd = 29105;
    static constexpr int kLastPosition = 29106;
    static constexpr int kFeatureStart2 = 29107;
    static constexpr int kPreviousPosition2 = 29108;
    static constexpr int kNextPosition2 = 29109;
    static constexpr int kFeatureEnd2 = 29110;
    static constexpr int kDropDown = 29111;
    static constexpr int kDropDownPlace = 1061;
    static constexpr int kTabs = 1013;
    static constexpr unsigned kDeletePosition = 7979;
    static constexpr unsigned kDeleteRun = 7980;

    /// Pages, in tab order.
    static constexpr int kDetailsTab = 0;
    static constexpr int kPrecisionTab = 1;
    static constexpr int kQualityTab = 2;

    /// `mapState` (may be null) is locked while the view exists.
    CQueryPositionView(tMapDocument& document, tMapState* mapState);
    ~CQueryPositionView() override;
    CQueryPositionView(const CQueryPositionView&) = delete;
    CQueryPositionView& operator=(const CQueryPositionView&) = delete;

    [[nodiscard]] bool OnCreate() override;
    void OnInitialUpdate() override;
    void OnDestroyView() override;

    /// Runs a command of the buttons or the drop-down menu.
    void RunCommand(unsigned command);
    /// Delete (position not deleted) or restore the selected position; mode
    /// 1 takes the run of an averaged position with it.
    void DeleteOrRestorePosition(int mode);
    void RefreshAll();

    [[nodiscard]] plat::ui::Dialog& GetForm() const { return *m_form; }
    [[nodiscard]] plat::ui::Dialog& GetPage(int tab) const;
    [[nodiscard]] CTabSheet& GetTabSheet() const { return *m_tabs; }
    [[nodiscard]] CDropDownButton* GetDropDown() const { return m_dropDown; }
    /// The text of a control of the form or of a page.
    [[nodiscard]] QString GetItemText(int id) const;
    [[nodiscard]] tFeature* GetCurrentFeature() const { return m_current; }
    [[nodiscard]] tFeature* GetFirstFeature() const { return m_first; }
    [[nodiscard]] tFeature* GetLastFeature() const { return m_last; }
    [[nodiscard]] std::int32_t GetPositionIndex() const { return m_index; }
    [[nodiscard]] static QString GetToolTipText(int id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] CFeatureManager& Features() const;
    [[nodiscard]] CSelectionManager& Selection() const;
    [[nodiscard]] bool IsFileOpen() const;
    void CreateFormatters();
    void SubscribeFeatures();
    void Unsubscribe();

    void OnSelectionChanged(tSelection* previous);
    void OnFileEvent(std::int32_t code, std::int32_t value);
    void OnFeatureEvent(std::int32_t code, tFeature* feature, std::int32_t value);
    void OnUnitsChanged(std::uint16_t bits);
    void OnDisplayStyleChanged(std::uint16_t bits);
    void OnTimeChanged(std::uint8_t change);
    void OnCoordinateSystemChanged(std::uint8_t change);

    void UpdateFromSelection();
    void ResetEnds();
    void AddToEnds(tFeature* feature);
    void ReleaseAll();
    [[nodiscard]] tFeature* StepFeature(tFeature* from, int direction);
    [[nodiscard]] bool ComesBefore(const tFeature* a, const tFeature* b) const;
    void UpdateNavigation();
    void UpdateDropDown();
    void ShowCoordinates();
    void ShowDetails();
    void ShowNoPosition();
    void ShowTime(const tPosition& position);
    void ShowMembership(tPosition& position);
    /// The quality page's captions, for a point's averaged fixes or not.
    void SetQualityCaptions(bool averagedFixes);
    void ShowPrecision(const tPosition& position);
    void ShowQuality(const tPosition& position);
    [[nodiscard]] tPosition* SelectedPosition() const;
    void SetText(int id, const QString& text);

    tMapDocument& m_document;
    tMapState* m_mapState;
    bool m_locked = false;
    plat::ui::Dialog* m_form = nullptr;  // children of the view
    std::unique_ptr<CTabSheet> m_tabs;
    plat::ui::Dialog* m_pages[3] = {};
    CDropDownButton* m_dropDown = nullptr;

    std::unique_ptr<tLatitudeField> m_latitude;
    std::unique_ptr<tLongitudeField> m_longitude;
    std::unique_ptr<CtDistanceField> m_height;
    std::unique_ptr<CtDistanceField> m_easting;
    std::unique_ptr<CtDistanceField> m_northing;
    std::unique_ptr<CtDateTimeField> m_date;
    std::unique_ptr<tTimeField> m_time;
    std::unique_ptr<CtDistanceField> m_precision;
    std::unique_ptr<tBearingField> m_bearing;

    tFeature* m_current = nullptr;  // one reference each
    tFeature* m_first = nullptr;
    tFeature* m_last = nullptr;
    std::int32_t m_index = -1;
    std::int32_t m_vertex = -1;
    CtPosition m_point;

    tNotifier::tSubscription m_selectionSubscription;
    tNotifier::tSubscription m_fileSubscription;
    tNotifier::tSubscription m_featureSubscription;
    tNotifier::tSubscription m_unitsSubscription;
    tNotifier::tSubscription m_styleSubscription;
    tNotifier::tSubscription m_timeSubscription;
    tNotifier::tSubscription m_systemSubscription;
};
