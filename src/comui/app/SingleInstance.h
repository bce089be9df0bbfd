#pragma once

#include <QPointer>
#include <QString>

#include <deque>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QObject;

/// Keeps the program to one running instance per user and lets a second start
/// hand over to the first.
///
/// The first instance holds a lock (an exclusive lock on a file named after
/// the lock name) in the user's private runtime folder and listens on a local
/// socket beside it. The runtime folder is $XDG_RUNTIME_DIR when that is a
/// folder of the user's own with mode 0700; otherwise a folder made for the
/// purpose, with the same owner and mode, in the temporary folder or else in
/// the user's cache folder. A folder or a lock file of another user is never
/// used. The lock ends with its process, so a lock left by an instance that
/// crashed is free again.
///
/// A later instance finds the lock held and tells the first one through the
/// socket (trying again for up to a second, while the first may still be
/// starting), and answers true from IsOtherInstanceRunning so that it can
/// end. The first instance answers, then posts its broadcast message (a
/// registered message number of its own process) to its receiver, which
/// brings the main window forward. When the lock is held but no instance
/// answers on the socket within that second, the lock is taken to be stale:
/// it is taken over and that is said once on standard error.
///
/// The socket reads one short message per connection, within a second, and
/// then closes it; it keeps at most kMaxConnections open (the oldest goes
/// first), so that no client can hold the program's file descriptors.
///
/// User-interface thread; the socket is served by that thread's event loop.
class CtSingleInstance
{
public:
    /// The most connections served at once.
    static constexpr int kMaxConnections = 16;
    /// How long a connection may take to send its message, and how long a
    /// second start tries to reach the first, in milliseconds.
    static constexpr int kWaitMs = 1000;

    /// `broadcastMessage` is the number this process registered for the
    /// broadcast; it is what the receiver gets.
    CtSingleInstance(const QString& lockName, unsigned broadcastMessage);
    ~CtSingleInstance();

    CtSingleInstance(const CtSingleInstance&) = delete;
    CtSingleInstance& operator=(const CtSingleInstance&) = delete;

    /// Decides once and then answers the same: false when this is the first
    /// instance (it now holds the lock and listens), true when another holds
    /// it (that one has been told). Also false when no private runtime folder
    /// or lock can be had at all, so that a broken runtime folder never keeps
    /// the program from starting.
    [[nodiscard]] bool IsOtherInstanceRunning();

    /// The object that gets the broadcast message (posted, with wParam and
    /// lParam 0); null stops delivery. A broadcast that came before a
    /// receiver was set is posted when one is set.
    void SetReceiver(QObject* receiver);

    /// The paths of the lock file and of the socket; empty when there is no
    /// private runtime folder. The socket lies beside the lock unless that
    /// path would not fit a local socket (107 bytes): then it lies in a short
    /// private folder of the program's own in the temporary folder or /tmp,
    /// and it is empty when no such folder can be had.
    [[nodiscard]] QString GetLockPath() const;
    [[nodiscard]] QString GetSocketPath() const;

    /// The connections open now (for tests).
    [[nodiscard]] int GetOpenConnectionCount() const
    {
        return static_cast<int>(m_connections.size());
    }

private:
    enum class LockResult
    {
        Taken,
        Held,
        Failed,
    };

    [[nodiscard]] QString Folder() const;
    [[nodiscard]] LockResult TryLock();
    [[nodiscard]] bool SettledByLock();
    [[nodiscard]] bool TakeOver();
    void Listen();
    void OnConnection();
    void Read(QLocalSocket* socket);
    void Drop(QLocalSocket* socket);
    void Deliver();

    QString m_baseName;    // lock name made safe as a file name
    QString m_socketName;  // short: a hash of the lock name
    mutable QString m_socketPath;
    mutable bool m_socketPathKnown = false;
    unsigned m_message;
    mutable QString m_folder;  // the private runtime folder, once found
    int m_lockFd = -1;
    std::unique_ptr<QLocalServer> m_server;
    std::deque<QPointer<QLocalSocket>> m_connections;  // oldest first
    QPointer<QObject> m_receiver;
    bool m_decided = false;
    bool m_otherRunning = false;
    bool m_pending = false;  // a broadcast waits for a receiver
};
