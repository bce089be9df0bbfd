#include "core/files/DisplayFileBackups.h"

#include "comui/files/Path.h"

#include <QDir>

namespace {

/// The file of a folder whose name equals name without regard to case, or
/// an empty text.
QString FindNoCase(const QDir& dir, const QString& name)
{
    const QString path = CtPath::ResolveCase(dir.filePath(name));
    return CtPath::FileExists(path) ? path : QString();
}

/// The file of a folder whose name equals name without regard to case, or
/// the name in that folder as given when there is none (a file to be made).
QString ExistingOr(const QDir& dir, const QString& name)
{
    const QString found = FindNoCase(dir, name);
    return found.isEmpty() ? dir.filePath(name) : found;
}

/// Files of the folder whose names end in suffix, without regard to case.
QStringList EndingIn(const QDir& dir, const QString& suffix)
{
    QStringList found;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.size() > suffix.size() && entry.endsWith(suffix, Qt::CaseInsensitive)) {
            found << entry;
        }
    }
    return found;
}

const QString kWdd = QStringLiteral(".wdd");
const QString kBak = QStringLiteral(".bak");

struct tFixedPair
{
    const char* current;
    const char* backup;
};
constexpr tFixedPair kFixedFiles[] = {
    {"Symbols.bmp", "Symbols.bak"},
    {"Feature.bin", "Feature.bak"},
};

}  // namespace

namespace DisplayFileBackups {

int Restore(const QString& folder)
{
    const QDir dir(folder);
    int restored = 0;
    for (const tFixedPair& pair : kFixedFiles) {
        const QString current = QString::fromLatin1(pair.current);
        if (!FindNoCase(dir, current).isEmpty()) {
            continue;
        }
        const QString backup = FindNoCase(dir, QString::fromLatin1(pair.backup));
        if (!backup.isEmpty() && CtPath::ReplaceFile(backup, dir.filePath(current))) {
            ++restored;
        }
    }
    for (const QString& backup : EndingIn(dir, kWdd + kBak)) {
        const QString current = backup.left(backup.size() - kBak.size());
        if (FindNoCase(dir, current).isEmpty()
            && CtPath::ReplaceFile(dir.filePath(backup), dir.filePath(current))) {
            ++restored;
        }
    }
    return restored;
}

int Write(const QString& folder)
{
    const QDir dir(folder);
    int written = 0;
    for (const tFixedPair& pair : kFixedFiles) {
        const QString current = FindNoCase(dir, QString::fromLatin1(pair.current));
        if (current.isEmpty()) {
            continue;
        }
        if (CtPath::ReplaceFile(current, ExistingOr(dir, QString::fromLatin1(pair.backup)))) {
            ++written;
        }
    }
    for (const QString& current : EndingIn(dir, kWdd)) {
        if (CtPath::ReplaceFile(dir.filePath(current), ExistingOr(dir, current + kBak))) {
            ++written;
        }
    }
    return written;
}

}  // namespace DisplayFileBackups
