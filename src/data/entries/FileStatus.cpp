/*
 * Maps a failed status to the message text for it through the string resources. A success or an
 * unlisted code yields an empty string.
 */
#include "data/entries/FileStatus.h"

#include "core/messages/ResString.h"
#include "resources/ResourceIds.h"

namespace {

constexpr int kMessageReadFailed = 5560;
constexpr int kMessageWriteFailed = 5561;
constexpr int kMessageOpenFailed = str::kMessageWorkingFileFailed;

}  // namespace

QString tFileStatus::GetText() const
{
    // Tested before the code because 0 is itself a failure code (kOpenFailed), so the code alone
    // cannot show success.
    if (!IsError()) {
        return {};
    }
    switch (GetCode()) {
    case kOpenFailed:
        return LoadResString(kMessageOpenFailed);
    case kReadFailed:
        return LoadResString(kMessageReadFailed);
    case kWriteFailed:
        return LoadResString(kMessageWriteFailed);
    default:
        return {};
    }
}
