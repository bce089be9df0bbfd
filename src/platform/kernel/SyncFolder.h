#pragma once

#include <QString>

namespace plat {

/// Makes the entries of a folder durable (fsync of the folder), so that a file
/// renamed or created in it is still there after a crash. False when the
/// folder cannot be opened or synced; callers that only improve their odds
/// may ignore it.
[[nodiscard]] bool SyncFolder(const QString& folder);

}  // namespace plat
