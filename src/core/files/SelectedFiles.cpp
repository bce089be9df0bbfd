/*
 * Keeps one folder and an ordered list of plain file names in it, and converts them to and from a
 * single text. Paths are split on entry, so the folder is stored once; a list without names stands
 * for the folder alone.
 */
#include "core/files/SelectedFiles.h"

#include "comui/files/Path.h"
#include "core/text/TextHelpers.h"

namespace {

QString WithoutTrailingSeparator(QString folder)
{
    // Stopping at one character keeps the root folder "/" intact, while "/data//" becomes "/data".
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\'))) {
        folder.chop(1);
    }
    return folder;
}

// The text form quotes names: a name with a quote cannot be kept.
bool IsKeepableName(const QString& name)
{
    return !name.contains(u'"');
}

}  // namespace

// Replaces the list unless the name is already in it: with names a and b, adding b from the same
// folder gives b, a, while adding c leaves c alone. A refused name changes nothing.
bool tSelectedFiles::AddPath(const QString& path)
{
    QString folder;
    QString name;
    if (CtPath::FolderExists(path)) {
        folder = WithoutTrailingSeparator(path);
    } else {
        folder = CtPath::GetFolder(path);
        name = CtPath::GetFileName(path);
    }
    if (!IsKeepableName(name)) {
        return false;
    }
    if (!m_names.isEmpty() && folder == m_folder && m_names.contains(name)) {
        m_names.move(m_names.indexOf(name), 0);
        return true;
    }
    m_folder = folder;
    m_names.clear();
    if (!name.isEmpty()) {
        m_names << name;
    }
    return true;
}

void tSelectedFiles::SetFiles(const QStringList& paths)
{
    m_names.clear();
    if (paths.isEmpty()) {
        m_folder.clear();
        return;
    }
    // Only the first path gives the folder, so the paths must all lie in one.
    m_folder = GetFolderOfPath(paths.first());
    for (const QString& path : paths) {
        const QString name = CtPath::GetFileName(path);
        if (!name.isEmpty() && IsKeepableName(name) && !m_names.contains(name)) {
            m_names << name;
        }
    }
}

void tSelectedFiles::SetFolderOnly(const QString& folder)
{
    m_folder = WithoutTrailingSeparator(folder);
    m_names.clear();
}

void tSelectedFiles::SetFromText(const QString& text)
{
    const QStringList paths = CtPath::SplitMultipleSelection(text);
    if (!paths.isEmpty()) {
        SetFiles(paths);
    } else if (text.contains(u'"')) {
        // A damaged list: its folder is still worth keeping.
        SetFolderOnly(text.left(text.indexOf(u'"')));
    } else {
        SetFolderOnly(text);
    }
}

QString tSelectedFiles::ToText() const
{
    if (m_names.isEmpty()) {
        return m_folder;
    }
    if (m_folder.isEmpty()) {
        return {};
    }
    QString text = m_folder;
    // The root folder already ends in a slash. Folder /data with names a and b gives /data/"a" "b"
    // with a space after each name.
    if (!text.endsWith(u'/')) {
        text += u'/';
    }
    for (const QString& name : m_names) {
        text += u'"' + name + QStringLiteral("\" ");
    }
    return text;
}

int tSelectedFiles::GetNames(QStringList& names) const
{
    names = m_names;
    return GetCount();
}

QString tSelectedFiles::GetFirstPath() const
{
    return m_names.isEmpty() ? m_folder : CtPath::Join(m_folder, m_names.first());
}
