#include "comui/app/SingleInstance.h"

#include "platform/user/Messages.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace {

// What a second instance sends; anything else is ignored.
constexpr char kActivate[] = "activate\n";
constexpr int kConnectMs = 3000;

QString RuntimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    return folder;
}

// The lock name as a file name: plain characters kept, the rest replaced,
// plus a short hash of the whole name so that two names that differ only in
// replaced characters stay apart. Socket paths are limited to 107 bytes, so
// the name is kept short.
QString SafeName(const QString& lockName)
{
    QString safe;
    for (const QChar c : lockName) {
        safe += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QChar(u'_');
    }
    const QByteArray hash =
        QCryptographicHash::hash(lockName.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    return QStringLiteral("velmor-") + safe.left(40) + u'-' + QString::fromLatin1(hash);
}

}  // namespace

CtSingleInstance::CtSingleInstance(const QString& lockName, unsigned broadcastMessage)
    : m_baseName(SafeName(lockName))
    , m_message(broadcastMessage)
{}

CtSingleInstance::~CtSingleInstance()
{
    if (m_server) {
        m_server->close();
    }
    // The lock file goes with m_lock (QLockFile removes it when destroyed).
}

QString CtSingleInstance::GetLockPath() const
{
    return RuntimeFolder() + u'/' + m_baseName + QStringLiteral(".lock");
}

QString CtSingleInstance::GetSocketPath() const
{
    return RuntimeFolder() + u'/' + m_baseName + QStringLiteral(".sock");
}

bool CtSingleInstance::IsOtherInstanceRunning()
{
    if (m_decided) {
        return m_otherRunning;
    }
    m_decided = true;
    QDir().mkpath(RuntimeFolder());
    auto lock = std::make_unique<QLockFile>(GetLockPath());
    // A lock whose process is gone counts as stale at once; a live one never
    // goes stale by age.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        m_server = std::make_unique<QLocalServer>();
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        // Only the lock holder gets here, so a socket left behind is stale.
        QLocalServer::removeServer(GetSocketPath());
        if (m_server->listen(GetSocketPath())) {
            QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(),
                             [this] { OnConnection(); });
        } else {
            qWarning("Single instance: cannot listen on %s: %s", qPrintable(GetSocketPath()),
                     qPrintable(m_server->errorString()));
        }
        return false;
    }
    if (lock->error() != QLockFile::LockFailedError) {
        qWarning("Single instance: cannot make the lock %s", qPrintable(GetLockPath()));
        return false;
    }
    // Another instance holds the lock: tell it, then this one ends.
    m_otherRunning = true;
    QLocalSocket socket;
    socket.connectToServer(GetSocketPath());
    if (socket.waitForConnected(kConnectMs)) {
        socket.write(kActivate);
        socket.waitForBytesWritten(kConnectMs);
        socket.disconnectFromServer();
    } else {
        qWarning("Single instance: the running instance does not answer: %s",
                 qPrintable(socket.errorString()));
    }
    return true;
}

void CtSingleInstance::OnConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            // Read a bounded amount: a peer cannot make this instance hold
            // more than the one short word it expects.
            const auto length = static_cast<qint64>(sizeof(kActivate) - 1);
            if (socket->bytesAvailable() < length) {
                return;  // the rest is still on its way
            }
            if (socket->read(length) == QByteArray(kActivate)) {
                m_pending = true;
                Deliver();
            }
            socket->disconnectFromServer();
        });
    }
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
