#pragma once

#include <QByteArray>
#include <QString>

namespace plat {

/// Whole-file writes that a crash or a reader never sees half done. The new
/// content is written beside the file under "<name>.tmp-XXXXXX" (made
/// exclusively, never through a link), synced to the disk (fdatasync),
/// renamed over the file, and the folder is synced, so the file is either the
/// old one or the whole new one. A symbolic link at the path stays a link:
/// the file it points at is replaced. The new file keeps the old file's
/// permissions, or gets `newMode` less the umask when there was none. On
/// failure the file is unchanged, no temporary file stays, and `error` says
/// why, naming the file.

/// Replaces the file at `path` with `content`.
[[nodiscard]] bool WriteFileAtomically(const QString& path,
                                       const QByteArray& content,
                                       QString& error,
                                       unsigned newMode = 0666);

/// Replaces the file at `target` with a copy of the file at `source`; a new
/// target gets the source's permissions.
[[nodiscard]] bool CopyFileAtomically(const QString& source, const QString& target, QString& error);

/// Puts the file at `source` in the place of `target`: the source is synced
/// to the disk, given the target's permissions, and renamed over the target
/// when both lie on one file system; else it is copied as by
/// CopyFileAtomically. The folder is synced either way. A symbolic link at
/// `target` stays a link. On failure the target is unchanged; the source may
/// stay (the caller deletes it).
[[nodiscard]] bool MoveFileAtomically(const QString& source, const QString& target, QString& error);

/// The errno value of the calling thread's last failure of the three
/// functions above, whose `error` ends with its text (EACCES for a folder
/// that cannot be written); 0 before any failed.
[[nodiscard]] int LastAtomicFileError();

/// The file a write to `path` replaces: the path itself, or, through a chain
/// of symbolic links, the path the last link points at.
[[nodiscard]] QString ResolveWriteTarget(const QString& path);

/// Deletes the temporary files that writers of `path` killed mid-write left
/// beside its target. Only for a caller that knows no writer of `path` is at
/// work (it holds the lock all its writers take). Answers how many went.
int RemoveWriteLeftovers(const QString& path);

}  // namespace plat
