#pragma once

#include <QString>
#include <QStringList>

class QObject;

/// What a ShellOpenDocument call may open.
enum class ShellOpenKind
{
    /// A document, a folder or a web address (http, https, ftp, mailto),
    /// opened in the desktop's program for it. A program given here is
    /// refused: names from outside data (attribute files) come this way.
    Document,
    /// A program, started with its arguments: only the program's own
    /// commands (the utility launcher) ask for this.
    Program,
};

/// Opens a file, folder or web address, or starts a program, through the
/// desktop (tShellLauncher), never through a shell. A relative name is taken
/// in `folder`, which is also a program's working folder. Failures are shown
/// as error boxes owned by `owner`: 7721 the file is missing, 7722 its
/// folder is missing, 7723 nothing opens its kind, 7724 any other reason
/// with its number, 7720 no resources, and 7725 a program given as a
/// document. True exactly when no box was shown. User-interface thread.
[[nodiscard]] bool ShellOpenDocument(QObject* owner,
                                     const QString& file,
                                     const QStringList& parameters = {},
                                     const QString& folder = {},
                                     ShellOpenKind kind = ShellOpenKind::Document);

/// Whether a file is a program that opening it as a document could run: an
/// ELF binary, a script ("#!"), a Windows program ("MZ") or a desktop entry
/// or Windows program by its extension.
[[nodiscard]] bool IsProgramFile(const QString& path);
