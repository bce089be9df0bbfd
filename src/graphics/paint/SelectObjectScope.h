#pragma once

#include "platform/gdi/DeviceContext.h"

/// Selects a bitmap into a device context and puts the previous one back.
class tSelectObjectScope
{
public:
    explicit tSelectObjectScope(plat::BitmapHandle object)
        : m_object(std::move(object))
    {}
    ~tSelectObjectScope() { Restore(); }
    tSelectObjectScope(const tSelectObjectScope&) = delete;
    tSelectObjectScope& operator=(const tSelectObjectScope&) = delete;

    /// False when already selected or there is no object; the context must
    /// outlive the scope.
    bool Select(plat::DeviceContext& dc);
    /// Puts the previous object back when one was selected.
    void Restore();

private:
    plat::DeviceContext* m_dc = nullptr;
    plat::BitmapHandle m_object;
    plat::BitmapHandle m_previous;
    bool m_selected = false;
};
