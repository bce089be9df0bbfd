/*
 * Holds one pointer to the progress host, null until Install sets it.
 */
#include "comui/ProgressHost.h"

namespace {

CtProgressHost* s_host = nullptr;  // user-interface thread only

}  // namespace

void CtProgressHost::Install(CtProgressHost* host)
{
    s_host = host;
}

CtProgressHost* CtProgressHost::Get()
{
    return s_host;
}
