#include "comui/app/SingleInstance.h"

#include "platform/kernel/ErrnoText.h"
#include "platform/kernel/RuntimeFolder.h"
#include "platform/user/Messages.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// What a second instance sends, and what the first answers; anything else is
// ignored.
constexpr char kActivate[] = "activate\n";
constexpr char kAnswer[] = "ok\n";
constexpr qint64 kActivateLength = sizeof kActivate - 1;
// Between two tries to reach an instance that does not listen yet.
constexpr int kRetryPauseMs = 20;

// The longest path a local socket can have: sun_path less its zero byte.
constexpr qsizetype kLongestSocketPath = sizeof(sockaddr_un::sun_path) - 1;

// The socket's file name: short, since the whole path of a local socket must
// fit in sun_path; a hash of the full lock name keeps names apart.
QString SocketName(const QString& lockName)
{
    const QByteArray hash =
        QCryptographicHash::hash(lockName.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("velmor-") + QString::fromLatin1(hash) + QStringLiteral(".sock");
}

bool FitsSocketPath(const QString& path)
{
    return QFile::encodeName(path).size() <= kLongestSocketPath;
}

// Opens the lock file of this user, saying why when it cannot. -1 on
// failure.
int OpenLockFile(const QString& path)
{
    int error = 0;
    const int fd = plat::OpenPrivateLockFile(path, &error);
    if (fd < 0) {
        qWarning("Single instance: cannot use the lock %s: %s", qPrintable(path),
                 qPrintable(plat::ErrnoText(error)));
    }
    return fd;
}

// Tells the instance listening at `path` to come forward, trying again for
// up to `budgetMs` while nothing listens there. True when an instance took
// the message (it answered, or it holds the connection with the message
// unread while it is busy); false when none could be reached.
bool Notify(const QString& path, int budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    bool reached = false;
    for (;;) {
        const int left = budgetMs - static_cast<int>(clock.elapsed());
        if (left <= 0) {
            return reached;
        }
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(left)) {
            QThread::msleep(kRetryPauseMs);
            continue;
        }
        reached = true;
        socket.write(kActivate);
        (void)socket.waitForBytesWritten(left);
        QByteArray answer;
        while (
            answer.size() < static_cast<qsizetype>(sizeof kAnswer - 1)
            && socket.waitForReadyRead(std::max(1, budgetMs - static_cast<int>(clock.elapsed())))) {
            answer += socket.readAll();
        }
        if (answer.startsWith(kAnswer) || socket.state() == QLocalSocket::ConnectedState) {
            socket.disconnectFromServer();
            return true;
        }
        // Closed unanswered: the connection was dropped before the message
        // was read. Try again.
    }
}

// An exclusive lock on a file, held while the object lives; ends with the
// process too.
class FileLock
{
public:
    explicit FileLock(const QString& path)
        : m_fd(OpenLockFile(path))
    {}
    ~FileLock()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    /// Tries for up to `budgetMs`.
    [[nodiscard]] bool Lock(int budgetMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_fd >= 0) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
                return true;
            }
            if ((errno != EWOULDBLOCK && errno != EINTR) || clock.elapsed() > budgetMs) {
                return false;
            }
            QThread::msleep(kRetryPauseMs);
        }
        return false;
    }

private:
    int m_fd;
};

}  // namespace

CtSingleInstance::CtSingleInstance(const QString& lockName, unsigned broadcastMessage)
    : m_baseName(plat::LockFileBaseName(lockName))
    , m_socketName(SocketName(lockName))
    , m_message(broadcastMessage)
{}

CtSingleInstance::~CtSingleInstance()
{
    if (m_server) {
        m_server->close();
    }
    // The lock file stays: removing it could let two later starts each lock
    // a file of their own. The lock itself ends with the descriptor.
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
    }
}

QString CtSingleInstance::Folder() const
{
    if (!m_folder.isEmpty()) {
        return m_folder;
    }
    m_folder = plat::PrivateRuntimeFolder();
    return m_folder;
}

QString CtSingleInstance::GetLockPath() const
{
    const QString folder = Folder();
    return folder.isEmpty() ? QString() : folder + u'/' + m_baseName + QStringLiteral(".lock");
}

QString CtSingleInstance::GetSocketPath() const
{
    if (m_socketPathKnown) {
        return m_socketPath;
    }
    const QString folder = Folder();
    if (folder.isEmpty()) {
        return {};
    }
    m_socketPathKnown = true;
    m_socketPath = folder + u'/' + m_socketName;
    if (FitsSocketPath(m_socketPath)) {
        return m_socketPath;
    }
    // The runtime folder is too long for a socket: the socket goes to a short
    // private folder of the program's own, the same for every start of this
    // user. It is checked as the fallback runtime folder is.
    const QString user = QString::number(::geteuid());
    for (const QString& temporary : {QDir::tempPath(), QStringLiteral("/tmp")}) {
        const QString candidate = temporary + QStringLiteral("/velmor-runtime-") + user;
        if (!FitsSocketPath(candidate + u'/' + m_socketName)) {
            continue;
        }
        const QString shortFolder = plat::MakePrivateFolder(candidate);
        if (!shortFolder.isEmpty()) {
            return m_socketPath = shortFolder + u'/' + m_socketName;
        }
    }
    qWarning("Single instance: the runtime folder %s is too long for a local socket, and no short "
             "private folder could be made in %s or /tmp; a second start cannot reach this one",
             qPrintable(folder), qPrintable(QDir::tempPath()));
    m_socketPath.clear();
    return m_socketPath;
}

