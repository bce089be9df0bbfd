#pragma once

#include "comui/time/Time.h"
#include "core/notify/Notifier.h"
#include "core/text/TextHelpers.h"
#include "gui/ValidatingDialog.h"
#include "gui/ViewWindows.h"
#include "gui/WindowKind.h"
#include "resources/ResourceIds.h"
#include "views/waypoints/WaypointDialogOwner.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class CCoordSysPanel;
class CPositionEntryPanel;
class CtPosition;
class QHideEvent;
class tMapState;
class tPositionEntryData;
class tViewWindows;
class tWaypointDialogOwner;
class tWaypointSelectionFlag;

/// The New Waypoint (kind 9) and Edit Waypoint (kind 10) dialog, template
/// 358: a waypoint's name (edit 300, at most 12 characters) and position
/// (panel over 200-202 and 301-303), the current coordinate system beside
/// it, and the map box (400) that takes positions from the selection. The
/// window manager makes it once and shows and hides it; Setup readies it at
/// each opening and its release runs whenever its window goes.
///
/// While its box is checked and enabled (the map has data) the dialog holds
/// one update lock of the map state; the box's state lasts in the waypoint
/// manager's flag, whose setter takes or gives back the lock when the user
/// clicks the box. New stays open after each saved waypoint with the next
/// default name; Edit closes once saved. User-interface thread.
class CWaypointDialog
    : public CValidatingDialog
    , public tWaypointDialogTarget
{
public:
    static constexpr int kTemplateId = wnd::kWaypointDialog;
    static constexpr int kSaveButton = 100;
    static constexpr int kHiddenButton = 101;
    static constexpr int kMapBox = 400;
    static constexpr int kNameEdit = 300;
    static constexpr int kNameLength = 12;
    static constexpr int kCaptions[3] = {200, 201, 202};
    static constexpr int kEdits[3] = {301, 302, 303};
    /// The coordinate-system panel: four captions, then four values.
    static constexpr std::array<int, 8> kSystemIds = {504, 505, 506, 507, 503, 500, 501, 502};

    using tMapStateSource = std::function<tMapState*()>;

    /// `windows` places the window (may be null in tests); `mapState`
    /// answers the map state at each opening (null: no map).
    CWaypointDialog(tViewWindows* windows, tMapStateSource mapState, QWidget* parent = nullptr);
    ~CWaypointDialog() override;

    /// Readies the dialog for a new waypoint (true) or for editing the
    /// owner's current one. `flag` is the waypoint manager's map flag (null:
    /// the dialog keeps the box's state itself).
    void Setup(tWaypointDialogOwner& owner, tWaypointSelectionFlag* flag, bool newMode) override;
    /// The name (a number prefix is kept aside and not shown).
    void LoadName(const QString& name) override;
    /// The waypoint's name and point (WGS 84 latitude, longitude, height).
    void LoadWaypoint(const tPositionEntryData& waypoint) override;
    /// A position selected elsewhere, handed over while the map flag is set.
    void OnSelectedPoint(const CtPosition& point) override;
    /// Enables the map box while the map has data; answers whether it is.
    bool UpdateMapCheck() override;
    void OnCoordSysChanged() override;
    void OnUnitsChanged() override;
    void OnDisplayStyleChanged() override;

    /// Checks and stores the entry through the owner; false (with its
    /// message shown) keeps the dialog as it is.
    bool Save();
    /// Asks about unsaved changes (5917), then closes: false when the user
    /// keeps the dialog.
    bool Close() override;
    std::optional<tKeptWaypoint> CloseUnattended() override;
    void Restore(const tKeptWaypoint& kept) override;

    [[nodiscard]] bool IsSetUp() const { return m_owner != nullptr; }
    [[nodiscard]] bool IsNewMode() const { return m_newMode; }
    [[nodiscard]] bool IsModified() const { return m_modified; }
    [[nodiscard]] bool HoldsMapLock() const { return m_locked; }
    [[nodiscard]] const CtTime& GetPendingTime() const { return m_pendingTime; }
    [[nodiscard]] CPositionEntryPanel* GetPanel() const { return m_panel.get(); }

protected:
    void OnCancel() override;
    void hideEvent(QHideEvent* event) override;

private:
    void OnSaveCommand();
    /// Ends this opening and brings the owner back.
    void CloseUnasked();
    void OnMapBox();
    void SetLocked(bool locked);
    void Release();
    void LabelPanel();
    void OnMapStateEvent(std::uint16_t event);
    void OnUnitsEvent(std::uint16_t bits);
    void OnStyleEvent(std::uint16_t bits);
    void OnSystemEvent(std::uint8_t event);
    void ShowError(int textId);

    tViewWindows* m_windows;
    tMapStateSource m_mapStateSource;
    tMapState* m_mapState = nullptr;
    tWaypointDialogOwner* m_owner = nullptr;
    tWaypointSelectionFlag* m_flag = nullptr;
    std::unique_ptr<CCoordSysPanel> m_systemPanel;
    std::unique_ptr<CPositionEntryPanel> m_panel;
    tNumberedText m_name;
    CtTime m_pendingTime;
    bool m_newMode = true;
    bool m_modified = false;
    bool m_locked = false;
    /// The box's state when there is no manager's flag.
    bool m_ownFlag = false;
    tNotifier::tSubscription m_mapSubscription;
    tNotifier::tSubscription m_unitsSubscription;
    tNotifier::tSubscription m_styleSubscription;
    tNotifier::tSubscription m_systemSubscription;
};

/// The New Waypoint and Edit Waypoint windows: kinds 9 and 10, the one
/// waypoint dialog each.
inline constexpr tWindowKind kNewWaypointKind{tViewWindows::kNewWaypoint, wnd::kWaypointDialog, 0,
                                              tKindFrame::Dialog, u"New Waypoint"};
inline constexpr tWindowKind kEditWaypointKind{tViewWindows::kEditWaypoint, wnd::kWaypointDialog, 0,
                                               tKindFrame::Dialog, u"Edit Waypoint"};

/// Registers the waypoint dialog of kinds 9 and 10 through the window
/// manager's `registerDialog`; the window manager's GetWindow(9 or 10)
/// answers it.
void RegisterWaypointDialogs(
    tViewWindows& windows,
    const std::function<void(int kind, std::function<std::unique_ptr<QDialog>()>)>& registerDialog);
