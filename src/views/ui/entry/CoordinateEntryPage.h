#pragma once

#include "core/notify/Notifier.h"
#include "core/values/Precision.h"
#include "gui/ValidatingDialog.h"

#include <cstdint>
#include <memory>
#include <optional>

class CFeatureManager;
class CSelectionManager;
class tSelection;
class CtPosition;
class CPositionEntryPanel;
class tCaptureController;
class tMapState;
class tOpenFeature;

/// What the coordinate entry page tells the sheet it sits in.
class tCoordinateEntrySheet
{
public:
    virtual ~tCoordinateEntrySheet() = default;
    /// The number of positions of the feature being captured.
    virtual void SetCountText(int count) = 0;
};

/// The coordinate entry tab of the Enter Attributes window (template 458):
/// a position typed in the panel is logged into the feature being captured
/// (100); with the box 1000 checked every point selected on the map is
/// logged at once instead, and the page holds one lock of the map state
/// exactly while the box is checked; 101 deletes the last logged position.
/// Without an open feature the two buttons are disabled. User-interface
/// thread.
class CCoordinateEntryPage : public CValidatingDialog
{
public:
    static constexpr int kTemplate = 458;
    static constexpr int kLogButton = 100;
    static constexpr int kDeleteLastButton = 101;
    static constexpr int kMapBox = 1000;
    static constexpr int kCaptions[3] = {200, 201, 202};
    static constexpr int kEdits[3] = {301, 302, 303};

    /// `mapState` may be null (no map: the box stays disabled);
    /// `selection` null: no positions from the map.
    CCoordinateEntryPage(QWidget* parent,
                         tCoordinateEntrySheet& sheet,
                         tCaptureController& controller,
                         CFeatureManager& features,
                         tMapState* mapState,
                         CSelectionManager* selection = nullptr);
    ~CCoordinateEntryPage() override;

    [[nodiscard]] CPositionEntryPanel* GetPanel() const { return m_panel.get(); }

    /// Checks the typed position and logs it; false (nothing logged, the
    /// entry kept) on a fault, which the panel has shown, or when the capture
    /// refuses it. A point feature's position is replaced only once the
    /// capture takes the new one. With `clearAfter` a logged entry is
    /// cleared.
    bool LogEnteredPosition(bool clearAfter);
    /// Shows a position (from the map selection) with the precision block
    /// of the vertex it came from, or none; the block goes with the next log.
    void ShowPosition(const CtPosition& position, const tPrecision* block);
    /// The map selection changed: while positions come from the map its
    /// point is shown and, with the box checked, logged at once.
    void OnSelectionChanged(tSelection* selection);
    /// Deletes the open feature's last logged position (marked).
    void DeleteLastPosition();
    void UpdateCount();
    void UpdateMapCheck();
    /// Command 1000.
    void OnMapBox();

protected:
    bool OnInitDialog() override;

private:
    [[nodiscard]] tOpenFeature* OpenFeature() const;
    void RefreshPanelLabels();
    void OnMapStateEvent(std::uint16_t event);
    void OnUnitsEvent(std::uint16_t bits);
    void OnSystemEvent(std::uint8_t event);
    void OnStyleEvent(std::uint16_t bits);
    void SetLocked(bool locked);

    tCoordinateEntrySheet& m_sheet;
    tCaptureController& m_controller;
    CFeatureManager& m_features;
    tMapState* m_mapState;
    CSelectionManager* m_selection;
    std::optional<tPrecision> m_extraBlock;
    tNotifier::tSubscription m_selectionSubscription;
    std::unique_ptr<CPositionEntryPanel> m_panel;
    bool m_locked = false;
    tNotifier::tSubscription m_mapSubscription;
    tNotifier::tSubscription m_unitsSubscription;
    tNotifier::tSubscription m_systemSubscription;
    tNotifier::tSubscription m_styleSubscription;
};
