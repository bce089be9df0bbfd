#pragma once

#include <QMainWindow>

/// The program's main window. It comes forward when a second start of the
/// program hands over to this one, and writes the display-file backups when
/// the program closes.
class CVelmorFrameWnd : public QMainWindow
{
public:
    CVelmorFrameWnd();
    ~CVelmorFrameWnd() override;

    /// Sets the title: the program's name (string 5050).
    void OnUpdateFrameTitle();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    /// A second start asked for this instance: restore a minimised frame and
    /// bring the active modal dialog, or else the frame, to the front.
    void OnBroadcast();
};
