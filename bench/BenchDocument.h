#pragma once

// What the benches of the document's managers share: a folder of their own
// below the benches' temporary folder and the program's settings hub over a
// registry there, in the coordinate system given, as the program's services
// (a data file's working files go there through UseQuietWorkingFolder).

#include "comui/app/Registry.h"
#include "comui/coord/CoordinateSystem.h"
#include "core/files/FileLocations.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "platform/kernel/Services.h"
#include "platform/registry/RegistryStore.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/MillionPositionFile.h"
#include "support/QuietWorkingFolder.h"

#include <QDir>
#include <QString>
#include <QUuid>

#include <memory>

namespace velmor::test {

/// A new folder below the benches' temporary folder.
inline QString NewBenchFolder()
{
    QString folder =
        QDir(BenchFolder()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    QDir().mkpath(folder);
    return folder;
}

/// The settings hub in a folder of its own, loaded and in the system, as
/// the program's services while it lives; message boxes are recorded.
struct tBenchSettings
{
    explicit tBenchSettings(const CtCoordinateSystem& system)
    {
        (void)hub.LoadAll();
        hub.GetFileLocations().SetConfigurationDirectory(folder);
        hub.GetCoordSysSettings().SetCoordinateSystem(std::make_unique<CtCoordinateSystem>(system));
    }

    QString folder = NewBenchFolder();
    plat::MessageBoxRecorder boxes;
    plat::RegistryStore store{folder + QStringLiteral("/registry.txt")};
    CtRegistry registry{QStringLiteral("Wendelmoor"), QString(), store};
    tCommonSettings hub{registry};
    plat::ServiceScope<CtRegistry> registryScope{registry};
    plat::ServiceScope<tCommonSettings> hubScope{hub};
};

}  // namespace velmor::test
