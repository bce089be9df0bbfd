/*
 * Splits, joins and rebuilds paths as plain strings, and wraps the file system calls that test,
 * replace, delete and list files. The string helpers look for the last separator first and for the
 * extension only behind it, so a dot in a folder name is not taken for one. Functions that change
 * files check the kind of the path beforehand and report failure through their result.
 */
#include "comui/files/Path.h"

#include "platform/kernel/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// Gives -1 when there is no separator, so index + 1 is the start of the file name in either case.
qsizetype LastSeparator(const QString& path)
{
    return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}

// The folder part without its trailing separators, keeping a lone root.
QString TrimFolder(QString folder)
{
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\'))) {
        folder.chop(1);
    }
    return folder;
}

// An extension as given, with or without its dot, without it.
QString WithoutDot(const QString& extension)
{
    return extension.startsWith(u'.') ? extension.mid(1) : extension;
}

// The dot counts from index 1 on: "a.tar.gz" gives 5, ".profile" gives -1. The index is relative
// to the name, not to the whole path.
qsizetype ExtensionDot(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? dot : -1;
}

}  // namespace

QString CtPath::Join(const QString& folder, const QString& name)
{
    if (folder.isEmpty()) {
        return name;
    }
    if (name.isEmpty()) {
        return folder;
    }
    QString joined = folder;
    if (!joined.endsWith(u'/') && !joined.endsWith(u'\\')) {
        joined += u'/';
    }
    // Leading separators of the name are skipped so that no double one arises: "/data/" and
    // "/a.bin" give "/data/a.bin". An absolute name therefore lands below the folder instead of
    // replacing it.
    qsizetype start = 0;
    while (start < name.size() && (name[start] == u'/' || name[start] == u'\\')) {
        ++start;
    }
    return joined + name.mid(start);
}

QString CtPath::MakePath(const QString& folder, const QString& baseName, const QString& extension)
{
    QString name = baseName;
    const QString ext = WithoutDot(extension);
    if (!ext.isEmpty()) {
        name += u'.' + ext;
    }
    return Join(folder, name);
}

void CtPath::SplitPath(const QString& path, QString& folder, QString& baseName, QString& extension)
{
    const qsizetype separator = LastSeparator(path);
    // The separator is kept in the part handed to TrimFolder, so "/a.txt" gives the folder "/".
    // Cut before the separator, the folder would be empty and MakePath would return a relative
    // path.
    folder = separator < 0 ? QString() : TrimFolder(path.left(separator + 1));
    const QString name = path.mid(separator + 1);
    const qsizetype dot = ExtensionDot(name);
    baseName = dot < 0 ? name : name.left(dot);
    extension = dot < 0 ? QString() : name.mid(dot + 1);
}

QString CtPath::GetFolder(const QString& path)
{
    QString folder, base, ext;
    SplitPath(path, folder, base, ext);
    return folder;
}

QString CtPath::GetFileName(const QString& path)
{
    return path.mid(LastSeparator(path) + 1);
}

QString CtPath::GetBaseName(const QString& path)
{
    QString folder, base, ext;
    SplitPath(path, folder, base, ext);
    return base;
}

QString CtPath::GetExtension(const QString& path)
{
    QString folder, base, ext;
    SplitPath(path, folder, base, ext);
    return ext;
}

QString CtPath::ChangeExtension(const QString& path, const QString& extension)
{
    const qsizetype separator = LastSeparator(path);
    const QString name = path.mid(separator + 1);
    const qsizetype dot = ExtensionDot(name);
    // The dot's index is shifted from the name to the path: in "/a/b.txt" the separator is at 2
    // and the dot at 1 of the name, so the first 4 characters, "/a/b", stay.
    const QString stem = dot < 0 ? path : path.left(separator + 1 + dot);
    const QString ext = WithoutDot(extension);
    return ext.isEmpty() ? stem : stem + u'.' + ext;
}

QString CtPath::GetTempPath()
{
    return TrimFolder(QDir::tempPath());
}

bool CtPath::FileExists(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && info.isFile();
}

bool CtPath::FolderExists(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && info.isDir();
}

std::int64_t CtPath::GetFileSize(const QString& path)
{
    const QFileInfo info(path);
    // An empty file gives 0, so callers must compare with -1 to recognise a missing one.
    return info.exists() && info.isFile() ? info.size() : -1;
}

bool CtPath::DeleteFile(const QString& path)
{
    // A link to a file is removed itself and its target stays. A link to a folder or a dangling
    // link fails FileExists and is left alone.
    return FileExists(path) && QFile::remove(path);
}

