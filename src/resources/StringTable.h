#pragma once

#include <QHash>
#include <QString>

#include <memory>

/// The string table of one resource library: user texts by number, read from
/// a ".strings" file (a line per entry: the number, a tab, the text; lines
/// starting with '#' and empty lines are skipped; \n, \t and \\ are escapes).
class tStringTable
{
public:
    /// Reads a table. A missing or unreadable file, a line that is not
    /// "number<TAB>text" or a number given twice fails: null, with the reason
    /// (and the line) in error when given.
    [[nodiscard]] static std::unique_ptr<tStringTable> Load(const QString& path,
                                                            QString* error = nullptr);

    /// Reads a table from the text of such a file; the name goes into errors.
    [[nodiscard]] static std::unique_ptr<tStringTable> Parse(const QString& content,
                                                             const QString& name,
                                                             QString* error = nullptr);

    /// The text of an id; an unknown id gives an empty text.
    [[nodiscard]] QString Get(int id) const { return m_texts.value(id); }

    [[nodiscard]] bool Contains(int id) const { return m_texts.contains(id); }
    [[nodiscard]] qsizetype GetCount() const { return m_texts.size(); }

    /// Where the table was read from: the file's path, or the name given to
    /// Parse.
    [[nodiscard]] const QString& GetSource() const { return m_source; }

private:
    QHash<int, QString> m_texts;
    QString m_source;
};
