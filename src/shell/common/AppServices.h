#pragma once

class CtCoordSysStore;
class CtRegistry;
class QObject;
class tCommonSettings;

/// The program-wide services that the application object owns, for the code
/// below the application. The application registers each one when it makes
/// it and clears it before deleting it; tests install their own.
///
/// The accessors return a reference and assert that the service exists.
/// User-interface thread.
struct tAppServices
{
    CtRegistry* registry = nullptr;
    CtCoordSysStore* coordSysStore = nullptr;
    tCommonSettings* settings = nullptr;
    /// The window that owns message boxes: none during start-up, then the
    /// main window.
    QObject* messageOwner = nullptr;
};

/// The one set of services of the process.
[[nodiscard]] tAppServices& GetAppServices();

[[nodiscard]] CtRegistry& GetRegistry();
[[nodiscard]] CtCoordSysStore& GetCoordSysStore();
[[nodiscard]] tCommonSettings& GetCommonSettings();
[[nodiscard]] QObject* GetMessageOwner();