bool CtPath::ReplaceFile(const QString& source, const QString& target)
{
    // A missing source or a folder in the target's place is refused before the copy starts. The
    // error text of the copy is dropped; callers learn just success or failure.
    if (!FileExists(source) || target.isEmpty() || FolderExists(target)) {
        return false;
    }
    QString error;
    return plat::CopyFileAtomically(source, target, error);
}

bool CtPath::ReplaceFileMoving(const QString& source, const QString& target)
{
    if (!FileExists(source) || target.isEmpty() || FolderExists(target)) {
        return false;
    }
    QString error;
    return plat::MoveFileAtomically(source, target, error);
}

QString CtPath::ResolveCase(const QString& path)
{
    if (QFileInfo::exists(path)) {
        return path;
    }
    const qsizetype separator = LastSeparator(path);
    // Only the last part of the path is matched without regard to case; the folder part has to
    // exist as written.
    const QString folder = separator < 0 ? QStringLiteral(".") : path.left(separator + 1);
    const QString name = path.mid(separator + 1);
    // Sorting by name makes the choice repeatable when several entries differ from the wanted name
    // just by case.
    const QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            // The prefix is taken from the given path, so the "." used for listing does not show
            // up in the result.
            return separator < 0 ? entry : path.left(separator + 1) + entry;
        }
    }
    return path;
}

bool CtPath::IsAbsolutePath(const QString& path)
{
    if (path.startsWith(u'/') || path.startsWith(u'\\')) {
        return true;
    }
    // The separator after the colon is required: "C:/data" is absolute, "C:data" is not.
    return path.size() >= 3 && path.at(0).isLetter() && path.at(1) == u':'
           && (path.at(2) == u'\\' || path.at(2) == u'/');
}

bool CtPath::CreateFolder(const QString& folder)
{
    if (folder.isEmpty()) {
        return false;
    }
    if (FolderExists(folder)) {
        return true;
    }
    return QDir().mkpath(folder) && FolderExists(folder);
}

QStringList CtPath::SplitMultipleSelection(const QString& text)
{
    const qsizetype firstQuote = text.indexOf(u'"');
    // An even number of quotes guarantees that the loop below finds a closing quote for each
    // opening one.
    if (firstQuote < 0 || text.count(u'"') % 2 != 0) {
        return {};
    }
    const QString folder = TrimFolder(text.left(firstQuote));
    if (folder.isEmpty()) {
        return {};
    }
    QStringList paths;
    qsizetype at = firstQuote;
    // With /data/"a.rvx" "b.rvx" the first pass has at = 6 and close = 12, adds "/data/a.rvx" and
    // moves on to the quote at 14. After the last name at becomes -1, and the rest of the text is
    // still checked for stray characters.
    while (at >= 0 && at < text.size()) {
        const qsizetype close = text.indexOf(u'"', at + 1);
        const QString name = text.mid(at + 1, close - at - 1);
        // An empty pair of quotes is skipped; Join would otherwise return the folder itself as a
        // file.
        if (!name.isEmpty()) {
            paths << Join(folder, name);
        }
        at = text.indexOf(u'"', close + 1);
        // Only blanks lie between two names.
        const qsizetype end = at < 0 ? text.size() : at;
        if (!text.mid(close + 1, end - close - 1).trimmed().isEmpty()) {
            return {};
        }
    }
    return paths;
}

bool CtPath::ListFiles(const QString& folder, const QString& pattern, QStringList& paths)
{
    paths.clear();
    // The converted pattern is anchored at both ends, so "*.bin" does not match "a.bin.bak".
    const QRegularExpression match(QRegularExpression::wildcardToRegularExpression(pattern),
                                   QRegularExpression::CaseInsensitiveOption);
    std::error_code error;
    std::filesystem::directory_iterator entry(std::filesystem::path(folder.toStdString()), error);
    if (error) {
        return false;
    }
    std::vector<std::string> names;
    for (; entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        if (error) {
            return false;
        }
        std::error_code kindError;
        // Follows links; FIFOs, sockets, devices and folders are left out.
        if (!entry->is_regular_file(kindError) || kindError) {
            continue;
        }
        std::string name = entry->path().filename().string();
        if (match.match(QString::fromStdString(name)).hasMatch()) {
            names.push_back(std::move(name));
        }
    }
    // A failed increment makes the iterator equal to the end and leaves the loop, so a listing
    // that broke off is caught here, before any path is stored.
    if (error) {
        return false;
    }
    // Directory order is unspecified; comparing the std::string names gives the byte order,
    // independent of the locale.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        paths << Join(folder, QString::fromStdString(name));
    }
    return true;
}
