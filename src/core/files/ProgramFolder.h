#pragma once

#include <QString>

/// The folder of the program's own executable, without a trailing separator.
/// The file locations use it as the default of every folder.
[[nodiscard]] QString GetProgramFolder();
