/*
 * Reads the tab-separated table of utilities and support addresses into two maps keyed by command
 * id, and answers lookups from them. Get loads the program's table on first use and shares it
 * read-only afterwards. Addresses are stored as written; IsWebPage is a separate check for the
 * caller to make before opening one.
 */
#include "core/files/UtilityTable.h"

#include "resources/ResourceFolder.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <QUrl>

bool tUtilityTable::Load(const QString& path)
{
    // Cleared before the file is opened, so a failed load leaves no entries of an earlier table.
    m_utilities.clear();
    m_addresses.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        const QStringList fields = line.split(u'\t');
        bool ok = false;
        // value(1) gives an empty string when the line has no second field, and that fails the
        // conversion like any other text that is not a number.
        const unsigned command = fields.value(1).toUInt(&ok);
        if (!ok) {
            continue;
        }
        if (fields.at(0) == QLatin1String("UTILITY") && fields.size() == 4
            && !fields.at(2).isEmpty()) {
            const QString subfolder = fields.at(3) == QLatin1String("-") ? QString() : fields.at(3);
            // A later line with the same command replaces the earlier one.
            m_utilities[command] = tUtility{fields.at(2), subfolder};
        } else if (fields.at(0) == QLatin1String("SUPPORT") && fields.size() == 3) {
            m_addresses[command] = fields.at(2);
        }
    }
    return true;
}

const tUtilityTable& tUtilityTable::Get()
{
    // Initialised once. If that load fails, the table stays empty for the rest of the run.
    static const tUtilityTable s_table = [] {
        tUtilityTable table;
        (void)table.Load(ResourceFolder() + u'/' + QLatin1String(kFileName));
        return table;
    }();
    return s_table;
}

const tUtilityTable::tUtility* tUtilityTable::FindUtility(unsigned command) const
{
    const auto found = m_utilities.find(command);
    return found == m_utilities.end() ? nullptr : &found->second;
}

QString tUtilityTable::GetSupportAddress(unsigned command) const
{
    const auto found = m_addresses.find(command);
    return found == m_addresses.end() ? QString() : found->second;
}

bool tUtilityTable::IsWebPage(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
