/*
 * Looks the status bar up at each call, so no pointer is kept here after it goes.
 */
#include "shell/common/StatusBarText.h"

#include "platform/kernel/Services.h"

tStatusBarText* tStatusBarText::Find()
{
    return plat::Services::Find<tStatusBarText>();
}
