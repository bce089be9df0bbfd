#include "resources/ResourceFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ResourceFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("VELMOR_RESOURCE_DIR");
    if (!fromEnvironment.isEmpty()) {
        return QDir::cleanPath(fromEnvironment);
    }
    // Without an application object the program's folder is not known.
    const QString programFolder = QCoreApplication::instance() != nullptr
                                      ? QCoreApplication::applicationDirPath()
                                      : QDir::currentPath();
    return QDir::cleanPath(programFolder + QStringLiteral("/../share/velmor"));
}

QString ResourceLibraryPath(const QString& libraryName)
{
    // Only the base name is used, so a library name cannot lead out of the folder.
    const QString base = QFileInfo(libraryName).completeBaseName();
    return ResourceFolder() + u'/' + base + QStringLiteral(".strings");
}
