/*
 * Fetches the string through the application's module state at each call, without caching it.
 */
#include "shell/common/ResString.h"

#include "comui/ModuleState.h"

QString LoadResString(int id)
{
    return CtModuleState::Application().LoadString(id);
}
