#pragma once

#include "platform/ui/DialogTemplate.h"

/// The templates of the shell's dialogs by number, their texts from the
/// program's string table. An unknown number gives an empty template.
[[nodiscard]] plat::ui::DialogTemplate LoadDialogTemplate(int id);
