#pragma once

#include "platform/ui/Window.h"

#include <QMainWindow>

/// The program's main window. It comes forward when a second start of the
/// program hands over to this one, closes on WM_CLOSE (the quit signal), and
/// writes the display-file backups when the program closes.
class CVelmorFrameWnd : public plat::ui::Window<QMainWindow>
{
public:
    CVelmorFrameWnd();
    ~CVelmorFrameWnd() override;

    /// Command ids of the frame.
    static constexpr unsigned ID_COORDINATE_SYSTEM = 32811;
    static constexpr unsigned ID_TIME_ZONE = 32860;

    /// Sets the title: the program's name (string 5050).
    void OnUpdateFrameTitle();

    static constexpr unsigned kProjectsCommand = 32771;
    static constexpr unsigned kOpenProjectFolderCommand = 32777;

    /// Where commands go that the frame does not take: the application.
    void SetNextCommandTarget(plat::ui::CommandTarget* next) { m_next = next; }
    [[nodiscard]] plat::ui::CommandTarget* GetNextCommandTarget() const override { return m_next; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    /// A second start asked for this instance: restore a minimised frame and
    /// bring the active modal dialog, or else the frame, to the front.
    void OnBroadcast();
    /// Chooses the current coordinate system; the units that come with it
    /// are taken too, and both are stored at once.
    void OnCoordinateSystem();
    /// The zone list dialog, modal over the frame.
    void OnTimeZone();
    /// The projects dialog, modal.
    void OnProjects();
    /// Opens the current project's folder in the desktop's file manager.
    void OnOpenProjectFolder();

    plat::ui::CommandTarget* m_next = nullptr;  // the application, which outlives the frame
};
