#pragma once

#include "comui/ModuleState.h"

/// The module states of the process: the program's and this library's. A
/// service (plat::Services): CtLibraryServices installs it.
struct CtModuleStates
{
    CtModuleState application;
    CtModuleState sharedLibrary;
};
