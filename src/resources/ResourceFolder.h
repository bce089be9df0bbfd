#pragma once

#include <QString>

/// The folder that holds the resource libraries: the one named by the
/// environment variable VELMOR_RESOURCE_DIR when it is set (tests use it),
/// otherwise share/velmor beside the program's folder (<bin>/../share/velmor).
[[nodiscard]] QString ResourceFolder();

/// The file of a resource library in that folder. The program names its
/// libraries as on other systems ("WDVelRes.dll"); the name's extension is
/// replaced by ".strings".
[[nodiscard]] QString ResourceLibraryPath(const QString& libraryName);
