#pragma once

#include <QString>

/// The text of a string id from the program's resource library (the one the
/// resource-library loader made the application's resource handle). An id
/// the library lacks gives a visible placeholder with its number, "[missing
/// text 1234]", so that no message shows up empty; the first time for each
/// id, standard error names the id and the library's file. Any thread.
[[nodiscard]] QString LoadResString(int id);
