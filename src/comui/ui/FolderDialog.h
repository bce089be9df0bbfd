#pragma once

#include <QString>

class QWidget;

/// The suite's folder browser: a modal dialog that chooses one folder
/// (Qt's own file dialog, the same on every desktop), starting in a given
/// folder. User-interface thread.
class CtFolderDialog
{
public:
    /// An empty or missing start folder starts in the home folder.
    CtFolderDialog(QWidget* parent, const QString& title, const QString& startFolder);

    /// Runs the browser; true when a folder was chosen.
    [[nodiscard]] bool DoModal();

    /// The chosen folder, without a trailing separator.
    [[nodiscard]] const QString& GetFolder() const { return m_folder; }

private:
    QWidget* m_parent;
    QString m_title;
    QString m_start;
    QString m_folder;
};
