#pragma once

#include "resources/ResourceIds.h"

class QWidget;

namespace plat::ui {
class CommandTarget;
}

/// The edit commands of the main frame: copy (57634), cut (57635), clear
/// (32770), paste (57637) and undo (57643), done in the edit field that has
/// the focus in the active window. Edit fields are line edits, text edits
/// and combo boxes with an edit field; a drop-down list is none.
class tEditCommands
{
public:
    static constexpr unsigned kCopy = cmd::ID_EDIT_COPY;
    static constexpr unsigned kCut = cmd::ID_EDIT_CUT;
    static constexpr unsigned kClear = cmd::ID_EDIT_CLEAR;
    static constexpr unsigned kPaste = cmd::ID_EDIT_PASTE;
    static constexpr unsigned kUndo = cmd::ID_EDIT_UNDO;

    tEditCommands() = delete;

    /// Sets the handlers and update rules of the five commands: copy, cut
    /// and clear need a selection, paste text on the clipboard, undo
    /// something to undo.
    static void Bind(plat::ui::CommandTarget& target);

    /// The edit field with the focus in the active window (the one it had
    /// before a menu opened); null when the focus is elsewhere.
    [[nodiscard]] static QWidget* GetFocusEdit();
};
