/*
 * Gives the folder of the running executable; Qt needs the application object to exist first.
 */
#include "shell/common/ProgramFolder.h"

#include <QCoreApplication>

QString GetProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}
