#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

/// Path and file helpers of the suite.
///
/// Paths use '/' between parts. Paths that come from older settings may use
/// '\' instead; the splitting helpers take either as a separator (Linux file
/// names with a backslash are not supported by them). A folder is given and
/// answered without a trailing separator, except the root "/". An extension
/// is given and answered without its dot.
class CtPath
{
public:
    CtPath() = delete;

    /// Folder, base name and extension to a path: ("/data", "bglayer",
    /// "bin") gives "/data/bglayer.bin". An empty folder gives a relative
    /// path; an empty extension adds no dot.
    [[nodiscard]] static QString MakePath(const QString& folder,
                                          const QString& baseName,
                                          const QString& extension);

    /// A folder joined with a file name (or a relative path).
    [[nodiscard]] static QString Join(const QString& folder, const QString& name);

    /// Splits a path into folder, base name and extension, so that MakePath
    /// gives it back. The extension is what follows the last dot of the file
    /// name; a name that starts with its only dot (".profile") has none.
    static void SplitPath(const QString& path,
                          QString& folder,
                          QString& baseName,
                          QString& extension);

    [[nodiscard]] static QString GetFolder(const QString& path);
    [[nodiscard]] static QString GetFileName(const QString& path);
    [[nodiscard]] static QString GetBaseName(const QString& path);
    [[nodiscard]] static QString GetExtension(const QString& path);

    /// The path with its extension replaced (or added, or removed when the
    /// new one is empty).
    [[nodiscard]] static QString ChangeExtension(const QString& path, const QString& extension);

    /// The folder for temporary files ($TMPDIR, else /tmp).
    [[nodiscard]] static QString GetTempPath();

    /// A regular file (or a link to one) exists there.
    [[nodiscard]] static bool FileExists(const QString& path);
    /// A folder exists there.
    [[nodiscard]] static bool FolderExists(const QString& path);
    /// Size in bytes, or -1 when there is no such file.
    [[nodiscard]] static std::int64_t GetFileSize(const QString& path);
    /// True when the file was deleted; false when it is missing or stays.
    [[nodiscard]] static bool DeleteFile(const QString& path);

    /// Puts a copy of `source` in the place of `target`: the copy is written
    /// beside the target under a temporary name, synced, and renamed over the
    /// target, so the target is either the old file or the whole new one,
    /// never a mix. `source` stays (a caller that saved through a temporary
    /// file deletes it afterwards). False, with the target unchanged, when
    /// the source cannot be read or the copy cannot be written.
    [[nodiscard]] static bool ReplaceFile(const QString& source, const QString& target);
    /// The same for a source that need not stay: renamed over the target
    /// when both lie on one file system (synced first, with the target's
    /// permissions), else copied as above.
    [[nodiscard]] static bool ReplaceFileMoving(const QString& source, const QString& target);

    /// The path of an existing file whose name matches the given one without
    /// regard to case, in the given folder (names are written two ways in
    /// the suite: "Symbols.bmp", "symbols.bmp"). The exact name wins; with no
    /// match the path comes back unchanged.
    [[nodiscard]] static QString ResolveCase(const QString& path);

    /// An absolute path: one that starts with '/' (or, from older settings,
    /// with '\\' or a drive letter and a separator, which Linux cannot
    /// open but which must not be joined to a root either).
    [[nodiscard]] static bool IsAbsolutePath(const QString& path);

    /// Makes a folder with every missing folder above it. True when the
    /// folder exists afterwards; false when it cannot be made or a file has
    /// its name.
    [[nodiscard]] static bool CreateFolder(const QString& folder);

    /// The paths of a multiple-selection text: a folder followed by names,
    /// each in double quotes ("/data/\"a.rvx\" \"b.rvx\" "). The folder is
    /// what comes before the first quote, its trailing separator dropped.
    /// A text without quotes names no file and gives an empty list; so do an
    /// empty folder, an unpaired quote and anything but blanks between two
    /// names (the text cannot be split reliably: nothing is guessed). A
    /// quoted name holds no quote itself.
    [[nodiscard]] static QStringList SplitMultipleSelection(const QString& text);

    /// The paths of the regular files (or links to them) in a folder whose
    /// names match a wildcard pattern ('*' any run, '?' one character)
    /// without regard to case, in the byte order of their names. False when
    /// the folder cannot be listed; the list is then empty.
    [[nodiscard]] static bool ListFiles(const QString& folder,
                                        const QString& pattern,
                                        QStringList& paths);
};
