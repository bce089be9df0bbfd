#pragma once

#include "comui/ProgressWindow.h"

#include <QString>

#include <memory>

class QObject;

/// What the user-interface layer provides to progress reporting in code
/// without widgets: making the progress dialog, and disabling the main window
/// while one is up. The application installs one as a service
/// (plat::ServiceScope<CtProgressHost>) while its main window lives; code
/// that runs without a user interface has none, and its progress runs
/// without a dialog. User-interface thread only.
class CtProgressHost
{
public:
    /// The progress dialog's options (none is used by the program).
    enum : unsigned
    {
        kNoOptions = 0,
    };

    virtual ~CtProgressHost() = default;

    /// Makes and shows the progress dialog of a template over the owner
    /// (a window, or null for the main window).
    [[nodiscard]] virtual std::unique_ptr<CtProgressWindow> CreateProgressDialog(
        int templateId,
        QObject* owner,
        const QString& caption,
        const QString& text,
        unsigned options) = 0;

    /// Disables the main window, or enables it again.
    virtual void EnableMainWindow(bool enable) = 0;
};
