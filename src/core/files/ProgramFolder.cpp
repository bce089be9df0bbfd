/*
 * Answers the executable's directory from Qt, which needs the application object first.
 */
#include "core/files/ProgramFolder.h"

#include <QCoreApplication>

QString GetProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}
