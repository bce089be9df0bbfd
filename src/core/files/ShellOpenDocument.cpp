/*
 * Opens a document, folder or web address, or starts a program, and turns a failure into an error
 * box. ShellOpenDocument takes one of two paths by kind: OpenDocument resolves the name, refuses
 * programs and hands a URL to the installed launcher, while StartProgram finds the executable and
 * hands it over with its arguments. Both answer in the launcher's numbers, so checks made here and
 * failures of the desktop reach ShowFailure in the same form. A result above 32 is success, 0 to
 * 32 is a reason still to be shown, and a negative one means its box has already been shown.
 */
#include "core/files/ShellOpenDocument.h"

#include "comui/files/Path.h"
#include "core/files/ShellLauncher.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "platform/kernel/Services.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace {

// String ids of the error texts. The file name fills the first placeholder of each but
// kNoResources, and kOtherFailure takes the result number as well.
constexpr int kNoResources = 7720;
constexpr int kFileMissing = 7721;
constexpr int kFolderMissing = 7722;
constexpr int kNoProgram = 7723;
constexpr int kOtherFailure = 7724;
constexpr int kProgramRefused = 7725;

// Web addresses that are opened as they are; every other scheme could name
// a program of the desktop and is refused.
bool IsWebAddress(const QUrl& url)
{
    static const QStringList s_schemes{QStringLiteral("http"), QStringLiteral("https"),
                                       QStringLiteral("ftp"), QStringLiteral("mailto")};
    return s_schemes.contains(url.scheme().toLower());
}

// "scheme:" of two letters or more: a one-letter scheme is a drive ("C:").
bool HasScheme(const QString& text)
{
    static const QRegularExpression s_scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return s_scheme.match(text).hasMatch();
}

QString Absolute(const QString& file, const QString& folder)
{
    // With no folder a relative name stays relative, and so is looked up in the process's current
    // folder.
    if (CtPath::IsAbsolutePath(file) || folder.isEmpty()) {
        return file;
    }
    return CtPath::Join(folder, file);
}

// A name that is not there: the file is missing, or already its folder.
int Missing(const QString& path)
{
    // For "/a/b/c.txt" the answer is 3 when "/a/b" is not a folder and 2 when it is. A name
    // without a folder part counts as a missing file.
    const QString parent = CtPath::GetFolder(path);
    return parent.isEmpty() || CtPath::FolderExists(parent) ? tShellLauncher::kFileNotFound
                                                            : tShellLauncher::kPathNotFound;
}

void ShowFailure(QObject* owner, int result, const QString& file)
{
    QString text;
    switch (result) {
    case 0:
        text = LoadResString(kNoResources);
        break;
    case tShellLauncher::kFileNotFound:
        text = LoadResString(kFileMissing).arg(file);
        break;
    case tShellLauncher::kPathNotFound:
        text = LoadResString(kFolderMissing).arg(file);
        break;
    case tShellLauncher::kNoAssociation:
        text = LoadResString(kNoProgram).arg(file);
        break;
    // Reasons without a text of their own, such as 5 (access denied), end here with their number
    // in the message.
    default:
        text = LoadResString(kOtherFailure).arg(file).arg(result);
        break;
    }
    (void)CMessage::Error(text, owner).Show();
}

int OpenDocument(QObject* owner, const QString& file, const QString& folder)
{
    if (HasScheme(file)) {
        const QUrl url(file);
        if (!url.isLocalFile()) {
            // A refused scheme gives the same answer as a kind without a program, and the launcher
            // is not called.
            return IsWebAddress(url) ? tShellLauncher::Get().OpenUrl(url)
                                     : tShellLauncher::kNoAssociation;
        }
        // The local path goes through the whole function again, so a file URL meets the same
        // existence and program checks as a plain path.
        return OpenDocument(owner, url.toLocalFile(), folder);
    }
    const QString path = Absolute(file, folder);
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        return Missing(path);
    }
    if (IsProgramFile(path)) {
        (void)CMessage::Error(LoadResString(kProgramRefused).arg(file), owner).Show();
        // Negative, so that ShellOpenDocument reports failure without showing a second box.
        return -1;
    }
    // The path is made absolute first, because a file URL made from a relative path would stay
    // relative.
    return tShellLauncher::Get().OpenUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

int StartProgram(const QString& file, const QStringList& parameters, const QString& folder)
{
    // Checked before the start, which would otherwise report a bad working folder as access
    // denied.
    if (!folder.isEmpty() && !CtPath::FolderExists(folder)) {
        return tShellLauncher::kPathNotFound;
    }
    // A bare name is looked for on the search path, as the shell does.
    QString program = file;
    if (!file.contains(u'/')) {
        program = QStandardPaths::findExecutable(file);
        if (program.isEmpty()) {
            return tShellLauncher::kFileNotFound;
        }
    } else {
        program = Absolute(file, folder);
        if (!QFileInfo::exists(program)) {
            return Missing(program);
        }
        // A folder can carry the executable permission too, so that test alone would let one
        // through.
        if (!QFileInfo(program).isExecutable() || QFileInfo(program).isDir()) {
            return tShellLauncher::kAccessDenied;
        }
    }
    return tShellLauncher::Get().StartProgram(program, parameters, folder);
}

}  // namespace

int tShellLauncher::OpenUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url) ? kOpened : kNoAssociation;
}

int tShellLauncher::StartProgram(const QString& program,
                                 const QStringList& arguments,
                                 const QString& folder)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    // The detached program outlives this local QProcess. A failed start gives 5, whatever its
    // cause.
    return process.startDetached() ? kOpened : kAccessDenied;
}

tShellLauncher& tShellLauncher::Get()
{
    return plat::Services::Get<tShellLauncher>();
}

bool ShellOpenDocument(QObject* owner,
                       const QString& file,
                       const QStringList& parameters,
                       const QString& folder,
                       ShellOpenKind kind)
{
    // Documents take no arguments: only a program is given any.
    const int result = kind == ShellOpenKind::Program ? StartProgram(file, parameters, folder)
                                                      : OpenDocument(owner, file, folder);
    if (result > 32) {
        return true;
    }
    if (result >= 0) {
        (void)ShowFailure(owner, result, file);
    }
    return false;
}

bool IsProgramFile(const QString& path)
{
    static const QStringList s_extensions{QStringLiteral("desktop"), QStringLiteral("exe"),
                                          QStringLiteral("com"),     QStringLiteral("bat"),
                                          QStringLiteral("cmd"),     QStringLiteral("msi"),
                                          QStringLiteral("appimage")};
    const QFileInfo info(path);
    // Folders end here, so one named "tools.exe" can still be opened as a document.
    if (!info.isFile()) {
        return false;
    }
    if (s_extensions.contains(info.suffix().toLower())) {
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray start = file.read(4);
    // The ELF test needs all four bytes, the others just the first two; a shorter file simply
    // fails to match. The literal is split because E is a hexadecimal digit and would otherwise be
    // read as part of the \x escape.
    return start
               == QByteArrayLiteral("\x7f"
                                    "ELF")
           || start.startsWith("#!") || start.startsWith("MZ");
}
