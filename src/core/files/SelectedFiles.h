#pragma once

#include <QString>
#include <QStringList>

/// What a file dialog chose: one folder and the names of files in it,
/// without duplicates, most recent first. The file locations keep such lists
/// in the registry in their text form (ToText, SetFromText).
///
/// The text form quotes each name in double quotes, so a name that holds a
/// double quote itself cannot be kept: it is refused, never split wrongly.
class tSelectedFiles
{
public:
    tSelectedFiles() = default;

    void CopyFrom(const tSelectedFiles& other) { *this = other; }

    /// An existing folder becomes the folder with no names. A file in the
    /// current folder that is already listed moves to the front; any other
    /// file becomes the only name, its folder the folder. False, with
    /// nothing changed, for a name that holds a double quote.
    [[nodiscard]] bool AddPath(const QString& path);

    /// The folder of the first path and the names of all of them (the
    /// first of equal names kept; names with a double quote left out). An
    /// empty list empties the folder too.
    void SetFiles(const QStringList& paths);

    /// The folder (its trailing separator dropped) and no names.
    void SetFolderOnly(const QString& folder);

    /// Reads the text form. A text that names no file is a folder.
    void SetFromText(const QString& text);

    /// The text form: the folder alone when there are no names; else the
    /// folder, a separator and each name in double quotes followed by a
    /// blank; the empty text when there are names but no folder.
    [[nodiscard]] QString ToText() const;

    [[nodiscard]] const QString& GetFolder() const { return m_folder; }
    /// Copies the names; answers their count.
    int GetNames(QStringList& names) const;
    [[nodiscard]] int GetCount() const { return static_cast<int>(m_names.size()); }

    /// The folder joined with the first name; the folder alone without names.
    [[nodiscard]] QString GetFirstPath() const;

private:
    QString m_folder;
    QStringList m_names;
};
