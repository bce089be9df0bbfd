/*
 * Counts the open drawings of one port and reports the first start and the last end, either by
 * posting to its window or by setting a pending flag.
 */
#include "graphics/displaylist/PortNotifier.h"

#include "graphics/displaylist/PortNotifierMap.h"

tPortNotifier::tPortNotifier(const tPortView* key, plat::HWND window)
    : m_key(key)
    , m_window(window)
{}

void tPortNotifier::OnBegin(std::uint32_t sequence, int mode)
{
    const std::int32_t count = m_openCount.fetch_add(1) + 1;
    if (m_window != plat::kNoWindow && count == 1) {
        if (mode == kPost) {
            Post(kDrawingStarted);
        } else if (mode == kMarkPending) {
            pendingStart = true;
        }
    }
    m_sequence = sequence;
}

void tPortNotifier::OnEnd(std::uint32_t sequence, int mode)
{
    // fetch_sub returns the old count, hence the -1. After begins 7 and 8, end 7 leaves 1 open and
    // reports nothing; end 8 reaches 0 and matches the latest begin, so it reports.
    const std::int32_t count = m_openCount.fetch_sub(1) - 1;
    if (m_window != plat::kNoWindow && count == 0 && sequence == m_sequence) {
        if (mode == kPost) {
            Post(kDrawingFinished);
        } else if (mode == kMarkPending) {
            pendingEnd = true;
        }
    }
}

bool tPortNotifier::Post(int event, qintptr lParam) const
{
    return plat::PostMessage(m_window, tPortNotifierMap::GetPortMessage(),
                             static_cast<quintptr>(event), lParam);
}

bool tPortNotifier::Post(int event) const
{
    return Post(event, reinterpret_cast<qintptr>(m_key));
}
