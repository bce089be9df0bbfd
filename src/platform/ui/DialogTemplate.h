#pragma once

#include <QString>

#include <vector>

namespace plat::ui {

/// What kind of control a template line makes.
enum class ControlKind
{
    Label,
    Edit,
    Button,
    /// The button that Enter presses.
    DefaultButton,
    CheckBox,
    /// A radio button; the group it belongs to is declared by groupStart.
    RadioButton,
    /// A drop-down list without an edit.
    ComboList,
    /// A drop-down list with an edit: its text is typed or picked.
    ComboBox,
    ListBox,
    /// A report list: rows of columns, one full row selected at a time, the
    /// selection shown also without the focus.
    Report,
    /// Tabs over pages (a QTabWidget); the pages are added by its sheet.
    Tab,
    /// Pages without tabs, one shown at a time (a QStackedWidget).
    PageHost,
};

/// One control of a dialog template: its numeric id, kind and text (already
/// taken from the string tables), and its cell in the dialog's grid.
struct DialogControl
{
    int id = 0;
    ControlKind kind = ControlKind::Label;
    QString text;
    int row = 0;
    int column = 0;
    int columnSpan = 1;
    /// For radio buttons: this button starts a new group; the buttons that
    /// follow in the template belong to it until the next start.
    bool groupStart = false;
};

/// A dialog's layout by number: caption, help context and controls, laid
/// out in a grid that resizes with the dialog.
struct DialogTemplate
{
    int id = 0;
    QString caption;
    unsigned helpContext = 0;
    std::vector<DialogControl> controls;
};

}  // namespace plat::ui
