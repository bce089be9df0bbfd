/*
 * Writes the description of one web map download to a numbered text file and starts the downloader
 * program with that file's path. InfoFolder supplies a private folder, Write claims a free name in
 * it and stores what Contents builds, and StartDownload ties the writing to the launch. An empty
 * folder or path stands for failure throughout.
 */
#include "backgrounds/webmap/WebMapInfo.h"

#include "backgrounds/webmap/MapServerBase.h"
#include "comui/coord/CoordinateSystem.h"
#include "core/files/ShellOpenDocument.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// Bounds the search for a free name: numbers 0 to 99999 are tried, then the caller gets an empty
// name.
constexpr int kMostNumbers = 100000;
constexpr int kNotWritten = 8210;

void AppendLine(QByteArray& bytes, const QByteArray& text)
{
    // The tool reads the lines as a text-mode stream wrote them: every line
    // feed stored as carriage return and line feed, after the line's own
    // carriage return.
    QByteArray line = text + "\r\n";
    // The line feed just added is doubled up too: "ArcIMS" ends as "ArcIMS", two carriage returns
    // and a line feed.
    line.replace("\n", "\r\n");
    bytes += line;
}

QByteArray Number(double value)
{
    return QByteArray::fromStdString(CMapServerBase::FixedText(value, 6));
}

QString NameOf(const QString& folder, int n)
{
    return folder + QStringLiteral("/WDVWebMapInfo%1.txt").arg(n);
}

}  // namespace

CWebMapInfo::CWebMapInfo()
{
    area.Set(0, 0, 0, 0);
}

// The lines carry no labels, so their order is the format. Empty fields must still write their
// line, or the later ones would move up.
QByteArray CWebMapInfo::Contents() const
{
    QByteArray bytes;
    AppendLine(bytes, serverType != 0 ? "OpenGIS" : "ArcIMS");
    AppendLine(bytes, url.toUtf8());
    AppendLine(bytes, service.toUtf8());
    AppendLine(bytes, coordSysText.toUtf8());
    AppendLine(bytes, layers.toUtf8());
    AppendLine(bytes, imagePath.toUtf8());
    AppendLine(bytes, Number(area.x1));
    AppendLine(bytes, Number(area.y1));
    AppendLine(bytes, Number(area.x2));
    AppendLine(bytes, Number(area.y2));
    AppendLine(bytes, QByteArray::number(imageWidth));
    AppendLine(bytes, QByteArray::number(imageHeight));
    AppendLine(bytes, listName.toUtf8());
    if (coordinateSystem != nullptr) {
        QByteArray system = coordinateSystem->ToRegistryText().toUtf8();
        // This text skips AppendLine, so its line feeds get one carriage return and no further
        // line end is added.
        system.replace("\n", "\r\n");
        bytes += system;
    }
    return bytes;
}

QString CWebMapInfo::InfoFolder()
{
    QString folder = QDir::tempPath()
                     + QStringLiteral("/velmor-webmap-%1").arg(static_cast<qulonglong>(::getuid()));
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        return {};
    }
    // Only a real folder of ours that nobody else may enter.
    struct stat info = {};
    // lstat doesn't follow a link, so a link under this name is refused. Since mkdir accepts an
    // existing folder, the mode is tested as well: 0750 & 077 leaves 050, and the folder is turned
    // down.
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()
        || (info.st_mode & 077) != 0) {
        return {};
    }
    return folder;
}

QString CWebMapInfo::MakeFileName(const QString& folder)
{
    if (folder.isEmpty()) {
        return {};
    }
    for (int n = 0; n < kMostNumbers; ++n) {
        QString name = NameOf(folder, n);
        struct stat info = {};
        // Only ENOENT proves a name free. It isn't reserved, though; Write claims its own.
        if (::lstat(QFile::encodeName(name).constData(), &info) != 0 && errno == ENOENT) {
            return name;
        }
    }
    return {};
}

QString CWebMapInfo::Write(const QString& folder) const
{
    if (folder.isEmpty()) {
        return {};
    }
    const QByteArray bytes = Contents();
    for (int n = 0; n < kMostNumbers; ++n) {
        QString name = NameOf(folder, n);
        const QByteArray path = QFile::encodeName(name);
        // O_EXCL makes testing and creating one step, so two writers can't get the same file; the
        // loser sees EEXIST and tries the next number.
        const int fd =
            ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return {};
        }
        qsizetype written = 0;
        while (written < bytes.size()) {
            // write may take only part of the bytes, so the loop goes on from where it stopped.
            const ssize_t now = ::write(fd, bytes.constData() + written,
                                        static_cast<std::size_t>(bytes.size() - written));
            if (now < 0 && errno == EINTR) {
                continue;
            }
            if (now <= 0) {
                break;
            }
            written += now;
        }
        // close can report a late write error, so it counts too; an incomplete file is removed.
        const bool closed = ::close(fd) == 0;
        if (written != bytes.size() || !closed) {
            ::unlink(path.constData());
            return {};
        }
        return name;
    }
    return {};
}

bool CWebMapInfo::StartDownload(QObject* owner,
                                const QString& workingFolder,
                                const QString& folder) const
{
    const QString path = Write(folder);
    if (path.isEmpty()) {
        static_cast<void>(CMessage::Error(LoadResString(kNotWritten).arg(folder), owner).Show());
        return false;
    }
    if (!ShellOpenDocument(owner, QString::fromLatin1(kDownloader), {path}, workingFolder,
                           ShellOpenKind::Program)) {
        // Without a started program nobody would read the file. After a successful start it stays
        // for the downloader.
        QFile::remove(path);
        return false;
    }
    return true;
}
