#pragma once

#include "core/notify/Notifier.h"
#include "core/values/Point3.h"
#include "gui/VelmorView.h"
#include "gui/ViewWindows.h"
#include "gui/WindowKind.h"
#include "resources/ResourceIds.h"
#include "views/waypoints/WaypointDialogOwner.h"

#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <vector>

class CSelectionManager;
class CWaypointList;
class CWaypointManager;
class CtTime;
class QKeyEvent;
class QLabel;
class QListWidget;
class QPushButton;
class tSelection;
class tViewWindows;

/// The Waypoint Properties window (kind 8): the names of the open file's
/// live waypoints, the selected one's name, coordinates in the current
/// system and display formats, date and time in the program's time zone,
/// and the buttons that start New Waypoint (9), Edit Waypoint (10) and the
/// deletion of a waypoint. It follows the list, the shared selection, the
/// unit, coordinate-system and display-style settings, the map state and
/// the time zone. While a waypoint dialog is open its frame is hidden and
/// disabled; the dialog brings it back (RefreshAfterDialog).
/// User-interface thread.
class CWaypointManagerView
    : public CVelmorView
    , public tWaypointDialogOwner
    , public tWaypointListView
{
public:
    // Control ids.
    static constexpr int kList = 100;
    static constexpr int kCaptionFirst = 101;
    static constexpr int kCaptionSecond = 102;
    static constexpr int kCaptionThird = 103;
    static constexpr int kName = 104;
    static constexpr int kValueFirst = 105;
    static constexpr int kValueSecond = 106;
    static constexpr int kValueThird = 107;
    static constexpr int kDate = 108;
    static constexpr int kTime = 109;
    static constexpr int kNew = 200;
    static constexpr int kEdit = 201;
    static constexpr int kDelete = 202;

    explicit CWaypointManagerView(CWaypointManager& manager);
    ~CWaypointManagerView() override;

    bool OnCreate() override;
    void OnInitialUpdate() override;
    void OnDestroyView() override;

    /// The control of an id; null for an unknown one.
    [[nodiscard]] QWidget* GetControl(int id) const;
    /// The text of a static (101 to 109).
    [[nodiscard]] QString GetStaticText(int id) const;
    /// The list box's rows and the waypoint index of each.
    [[nodiscard]] QListWidget& GetListBox() const { return *m_listBox; }
    [[nodiscard]] const std::vector<std::int32_t>& GetRowMap() const { return m_rowMap; }
    [[nodiscard]] std::int32_t GetCurrentIndex() const { return m_current; }
    [[nodiscard]] bool IsReadOnly() const { return m_readOnly; }
    /// How many of the seven notifiers the view follows now.
    [[nodiscard]] int GetSubscriptionCount() const;

    /// -1 without rows; else the first row whose index is at least `index`,
    /// or the last row.
    [[nodiscard]] int RowOfIndex(std::int32_t index) const;

    void NewWaypoint();
    void EditWaypoint();
    /// The place of the waypoint being edited among the live waypoints
    /// (its row); -1 when none is.
    [[nodiscard]] std::int32_t GetCurrentPlace() const;
    /// Opens Edit Waypoint on the live waypoint at the kept place (New
    /// Waypoint for a new one, or when there is none at that place) with
    /// the kept entry in it; the dialog, or null when none opened.
    tWaypointDialogTarget* OfferKept(const tKeptWaypoint& kept);
    /// Asks, then deletes the selected row's waypoint.
    void DeleteWaypoint();

    // tWaypointListView
    void DeleteSelectedWaypoints() override { DeleteWaypoint(); }

    // tWaypointDialogOwner
    bool AddWaypoint(const tPositionEntryData& record) override;
    bool UpdateCurrentWaypoint(const QString& name, const CtPosition& position) override;
    [[nodiscard]] QString MakeDefaultWaypointName() const override;
    [[nodiscard]] bool IsPositionUnset(const CtPosition& position) const override;
    bool RefreshAfterDialog() override;

protected:
    /// Escape (Cancel) closes the window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void MakeControls();
    void FillList();
    void SelectRow(int row);
    void SelectWaypoint(std::int32_t index);
    void ShowDetails(int row);
    void ShowCoordinates(const tPoint3& point);
    void ShowTime(const CtTime& time);
    void SetCaptions();
    void RefreshCoordinates();
    void EnableButtons();
    void ClearValues();
    /// The selected row's waypoint index; -1 without a selected row.
    [[nodiscard]] std::int32_t SelectedIndex() const;
    [[nodiscard]] int SelectedRow() const;
    void OnRowChanged();
    /// Hides and disables the frame while a waypoint dialog is open; shows
    /// and enables it again.
    void ShowFrame(bool shown);
    void ForEachDialog(const std::function<void(tWaypointDialogTarget&)>& action) const;

    void OnListEvent(std::int32_t code, std::int32_t index);
    void OnSelectionChanged(tSelection* previous);
    void OnUnitsChanged(std::uint16_t bits);
    void OnCoordinateSystemChanged(std::uint8_t event);
    void OnDisplayStyleChanged(std::uint16_t bits);
    void OnMapStateChanged(std::uint16_t bits);
    void OnTimeZoneChanged(std::uint8_t event);

    CWaypointManager& m_manager;
    CWaypointList& m_list;
    CSelectionManager* m_selection;
    QListWidget* m_listBox = nullptr;
    std::vector<QLabel*> m_statics;  // 101 to 109
    QPushButton* m_new = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    std::vector<std::int32_t> m_rowMap;
    tPoint3 m_shownPoint{kUnset, kUnset, kUnset};
    bool m_readOnly = false;
    std::int32_t m_current = -1;
    bool m_filling = false;
    /// Closes the window after the Escape key that asked for it.
    QTimer m_closeTimer;

    tSubscription m_listSubscription;
    tSubscription m_selectionSubscription;
    tSubscription m_unitsSubscription;
    tSubscription m_coordSysSubscription;
    tSubscription m_displayStyleSubscription;
    tSubscription m_mapStateSubscription;
    tSubscription m_timeZoneSubscription;
};

/// The Waypoint Properties window: kind 8, a tool window.
inline constexpr tWindowKind kWaypointPropertiesKind{
    tViewWindows::kWaypointProperties, wnd::kWaypointProperties, cmd::ID_WAYPOINT_PROPERTIES,
    tKindFrame::Tool, u"Waypoint Properties"};

/// Registers the view of Waypoint Properties (kind 8) over the waypoint
/// manager the function gives (none: the kind is not opened).
void RegisterWaypointViews(tViewWindows& windows, std::function<CWaypointManager*()> manager);
