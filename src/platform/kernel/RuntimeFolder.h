#pragma once

#include <QString>

namespace plat {

/// The user's private runtime folder, where the program keeps its lock files
/// and local sockets: $XDG_RUNTIME_DIR when that is a folder of the user's
/// own with mode 0700; otherwise a folder made for the purpose, with the
/// same owner and mode, in the temporary folder or else in the user's cache
/// folder. A folder of another user, or a link, is never used. Empty when no
/// such folder can be had. Looked up afresh on each call.
[[nodiscard]] QString PrivateRuntimeFolder();

/// True for a folder (not a link to one) of this user that no one else may
/// enter.
[[nodiscard]] bool IsPrivateFolder(const QString& path);

/// Makes the folder with mode 0700 when it is missing; answers it when it is
/// private afterwards, else an empty text.
[[nodiscard]] QString MakePrivateFolder(const QString& path);

/// A lock name as a file name: plain characters kept, the rest replaced,
/// plus a short hash of the whole name so that two names that differ only in
/// replaced characters stay apart ("velmor-<safe>-<hash>").
[[nodiscard]] QString LockFileBaseName(const QString& lockName);

/// Opens (making it when missing, mode 0600) a lock file of this user: never
/// through a link, never another user's file. The descriptor is closed on
/// exec. -1 on failure, with `error` (when given) set to the errno value.
[[nodiscard]] int OpenPrivateLockFile(const QString& path, int* error = nullptr);

}  // namespace plat
