#pragma once

#include <QString>

namespace plat {

/// The folder where the suite's shared settings files live (the profile
/// files such as "korvsurv.ini" and the zone list "timezone.ini"):
/// $XDG_CONFIG_HOME/velmor/windows. Created on demand by the writers.
[[nodiscard]] QString GetWindowsFolder();

/// The path of a profile file: a name without a folder lies in the Windows
/// folder; a path with one is taken as it is.
[[nodiscard]] QString ProfilePath(const QString& file);

/// The value of `key` in `[section]` of a profile file, at most `maxChars`
/// characters. Section and key names compare without regard to case; blanks
/// around the value are removed. The default when the file, the section or
/// the key is missing or the file cannot be read.
[[nodiscard]] QString GetProfileString(const QString& file,
                                       const QString& section,
                                       const QString& key,
                                       const QString& defaultValue,
                                       int maxChars);

/// Sets `key` in `[section]`: the key's line is replaced (or added at the end
/// of the section, or a new section is added at the end), every other line
/// stays as it was, line endings included. The file is replaced whole, so a
/// failed write leaves the old file. False when it could not be written.
[[nodiscard]] bool WriteProfileString(const QString& file,
                                      const QString& section,
                                      const QString& key,
                                      const QString& value);

}  // namespace plat
