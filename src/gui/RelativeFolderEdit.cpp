/*
 * Converts between a full folder path and the short text shown for a folder right inside the root;
 * GetFolder works the path out from the text and the current root at each call.
 */
#include "gui/RelativeFolderEdit.h"

#include "comui/files/Path.h"

namespace {

QString Trimmed(QString folder)
{
    // A lone separator is kept, so "/" does not become empty.
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\'))) {
        folder.chop(1);
    }
    return folder;
}

}  // namespace

CRelativeFolderEdit::CRelativeFolderEdit(QWidget* parent)
    : QLineEdit(parent)
{}

void CRelativeFolderEdit::SetFolder(const QString& folder)
{
    m_folder = folder;
    // With the root /data/Bridge, /data/Bridge/Backup/ shows as "Backup", but /data/Bridge/a/b
    // keeps its whole path.
    const bool inRoot =
        !m_root.isEmpty() && Trimmed(CtPath::GetFolder(Trimmed(folder))) == Trimmed(m_root);
    setText(inRoot ? CtPath::GetFileName(Trimmed(folder)) : folder);
}

QString CRelativeFolderEdit::GetFolder()
{
    const QString shown = text().trimmed();
    if (shown.isEmpty()) {
        m_folder = m_root;
    } else if (CtPath::IsAbsolutePath(shown)) {
        m_folder = shown;
    } else {
        m_folder = CtPath::Join(m_root, shown);
    }
    return m_folder;
}

void CRelativeFolderEdit::SetRoot(const QString& root)
{
    m_root = root;
    (void)GetFolder();
}

void CRelativeFolderEdit::SetRootAndFolder(const QString& root, const QString& folder)
{
    m_root = root;
    SetFolder(folder);
}
