/*
 * Keeps the service pointers in one function-local static, made on first use, which the accessors
 * dereference; GetMessageOwner returns its pointer as it is, so it can be null.
 */
#include "shell/common/AppServices.h"

#include <cassert>

tAppServices& GetAppServices()
{
    static tAppServices s_services;
    return s_services;
}

CtRegistry& GetRegistry()
{
    // An assert is gone under NDEBUG, so the service must be registered before this call.
    assert(GetAppServices().registry != nullptr);
    return *GetAppServices().registry;
}

CtCoordSysStore& GetCoordSysStore()
{
    assert(GetAppServices().coordSysStore != nullptr);
    return *GetAppServices().coordSysStore;
}

tCommonSettings& GetCommonSettings()
{
    assert(GetAppServices().settings != nullptr);
    return *GetAppServices().settings;
}

QObject* GetMessageOwner()
{
    return GetAppServices().messageOwner;
}
