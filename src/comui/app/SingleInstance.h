#pragma once

#include <QPointer>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;
class QObject;

/// Keeps the program to one running instance per user and lets a second start
/// hand over to the first.
///
/// The first instance holds a lock file named after the lock name in the
/// user's runtime folder ($XDG_RUNTIME_DIR, private to the user) and listens
/// on a local socket beside it. A later instance finds the lock held, tells
/// the first one through the socket, and answers true from
/// IsOtherInstanceRunning so that it can end. The first instance then posts
/// its broadcast message (a registered message number of its own process) to
/// its receiver, which brings the main window forward. A lock left by an
/// instance that crashed is taken over.
///
/// User-interface thread; the socket is served by that thread's event loop.
class CtSingleInstance
{
public:
    /// `broadcastMessage` is the number this process registered for the
    /// broadcast; it is what the receiver gets.
    CtSingleInstance(const QString& lockName, unsigned broadcastMessage);
    ~CtSingleInstance();

    CtSingleInstance(const CtSingleInstance&) = delete;
    CtSingleInstance& operator=(const CtSingleInstance&) = delete;

    /// Decides once and then answers the same: false when this is the first
    /// instance (it now holds the lock and listens), true when another holds
    /// it (that one has been told). Also false when the lock cannot be made at
    /// all, so that a broken runtime folder never keeps the program from
    /// starting.
    [[nodiscard]] bool IsOtherInstanceRunning();

    /// The object that gets the broadcast message (posted, with wParam and
    /// lParam 0); null stops delivery. A broadcast that came before a
    /// receiver was set is posted when one is set.
    void SetReceiver(QObject* receiver);

    /// The paths of the lock file and of the socket.
    [[nodiscard]] QString GetLockPath() const;
    [[nodiscard]] QString GetSocketPath() const;

private:
    void OnConnection();
    void Deliver();

    QString m_baseName;  // lock name made safe as a file name
    unsigned m_message;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    QPointer<QObject> m_receiver;
    bool m_decided = false;
    bool m_otherRunning = false;
    bool m_pending = false;  // a broadcast waits for a receiver
};
