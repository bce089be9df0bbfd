#pragma once

#include "core/formats/DefaultFileNamer.h"
#include "core/notify/Notifier.h"
#include "views/waypoints/WaypointDialogOwner.h"
#include "views/waypoints/WaypointList.h"

#include <QString>

#include <functional>
#include <memory>

class CSelectionManager;
class CWaypointManagerView;
class QObject;
class QWidget;
class tSelection;
class tWaypointDialogTarget;

/// What the waypoint manager reaches of the window manager: the kinds by
/// number (8 Waypoint Properties, 9 New Waypoint, 10 Edit Waypoint). The
/// document wires them; without them no window counts as open and none
/// opens.
struct tWaypointWindows
{
    std::function<bool(int kind)> isOpen;
    /// Opens the kind or activates its window.
    std::function<bool(int kind)> open;
    std::function<bool(int kind)> close;
    /// The kind's window (the dialog of 9 and 10); null when closed.
    std::function<QWidget*(int kind)> window;
    /// The view of a kind with one (Waypoint Properties); null when closed.
    std::function<QWidget*(int kind)> view;
};

/// The document's waypoint member: it owns the one waypoint list and runs
/// the user's waypoint file commands (Open, New, Close, Import ASCII, the
/// "-W" file of the command line), the close and end-of-session questions,
/// and couples the waypoint windows to the selection: a waypoint selected
/// elsewhere opens Waypoint Properties. User-interface thread.
class CWaypointManager final : public tWaypointSelectionFlag
{
public:
    static constexpr int kWaypointProperties = 8;
    static constexpr int kNewWaypoint = 9;
    static constexpr int kEditWaypoint = 10;

    /// The answers of AskImportMode.
    static constexpr int kImportCancel = 2;
    static constexpr int kImportAppend = 6;
    static constexpr int kImportNew = 7;

    /// The file in the data folder that keeps a waypoint for the next start.
    static constexpr const char* kKeptName = "wdvel~wk.dat";

    /// `owner` (the main window) owns the messages of the list and of the
    /// close question at shutdown.
    CWaypointManager(tWaypointWindows windows, QWidget* owner);
    virtual ~CWaypointManager();
    CWaypointManager(const CWaypointManager&) = delete;
    CWaypointManager& operator=(const CWaypointManager&) = delete;

    [[nodiscard]] CWaypointList& GetList() { return *m_list; }
    [[nodiscard]] const CWaypointList& GetList() const { return *m_list; }
    [[nodiscard]] bool IsOpen() const { return m_list->IsOpen(); }

    /// Follows the selection's changes until DetachSelection.
    void AttachSelection(CSelectionManager& selection);
    void DetachSelection();
    [[nodiscard]] CSelectionManager* GetSelectionManager() const { return m_selection; }

    /// Command 107: chooses a waypoint file and opens it. The file already
    /// open (the same file by its resolved path) does nothing, not even the
    /// close question. True when a file was opened.
    bool OnOpenWaypointFile(QWidget* owner);
    /// Command 109: names a new waypoint file and creates it. Cancel or a
    /// refused close offers the same name next time.
    bool OnNewWaypointFile(QWidget* owner);
    /// Command 110: closes the waypoint windows, then the file.
    bool OnCloseWaypointFile(QWidget* owner);
    /// Command 115: imports an ASCII waypoint list into the open file or
    /// into a new one.
    bool OnImportAsciiWaypoints(QWidget* owner);
    /// Opens the "-W" file of the command line; a missing one is reported.
    bool OpenFromCommandLine(const QString& path);

    /// Cancels New and Edit Waypoint (each may refuse) and closes Waypoint
    /// Properties; false when a dialog refused, and Waypoint Properties, the
    /// dialog's owner, then stays.
    bool CloseWaypointWindows();
    /// Whether the open file may close, and closes it. Silent (shutdown):
    /// the windows close and the file is saved without a question. Not
    /// silent: the user is asked first. A modified read-only file is never
    /// dropped without the user's word.
    [[nodiscard]] bool QueryClose(QWidget* owner, bool silent);
    /// A modified file: save it (Yes), leave it (No) or stop (Cancel, false).
    [[nodiscard]] bool QueryEndSession(QWidget* owner);
    /// The end with no one to ask (the quit signal): no question. What New
    /// or Edit Waypoint holds unsaved is kept (KeptWaypointPath) for the
    /// next start to offer, the windows close, and the file is saved as at
    /// every end; a read-only file's changes, which no save can keep, go.
    void EndUnattended();
    /// At the start: a waypoint kept by an unattended end opens again in
    /// its file and dialog, as it was typed, and a message says why. The
    /// kept file goes once read. False when nothing was offered.
    bool OfferKeptWaypoint();
    /// The kept waypoint's file in the data folder.
    [[nodiscard]] QString KeptWaypointPath() const;
    /// kImportNew without an open file; kImportCancel for a read-only one
    /// (after a message); kImportAppend for a file without live waypoints;
    /// otherwise the user's answer.
    [[nodiscard]] int AskImportMode(QWidget* owner);
    /// Opens or activates Waypoint Properties.
    bool ShowWaypointWindow();

    // tWaypointSelectionFlag
    void SetPositionFromSelection(bool on) override;
    [[nodiscard]] bool IsPositionFromSelection() const override { return m_positionFromSelection; }

    /// The open New or Edit Waypoint dialog (Edit first); null when none.
    [[nodiscard]] tWaypointDialogTarget* GetOpenDialog(int kind) const;
    [[nodiscard]] bool IsWindowOpen(int kind) const;
    /// Whether New or Edit Waypoint is open.
    [[nodiscard]] bool IsDialogOpen() const;
    /// Opens (or activates) a waypoint window by its kind.
    bool OpenWindow(int kind);

private:
    void OnSelectionChanged(tSelection* previous);
    /// The Waypoint Properties view; null when closed.
    [[nodiscard]] CWaypointManagerView* GetView() const;
    /// A modified read-only file loses its changes when it closes: true
    /// when the user lets them go (or there are none to lose).
    [[nodiscard]] bool ConfirmDropReadOnly(QWidget* owner) const;
    /// Opens the file after the close question; the window shows and the
    /// path is remembered.
    bool OpenPath(const QString& path, QWidget* owner);
    void RememberPath(const QString& path);

    tWaypointWindows m_windows;
    QWidget* m_owner;
    std::unique_ptr<CWaypointList> m_list;
    CDefaultFileNamer m_namer;
    bool m_positionFromSelection = false;
    CSelectionManager* m_selection = nullptr;
    tSubscription m_selectionSubscription;
};
