/*
 * Lends a bitmap to a device context until Restore hands the earlier one back.
 */
#include "graphics/paint/SelectObjectScope.h"

bool tSelectObjectScope::Select(plat::DeviceContext& dc)
{
    if (m_selected || !m_object) {
        return false;
    }
    m_dc = &dc;
    m_previous = dc.SelectBitmap(m_object);
    // A null answer counts as failure, and Restore then does nothing.
    m_selected = m_previous != nullptr;
    return m_selected;
}

void tSelectObjectScope::Restore()
{
    if (m_selected) {
        m_dc->SelectBitmap(std::move(m_previous));
        m_previous = nullptr;
        m_selected = false;
    }
}
