#pragma once

#include "platform/ui/DialogTemplate.h"

/// The templates of the shell's dialogs by number, their texts from the
/// program's string table. An unknown number gives an empty template.
[[nodiscard]] plat::ui::DialogTemplate LoadDialogTemplate(int id);

/// One control of a template at its grid cell, its text the string `textId`
/// of the program's string table (0 for none).
[[nodiscard]] plat::ui::DialogControl TemplateLine(int id,
                                                   plat::ui::ControlKind kind,
                                                   int textId,
                                                   int row,
                                                   int column,
                                                   int span = 1,
                                                   bool groupStart = false);
