#pragma once

#include "gui/LarunFileDialogBase.h"

// The program's file dialogs for data files, waypoint files and ASCII
// waypoint lists.

/// The data file's Save As dialog, with an option box (183): delete the
/// features of types the map does not show.
class tLarunFileSaveAsDialog : public tLarunFileDialogBase
{
public:
    static constexpr int kOption = 183;

    explicit tLarunFileSaveAsDialog(QWidget* parent);

    /// Runs with the save dialog's own title and only the default extension
    /// handed over.
    int DoModal() override;
    [[nodiscard]] bool IsOptionChecked() const { return m_optionChecked; }

private:
    bool m_optionChecked = false;
};

/// Opens any file (title 5611).
class tLarunFileOpenDialog : public tLarunFileDialogBase
{
public:
    explicit tLarunFileOpenDialog(QWidget* parent);
};

/// Chooses an existing waypoint file (title 7013).
class tLarunSelectWaypointFileDialog : public tLarunFileDialogBase
{
public:
    explicit tLarunSelectWaypointFileDialog(QWidget* parent);
};

/// Names a new waypoint file (title 7011, OK text 7531).
class tLarunNewWaypointFileDialog : public tLarunFileDialogBase
{
public:
    explicit tLarunNewWaypointFileDialog(QWidget* parent);
};

/// Chooses an ASCII waypoint list (title 7036).
class tLarunSelectASCIIWaypointFileDialog : public tLarunFileDialogBase
{
public:
    explicit tLarunSelectASCIIWaypointFileDialog(QWidget* parent);
};

/// Opens (or saves) RVX data files (title 57690), several at once when asked.
class tLarunRVXFileOpenDialog : public tLarunFileDialogBase
{
public:
    tLarunRVXFileOpenDialog(QWidget* parent, bool open, bool multipleSelection);
};

/// The data-file open dialog: several files at once, and the read-only box
/// (1040) kept in step with the selection: two or more files are combined
/// and opened read-only, so the box is checked and greyed; going back to
/// fewer frees and clears it.
class tVelmorOpenFileDialog : public tLarunRVXFileOpenDialog
{
public:
    explicit tVelmorOpenFileDialog(QWidget* parent);

protected:
    void OnSelectionChanged() override;
};
