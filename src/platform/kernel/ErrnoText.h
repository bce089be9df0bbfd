#pragma once

#include <QString>

namespace plat {

/// The system's text for an errno value, such as "No such file or directory",
/// for the messages that name a failed file operation. Thread-safe (the
/// C library's strerror shares one buffer between threads).
[[nodiscard]] QString ErrnoText(int error);

}  // namespace plat
