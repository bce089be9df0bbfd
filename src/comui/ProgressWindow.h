#pragma once

#include <QString>

/// The shared library's progress dialog as code without widgets sees it: a
/// text line, a percentage and a Cancel button. Made by the installed
/// CtProgressHost; user-interface thread only.
class CtProgressWindow
{
public:
    virtual ~CtProgressWindow() = default;

    /// Shows the percentage (0 to 100) and then handles the pending events,
    /// so that the window repaints and Cancel can be pressed while the caller
    /// keeps the thread busy. User input to any other window is dropped.
    virtual void SetPercentComplete(int percent) = 0;

    [[nodiscard]] virtual bool IsCancelPressed() const = 0;

    /// The dialog's text line.
    virtual void SetCaption(const QString& text) = 0;
    [[nodiscard]] virtual QString GetCaption() const = 0;

    virtual void DisableCancel() = 0;

    /// Closes the dialog; nothing is shown afterwards.
    virtual void End() = 0;
};
