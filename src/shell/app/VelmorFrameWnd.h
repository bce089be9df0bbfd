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

    /// Sets the title: the program's name (string 5050).
    void OnUpdateFrameTitle();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    /// A second start asked for this instance: restore a minimised frame and
    /// bring the active modal dialog, or else the frame, to the front.
    void OnBroadcast();
};
