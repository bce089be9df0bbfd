#include "platform/kernel/ErrnoText.h"

#include <string.h>  // NOLINT(modernize-deprecated-headers): strerror_r is POSIX, not std

namespace plat {

namespace {

// strerror_r comes in two forms: the GNU one answers the text (which may or
// may not be in the buffer), the POSIX one fills the buffer and answers 0.
[[maybe_unused]] const char* TextOf(const char* gnuResult, const char*)
{
    return gnuResult;
}

[[maybe_unused]] const char* TextOf(int posixResult, const char* buffer)
{
    return posixResult == 0 ? buffer : "Unknown error";
}

}  // namespace

QString ErrnoText(int error)
{
    char buffer[256] = {};
    return QString::fromLocal8Bit(TextOf(strerror_r(error, buffer, sizeof buffer), buffer));
}

}  // namespace plat
