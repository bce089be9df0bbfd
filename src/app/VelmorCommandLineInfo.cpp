#include "app/VelmorCommandLineInfo.h"

#include <QFileInfo>

namespace {

/// Splits a parameter into its flag text and whether it is a flag.
bool IsFlag(const QString& argument)
{
    if (argument.size() < 2) {
        return false;
    }
    if (argument.startsWith(u'-')) {
        return true;
    }
    return argument.startsWith(u'/') && !argument.mid(1).contains(u'/')
           && !QFileInfo::exists(argument);
}

}  // namespace

void CVelmorCommandLineInfo::Parse(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (IsFlag(argument)) {
            ParseParam(argument.mid(1), true);
        } else {
            ParseParam(argument, false);
        }
    }
}

void CVelmorCommandLineInfo::ParseParam(const QString& param, bool isFlag)
{
    if (isFlag) {
        if (param == QLatin1String("W")) {
            m_shellCommand = OpenWaypointFile;
        }
        // The program has no use for the other flags of the suite's
        // programs (print, DDE, registration): they are ignored.
        return;
    }
    m_fileName = param;
    if (m_shellCommand == FileNew) {
        const bool waypoints =
            QFileInfo(param).suffix().compare(QLatin1String("wpt"), Qt::CaseInsensitive) == 0;
        m_shellCommand = waypoints ? OpenWaypointFile : FileOpen;
    }
}
