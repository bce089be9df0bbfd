#pragma once

#include <QString>
#include <QStringList>

class QUrl;

/// What opens documents, folders and web addresses in the desktop's programs
/// and starts programs: a service (plat::Services), the desktop itself as
/// the program's main installs it, or a test's stand-in in its place. Answers
/// are the shell's numbers: above 32 when it worked, else the reason (2 file
/// not found, 3 path not found, 5 access denied, 31 no program for the
/// kind). User-interface thread.
class tShellLauncher
{
public:
    static constexpr int kFileNotFound = 2;
    static constexpr int kPathNotFound = 3;
    static constexpr int kAccessDenied = 5;
    static constexpr int kNoAssociation = 31;
    static constexpr int kOpened = 33;

    virtual ~tShellLauncher() = default;

    /// Opens a local file or folder (a file URL) or a web address in the
    /// program the desktop has for it.
    [[nodiscard]] virtual int OpenUrl(const QUrl& url);

    /// Starts a program, found on the search path when it is given without
    /// a folder, with its arguments as they are (no shell reads them) in the
    /// working folder (none: the program's own). It is not waited for.
    [[nodiscard]] virtual int StartProgram(const QString& program,
                                           const QStringList& arguments,
                                           const QString& folder);

    /// The installed launcher.
    [[nodiscard]] static tShellLauncher& Get();
};
