/*
 * Runs Qt's file dialog restricted to folders and keeps the cleaned path of the choice for the
 * caller.
 */
#include "comui/ui/FolderDialog.h"

#include <QDir>
#include <QFileDialog>

CtFolderDialog::CtFolderDialog(QWidget* parent, const QString& title, const QString& startFolder)
    : m_parent(parent)
    , m_title(title)
    , m_start(startFolder)
{}

bool CtFolderDialog::DoModal()
{
    QFileDialog dialog(m_parent, m_title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setObjectName(QStringLiteral("CtFolderDialog"));
    // An empty start needs its own test: QDir of an empty text stands for the current directory,
    // which would pass exists().
    dialog.setDirectory(!m_start.isEmpty() && QDir(m_start).exists() ? m_start : QDir::homePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    m_folder = QDir::cleanPath(dialog.selectedFiles().constFirst());
    return true;
}