CtSingleInstance::LockResult CtSingleInstance::TryLock()
{
    const int fd = OpenLockFile(GetLockPath());
    if (fd < 0) {
        return LockResult::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // The holder's process number, for whoever looks.
        const QByteArray pid = QByteArray::number(::getpid()) + '\n';
        if (::ftruncate(fd, 0) == 0) {
            (void)!::pwrite(fd, pid.constData(), static_cast<std::size_t>(pid.size()), 0);
        }
        m_lockFd = fd;
        return LockResult::Taken;
    }
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) {
        return LockResult::Held;
    }
    qWarning("Single instance: cannot lock %s: %s", qPrintable(GetLockPath()),
             qPrintable(plat::ErrnoText(error)));
    return LockResult::Failed;
}

// Tries the lock once: true when that settles it (this instance holds the
// lock and listens, or no lock can be had and it starts without one), false
// when another holds it.
bool CtSingleInstance::SettledByLock()
{
    switch (TryLock()) {
    case LockResult::Taken:
        Listen();
        return true;
    case LockResult::Failed:
        return true;
    case LockResult::Held:
        break;
    }
    return false;
}

bool CtSingleInstance::IsOtherInstanceRunning()
{
    if (m_decided) {
        return m_otherRunning;
    }
    m_decided = true;
    if (Folder().isEmpty()) {
        qWarning("Single instance: no private runtime folder; other instances are not looked for");
        return false;
    }
    if (SettledByLock()) {
        return false;
    }
    // Another instance holds the lock: tell it, then this one ends. One that
    // started a moment ago may not listen yet.
    if (GetSocketPath().isEmpty()) {
        qWarning("Single instance: another instance holds %s, but no socket can reach it; this "
                 "one starts as well",
                 qPrintable(GetLockPath()));
        return false;
    }
    if (Notify(GetSocketPath(), kWaitMs)) {
        m_otherRunning = true;
        return true;
    }
    m_otherRunning = !TakeOver();
    return m_otherRunning;
}

// The lock is held, but no instance answers: take it over, one start at a
// time (a guard lock keeps two stale-lock takers apart). True when this
// instance goes on as the first.
bool CtSingleInstance::TakeOver()
{
    FileLock guard(Folder() + u'/' + m_baseName + QStringLiteral(".takeover"));
    if (!guard.Lock(2 * kWaitMs)) {
        return true;  // nothing to decide with: start anyway
    }
    // Another start may have taken over meanwhile.
    if (SettledByLock()) {
        return true;
    }
    if (Notify(GetSocketPath(), kWaitMs)) {
        return false;
    }
    ::unlink(QFile::encodeName(GetLockPath()).constData());
    if (TryLock() == LockResult::Taken) {
        qWarning("Single instance: the lock %s was held, but no instance answered; it is "
                 "taken over",
                 qPrintable(GetLockPath()));
        Listen();
    }
    return true;
}

void CtSingleInstance::Listen()
{
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(kMaxConnections);
    if (GetSocketPath().isEmpty()) {
        return;  // said where the path was looked for
    }
    // Only the lock holder gets here, so a socket left behind is stale.
    QLocalServer::removeServer(GetSocketPath());
    if (m_server->listen(GetSocketPath())) {
        QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(),
                         [this] { OnConnection(); });
    } else {
        qWarning("Single instance: cannot listen on %s: %s", qPrintable(GetSocketPath()),
                 qPrintable(m_server->errorString()));
    }
}

void CtSingleInstance::OnConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        m_connections.emplace_back(socket);
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket,
                         [this, socket] { Read(socket); });
        // A client that does not say its word in time is dropped.
        QTimer::singleShot(kWaitMs, socket, [this, socket] { Drop(socket); });
        // The oldest goes when too many are open.
        while (m_connections.size() > static_cast<std::size_t>(kMaxConnections)) {
            const QPointer<QLocalSocket> oldest = m_connections.front();
            m_connections.pop_front();
            Drop(oldest.data());
        }
        Read(socket);  // what came with the connection
    }
}

void CtSingleInstance::Read(QLocalSocket* socket)
{
    // A bounded amount: a peer cannot make this instance hold more than the
    // one short word it expects.
    if (socket->bytesAvailable() < kActivateLength) {
        return;  // the rest is still on its way
    }
    const bool activate = socket->read(kActivateLength) == QByteArray(kActivate);
    std::erase_if(m_connections,
                  [socket](const QPointer<QLocalSocket>& open) { return open == socket; });
    if (activate) {
        m_pending = true;
        Deliver();
        socket->write(kAnswer);
    }
    socket->disconnectFromServer();
}

void CtSingleInstance::Drop(QLocalSocket* socket)
{
    if (socket == nullptr) {
        return;
    }
    std::erase_if(m_connections, [socket](const QPointer<QLocalSocket>& open) {
        return open.isNull() || open == socket;
    });
    if (socket->bytesAvailable() >= kActivateLength) {
        Read(socket);  // its word came before it went
        return;
    }
    socket->abort();
    socket->deleteLater();
}

void CtSingleInstance::SetReceiver(QObject* receiver)
{
    m_receiver = receiver;
    Deliver();
}

void CtSingleInstance::Deliver()
{
    if (m_pending && m_receiver) {
        m_pending = false;
        (void)plat::PostMessage(m_receiver.data(), m_message);
    }
}
