/*
 * Turns the text of a ".menus" file into menu trees and flat toolbar lists kept by number, and
 * looks them up. Load reads the file and hands its text to Parse, which lets a tParser fill the
 * two maps of a new tMenuResources. Inside the parser one line cursor is shared by the block loop
 * and the item and button readers, so each reader goes on where the last one stopped. The first
 * line that does not fit ends the parse with a message, and nothing of the file is kept.
 */
#include "resources/MenuResource.h"

#include "resources/ResourceFolder.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace {

/// Reads the blocks line by line; every failure names the line.
class tParser
{
public:
    tParser(const QString& content, const QString& name)
        : m_lines(content.split(u'\n'))
        , m_name(name)
    {}

    // Expects a block heading at each turn, since the readers consume everything up to and
    // including the END of their block. On failure the maps may hold a half-read block, so the
    // caller has to drop them.
    bool Run(std::map<int, std::vector<tMenuItem>>& menus,
             std::map<int, std::vector<tToolBarButton>>& toolBars)
    {
        QStringList fields;
        while (Next(fields)) {
            bool ok = false;
            // A heading without exactly two fields leaves ok false and so fails the same test as a
            // bad number.
            const int id = fields.size() == 2 ? fields[1].toInt(&ok) : 0;
            if (!ok || id <= 0) {
                return Fail(QStringLiteral("a MENU or TOOLBAR block with a number was expected"));
            }
            if (fields[0] == QLatin1String("MENU")) {
                // Must come before menus[id] below, which creates the entry and would make every
                // number look taken.
                if (menus.count(id) != 0) {
                    return Fail(QStringLiteral("menu %1 is given twice").arg(id));
                }
                if (!ReadItems(menus[id])) {
                    return false;
                }
            } else if (fields[0] == QLatin1String("TOOLBAR")) {
                if (toolBars.count(id) != 0) {
                    return Fail(QStringLiteral("toolbar %1 is given twice").arg(id));
                }
                if (!ReadButtons(toolBars[id])) {
                    return false;
                }
            } else {
                return Fail(QStringLiteral("a MENU or TOOLBAR block was expected"));
            }
        }
        return true;
    }

    [[nodiscard]] const QString& GetError() const { return m_error; }

private:
    /// The fields of the next line that holds something; false at the end.
    bool Next(QStringList& fields)
    {
        while (m_index < m_lines.size()) {
            // The cursor moves on before the line is looked at, so while a line is being handled
            // m_index is its number counted from 1, as Fail reports it. Trimming also takes off
            // the carriage return of a CRLF line end.
            const QString line = m_lines[m_index++].trimmed();
            if (line.isEmpty() || line.startsWith(u'#')) {
                continue;
            }
            // Tabs are tried first so that a caption may hold blanks: "POPUP<TAB>Save As" gives
            // two fields. A line without a tab, such as "MENU 10000", is then split at its blanks.
            fields = line.split(u'\t', Qt::SkipEmptyParts);
            if (fields.size() == 1) {
                fields = line.split(u' ', Qt::SkipEmptyParts);
            }
            return true;
        }
        return false;
    }

    bool Fail(const QString& reason)
    {
        m_error = QStringLiteral("%1, line %2: %3").arg(m_name).arg(m_index).arg(reason);
        return false;
    }

    // Returns 0 for anything but a number from 1 to 65535, so callers can use 0 as "not an id":
    // "65535" is accepted, "65536" gives 0.
    static unsigned ReadId(const QString& text)
    {
        bool ok = false;
        const unsigned id = text.toUInt(&ok);
        return ok && id > 0 && id <= 0xFFFF ? id : 0;
    }

    // Runs after the line is split, so the tab it puts in for a written backslash and t cannot be
    // taken for a field separator.
    static QString Caption(QString text)
    {
        return text.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    }

