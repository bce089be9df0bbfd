#pragma once

#include <QString>

/// The text of a string id from the program's resource library (the one the
/// resource-library loader made the application's resource handle). An
/// unknown id, or no library loaded, gives an empty text. Any thread.
[[nodiscard]] QString LoadResString(int id);
