#pragma once

#include "comui/time/Time.h"
#include "data/file/RVXDataFile.h"

#include <QString>

namespace velmor::test {

/// The data file's working files and Flagpin log in the folder; no log is
/// ever opened.
inline void UseQuietWorkingFolder(tRVXDataFile& file, const QString& folder)
{
    file.SetWorkingFolder(folder);
    file.SetFlagpinLogPlace([folder] {
        tFlagpinLogPlace place;
        place.folder = folder;
        place.now = CtTime::GetUtcNow();
        place.open = [](const QString&) {
            return false;
        };
        return place;
    });
}

}  // namespace velmor::test
