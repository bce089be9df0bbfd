/*
 * Turns the text of a string file into a table of texts by number. Load reads the whole file as
 * UTF-8 and hands it to Parse, which walks the lines, splits each entry at its first tab and has
 * ParseId and Unescape check the two halves. The first bad line ends the reading with null, so a
 * caller gets a complete table or none.
 */
#include "resources/StringTable.h"

#include <QFile>
#include <QStringList>

#include <charconv>

namespace {

bool Fail(QString* error, const QString& text)
{
    if (error != nullptr) {
        *error = text;
    }
    return false;
}

/// Undoes the escapes \n, \t and \\; any other backslash pair is an error.
bool Unescape(QStringView text, QString& out)
{
    out.clear();
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\') {
            out += c;
            continue;
        }
        // A backslash that ends the text has no partner and fails; out then holds only the part
        // read so far.
        if (i + 1 >= text.size()) {
            return false;
        }
        const QChar next = text[++i];
        if (next == u'n') {
            out += u'\n';
        } else if (next == u't') {
            out += u'\t';
        } else if (next == u'\\') {
            out += u'\\';
        } else {
            return false;
        }
    }
    return true;
}

bool ParseId(QStringView text, int& id)
{
    const QByteArray digits = text.toLatin1();
    if (digits.isEmpty() || digits.front() == '-' || digits.front() == '+') {
        return false;
    }
    const char* const end = digits.constData() + digits.size();
    // A sign is refused above because from_chars would take a minus. It must also use up all the
    // digits: "12a" stops at the "a" and fails, and a number too large for int sets ec.
    const auto [ptr, ec] = std::from_chars(digits.constData(), end, id);
    return ec == std::errc() && ptr == end;
}

}  // namespace

std::unique_ptr<tStringTable> tStringTable::Load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return nullptr;
    }
    return Parse(QString::fromUtf8(file.readAll()), path, error);
}

std::unique_ptr<tStringTable> tStringTable::Parse(const QString& content,
                                                  const QString& name,
                                                  QString* error)
{
    auto table = std::make_unique<tStringTable>();
    table->m_source = name;
    const QStringList lines = content.split(u'\n');
    QString text;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        QStringView line = lines.at(index);
        // Splitting at \n leaves the \r of a Windows line end, which has to go before the test for
        // an empty line.
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        const QString where = QStringLiteral("%1 line %2").arg(name).arg(index + 1);
        const qsizetype tab = line.indexOf(u'\t');
        int id = 0;
        if (tab < 0 || !ParseId(line.left(tab), id)) {
            Fail(error, where + QStringLiteral(": expected a number, a tab and the text"));
            return nullptr;
        }
        if (!Unescape(line.mid(tab + 1), text)) {
            Fail(error, where + QStringLiteral(": unknown escape"));
            return nullptr;
        }
        if (table->m_texts.contains(id)) {
            Fail(error, where + QStringLiteral(": number %1 given twice").arg(id));
            return nullptr;
        }
        table->m_texts.insert(id, text);
    }
    return table;
}
