/*
 * Looks each service up in the registry on every call and keeps no reference, so a newly installed
 * one is used from the next call.
 */
#include "core/settings/AppServices.h"

#include "platform/kernel/Services.h"

CtRegistry& GetRegistry()
{
    return plat::Services::Get<CtRegistry>();
}

CtCoordSysStore& GetCoordSysStore()
{
    return plat::Services::Get<CtCoordSysStore>();
}

tCommonSettings& GetCommonSettings()
{
    return plat::Services::Get<tCommonSettings>();
}

CTimeManager& GetTimeManager()
{
    return plat::Services::Get<CTimeManager>();
}

QObject* GetMessageOwner()
{
    const tMessageOwner* owner = plat::Services::Find<tMessageOwner>();
    // The QPointer clears itself when the window is destroyed, so that case gives null too.
    return owner != nullptr ? owner->window.data() : nullptr;
}
