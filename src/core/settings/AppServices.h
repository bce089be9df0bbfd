#pragma once

#include <QPointer>

class CtCoordSysStore;
class CTimeManager;
class CtRegistry;
class QObject;
class tCommonSettings;

/// The window that owns message boxes: none during start-up, then the main
/// window. The application installs one (plat::Services) for its whole life.
struct tMessageOwner
{
    QPointer<QObject> window;
};

// The program-wide services of the shell for the code below the application,
// reached through the service registry (plat::Services). The application
// installs each one when it makes it and removes it before deleting it; tests
// install their own the same way. A missing service ends the program with its
// name, in every build. User-interface thread.
[[nodiscard]] CtRegistry& GetRegistry();
[[nodiscard]] CtCoordSysStore& GetCoordSysStore();
[[nodiscard]] tCommonSettings& GetCommonSettings();
[[nodiscard]] CTimeManager& GetTimeManager();

/// The owner of message boxes; null when there is none (yet).
[[nodiscard]] QObject* GetMessageOwner();
