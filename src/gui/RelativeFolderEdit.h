#pragma once

#include <QLineEdit>
#include <QString>

/// An edit of a folder that lies in a root folder, typically a project's
/// folder: a folder right inside the root shows only its own name, any
/// other folder its whole path. A text that is not an absolute path is
/// taken inside the root; an empty text is the root itself. Changing the
/// root moves a relative folder with it and leaves an absolute one alone.
class CRelativeFolderEdit : public QLineEdit
{
public:
    explicit CRelativeFolderEdit(QWidget* parent = nullptr);

    /// Sets the folder and shows it (its last part when it lies right
    /// inside a non-empty root).
    void SetFolder(const QString& folder);
    /// The folder the text stands for.
    [[nodiscard]] QString GetFolder();
    /// Sets the root; the text stays, so the folder follows a relative text.
    void SetRoot(const QString& root);
    void SetRootAndFolder(const QString& root, const QString& folder);

    [[nodiscard]] const QString& GetRoot() const { return m_root; }

private:
    QString m_folder;
    QString m_root;
};
