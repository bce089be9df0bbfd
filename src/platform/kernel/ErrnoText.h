#pragma once

#include <QString>

#include <cstring>

namespace plat {

/// The system's text for an errno value, such as "No such file or directory",
/// for the messages that name a failed file operation.
[[nodiscard]] inline QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace plat
