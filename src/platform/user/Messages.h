#pragma once

#include <QString>
#include <QtGlobal>

class QObject;

namespace plat {

/// Posts a message to the receiver; callable from any thread. The receiver
/// gets it on its own thread's event loop. A message to a receiver that is
/// destroyed before delivery is dropped, never delivered late. False when
/// there is no receiver.
bool PostMessage(QObject* receiver, unsigned message, quintptr wParam = 0, qintptr lParam = 0);

/// Delivers a message at once and answers the receiver's result: a direct
/// call of the receiver's handler on the calling thread, which must be the
/// receiver's thread. A send from another thread (a worker to a window) is
/// refused, answering 0, and reported as a thread violation: a worker reaches
/// the user-interface thread only by posting, so that it never blocks on it.
/// Answers 0 when there is no receiver.
qintptr SendMessage(QObject* receiver, unsigned message, quintptr wParam = 0, qintptr lParam = 0);

/// The number of a registered message: the same number for the same name
/// (names compare without regard to case) for the life of the process, and
/// numbers from 0xC000 to 0xFFFF. Answers 0 for an empty name or when every
/// number is taken. Thread-safe.
[[nodiscard]] unsigned RegisterWindowMessage(const QString& name);

/// Registered message numbers lie in this range.
inline constexpr unsigned kFirstRegisteredMessage = 0xC000;
inline constexpr unsigned kLastRegisteredMessage = 0xFFFF;

}  // namespace plat
