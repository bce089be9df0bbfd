#pragma once

#include <QString>
#include <QStringList>

/// What the program's command line asks for. A plain parameter is the file
/// to open; the flag "W" (case-sensitive) asks to open that file as a waypoint
/// file instead of a data file, as does the waypoint files' extension ".wpt"
/// (a waypoint file opened from the desktop, which passes the file alone).
///
/// Flags start with '-'. A parameter starting with '/' is a flag too when it
/// names no existing file and holds no further '/' ("/W"), so that absolute
/// paths, which start with '/' here, stay file names.
class CVelmorCommandLineInfo
{
public:
    /// The shell commands the program acts on; the values are the ones the
    /// rest of the suite passes around.
    enum ShellCommand : int
    {
        FileNew = 0,
        FileOpen = 1,
        OpenWaypointFile = 5,
    };

    /// Parses the arguments that follow the program name. The last plain
    /// parameter wins; flags other than "W" are ignored.
    void Parse(const QStringList& arguments);

    /// One parameter with its flag state, as the parse loop hands it over.
    void ParseParam(const QString& param, bool isFlag);

    [[nodiscard]] int GetShellCommand() const { return m_shellCommand; }
    [[nodiscard]] const QString& GetFileName() const { return m_fileName; }

private:
    int m_shellCommand = FileNew;
    QString m_fileName;
};
