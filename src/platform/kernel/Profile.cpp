#include "platform/kernel/Profile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace plat {

namespace {

/// The file's lines without their '\n'; a line keeps its '\r'.
bool ReadLines(const QString& path, QList<QByteArray>& lines)
{
    // Only a regular file is read: a FIFO or a device of that name would
    // block the open or the read.
    if (!QFileInfo(path).isFile()) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return false;
    }
    // A UTF-8 byte order mark is no part of the first line.
    if (content.startsWith("\xEF\xBB\xBF")) {
        content.remove(0, 3);
    }
    lines = content.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.removeLast();  // the text ended with a line break
    }
    return true;
}

QString LineText(const QByteArray& line)
{
    return QString::fromUtf8(line).trimmed();
}

/// The section a line opens, or a null text.
QString SectionOf(const QString& text)
{
    if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) {
        return text.mid(1, text.size() - 2).trimmed();
    }
    return {};
}

/// Whether the line sets `key`; its value then goes to `value`.
bool IsKeyLine(const QString& text, const QString& key, QString* value = nullptr)
{
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0 || text.startsWith(QLatin1Char(';'))) {
        return false;
    }
    if (text.left(equals).trimmed().compare(key, Qt::CaseInsensitive) != 0) {
        return false;
    }
    if (value) {
        *value = text.mid(equals + 1).trimmed();
    }
    return true;
}

}  // namespace

QString GetWindowsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/velmor/windows");
}

QString ProfilePath(const QString& file)
{
    if (file.contains(QLatin1Char('/'))) {
        return file;
    }
    return GetWindowsFolder() + QLatin1Char('/') + file;
}

QString GetProfileString(const QString& file,
                         const QString& section,
                         const QString& key,
                         const QString& defaultValue,
                         int maxChars)
{
    QList<QByteArray> lines;
    if (!ReadLines(ProfilePath(file), lines)) {
        return defaultValue;
    }
    bool inSection = false;
    for (const QByteArray& line : lines) {
        const QString text = LineText(line);
        const QString name = SectionOf(text);
        if (!name.isNull()) {
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString value;
        if (inSection && IsKeyLine(text, key, &value)) {
            return value.left(std::max(0, maxChars));
        }
    }
    return defaultValue;
}

bool WriteProfileString(const QString& file,
                        const QString& section,
                        const QString& key,
                        const QString& value)
{
    const QString path = ProfilePath(file);
    QList<QByteArray> lines;
    const bool existed = QFileInfo::exists(path);
    if (existed && !ReadLines(path, lines)) {
        return false;  // an unreadable file is not replaced by one line
    }
    const bool crlf = !lines.isEmpty() && lines.front().endsWith('\r');
    const QByteArray ending = crlf ? QByteArray("\r") : QByteArray();
    const QByteArray newLine = (key + QLatin1Char('=') + value).toUtf8() + ending;

    qsizetype sectionEnd = -1;  // index after the section's last non-blank line
    bool inSection = false;
    bool done = false;
    for (qsizetype i = 0; i < lines.size() && !done; ++i) {
        const QString text = LineText(lines[i]);
        const QString name = SectionOf(text);
        if (!name.isNull()) {
            if (inSection) {
                break;
            }
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            if (inSection) {
                sectionEnd = i + 1;
            }
            continue;
        }
        if (!inSection) {
            continue;
        }
        if (IsKeyLine(text, key)) {
            lines[i] = newLine;
            done = true;
        } else if (!text.isEmpty()) {
            sectionEnd = i + 1;
        }
    }
    if (!done) {
        if (sectionEnd >= 0) {
            lines.insert(sectionEnd, newLine);
        } else {
            lines.append(QByteArray("[") + section.toUtf8() + "]" + ending);
            lines.append(newLine);
        }
    }

    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        return false;
    }
    for (const QByteArray& line : lines) {
        out.write(line);
        out.write("\n");
    }
    return out.commit();
}

}  // namespace plat
