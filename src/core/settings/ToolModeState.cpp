/*
 * Stores a mode and, when it differs, sends both values.
 */
#include "core/settings/ToolModeState.h"

void tToolModeState::SetMode(int mode)
{
    if (mode == m_mode) {
        return;
    }
    const int previous = m_mode;
    m_mode = mode;
    Notify(tIdRef(previous, mode));
}
