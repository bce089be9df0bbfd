#pragma once

#include <QString>

class QObject;

/// The main window's status bar as the views write to it: the idle text
/// (the measure tool's readout) and hover texts that go when the cursor
/// leaves the window that set them. The main window installs its status bar
/// (plat::Services) while it lives; views find it with Find and write
/// nothing when there is none. User-interface thread.
class tStatusBarText
{
public:
    virtual ~tStatusBarText() = default;

    /// Stores the text and shows it in the message pane at once.
    virtual void SetIdleText(const QString& text) = 0;

    /// Shows the text in the message pane while the cursor stays over the
    /// window; ignored while the bar shows a readout.
    virtual void ShowTimedText(QObject* window, const QString& text) = 0;

    /// The installed status bar; null when there is none.
    [[nodiscard]] static tStatusBarText* Find();
};