    // Calls itself for each pop-up, and the inner call takes the pop-up's own END. With POPUP,
    // ITEM, END, END, the first END closes the pop-up and the second the menu.
    bool ReadItems(std::vector<tMenuItem>& items)
    {
        QStringList fields;
        while (Next(fields)) {
            const QString& word = fields[0];
            tMenuItem item;
            if (word == QLatin1String("END") && fields.size() == 1) {
                return true;
            }
            if (word == QLatin1String("SEPARATOR") && fields.size() == 1) {
                item.kind = tMenuItem::Kind::Separator;
            } else if (word == QLatin1String("POPUP") && fields.size() == 2) {
                item.kind = tMenuItem::Kind::Popup;
                item.text = Caption(fields[1]);
                if (!ReadItems(item.items)) {
                    return false;
                }
            } else if (word == QLatin1String("ITEM") && fields.size() == 3
                       && ReadId(fields[1]) != 0) {
                item.id = ReadId(fields[1]);
                item.text = Caption(fields[2]);
            } else {
                return Fail(QStringLiteral("ITEM, POPUP, SEPARATOR or END was expected"));
            }
            items.push_back(std::move(item));
        }
        // Reached when the lines run out inside a block; the message then names the last line of
        // the text.
        return Fail(QStringLiteral("the menu has no END"));
    }

    bool ReadButtons(std::vector<tToolBarButton>& buttons)
    {
        QStringList fields;
        while (Next(fields)) {
            const QString& word = fields[0];
            tToolBarButton button;
            if (word == QLatin1String("END") && fields.size() == 1) {
                return true;
            }
            if (word == QLatin1String("SEPARATOR") && fields.size() == 1) {
                button.kind = tToolBarButton::Kind::Separator;
            } else if (word == QLatin1String("BUTTON") && fields.size() == 2
                       && ReadId(fields[1]) != 0) {
                // toInt gives 0 for text that is not a number, so the test above refuses a
                // malformed width as well as zero or a negative one.
                button.id = ReadId(fields[1]);
            } else if (word == QLatin1String("SLOT") && fields.size() == 3 && ReadId(fields[1]) != 0
                       && fields[2].toInt() > 0) {
                button.kind = tToolBarButton::Kind::Slot;
                button.id = ReadId(fields[1]);
                button.width = fields[2].toInt();
            } else {
                return Fail(QStringLiteral("BUTTON, SLOT, SEPARATOR or END was expected"));
            }
            buttons.push_back(button);
        }
        return Fail(QStringLiteral("the toolbar has no END"));
    }

    QStringList m_lines;
    QString m_name;
    qsizetype m_index = 0;
    QString m_error;
};

}  // namespace

std::unique_ptr<tMenuResources> tMenuResources::Load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error != nullptr) {
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        }
        return nullptr;
    }
    return Parse(QString::fromUtf8(file.readAll()), path, error);
}

std::unique_ptr<tMenuResources> tMenuResources::Parse(const QString& content,
                                                      const QString& name,
                                                      QString* error)
{
    auto resources = std::make_unique<tMenuResources>();
    tParser parser(content, name);
    if (!parser.Run(resources->m_menus, resources->m_toolBars)) {
        if (error != nullptr) {
            *error = parser.GetError();
        }
        return nullptr;
    }
    return resources;
}

// The pointer leads into this object's map and is valid only as long as the object lives.
const std::vector<tMenuItem>* tMenuResources::FindMenu(int id) const
{
    const auto found = m_menus.find(id);
    return found == m_menus.end() ? nullptr : &found->second;
}

std::vector<int> tMenuResources::GetMenuIds() const
{
    std::vector<int> ids;
    ids.reserve(m_menus.size());
    for (const auto& [id, items] : m_menus) {
        ids.push_back(id);
    }
    return ids;
}

const std::vector<tToolBarButton>* tMenuResources::FindToolBar(int id) const
{
    const auto found = m_toolBars.find(id);
    return found == m_toolBars.end() ? nullptr : &found->second;
}

const tMenuResources& GetProgramMenuResources()
{
    // Built at the first call and kept for the rest of the run. A failed load is kept too, as an
    // empty set, so the file is not tried again and the pointer is never null.
    static const std::unique_ptr<tMenuResources> s_resources = [] {
        QString error;
        std::unique_ptr<tMenuResources> loaded = tMenuResources::Load(
            QDir(ResourceFolder()).filePath(QStringLiteral("WDVelRes.menus")), &error);
        if (!loaded) {
            qWarning("Menus: %s", qPrintable(error));
            loaded = std::make_unique<tMenuResources>();
        }
        return loaded;
    }();
    return *s_resources;
}
