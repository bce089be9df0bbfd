/*
 * Keeps one notifier per registered port and turns the shared begin and end counters into the
 * sequence numbers that pair a port's last request with its end. BeginDraw and EndDraw count for a
 * port without a notifier too, so both counters follow the whole queue. The notifier decides
 * whether a message is due; Cancel and PostPending post directly.
 */
#include "graphics/displaylist/PortNotifierMap.h"

#include "platform/user/Messages.h"

#include <QString>

unsigned tPortNotifierMap::GetPortMessage()
{
    // Registered once, on the first call; later calls read the stored number.
    static const unsigned s_message = plat::RegisterWindowMessage(QStringLiteral("VORNGDS_PORT"));
    return s_message;
}

tPortNotifier* tPortNotifierMap::Find(const tPortView* key) const
{
    const auto it = m_notifiers.find(key);
    return it == m_notifiers.end() ? nullptr : it->second.get();
}

bool tPortNotifierMap::SetPortWindow(const tPortView* key, plat::HWND window)
{
    if (window == plat::kNoWindow) {
        // The open count and pending marks go with the notifier, and no cancel is posted.
        m_notifiers.erase(key);
        return true;
    }
    tPortNotifier* notifier = Find(key);
    if (notifier == nullptr) {
        m_notifiers.emplace(key, std::make_unique<tPortNotifier>(key, window));
        return true;
    }
    if (notifier->GetWindow() == plat::kNoWindow) {
        notifier->SetWindow(window);
        return true;
    }
    return notifier->GetWindow() == window;
}

plat::HWND tPortNotifierMap::GetPortWindow(const tPortView* key) const
{
    const tPortNotifier* notifier = Find(key);
    return notifier == nullptr ? plat::kNoWindow : notifier->GetWindow();
}

void tPortNotifierMap::BeginDraw(const tPortView* key, int mode)
{
    ++m_beginCount;
    if (tPortNotifier* notifier = Find(key)) {
        notifier->OnBegin(m_beginCount, mode);
    }
}

void tPortNotifierMap::EndDraw(const tPortView* key, int mode)
{
    // With A, B, A queued, A's last begin is 3. Its first end brings 1 and leaves a request open;
    // its second brings 3, which matches.
    ++m_endCount;
    if (tPortNotifier* notifier = Find(key)) {
        notifier->OnEnd(m_endCount, mode);
    }
}

void tPortNotifierMap::ClearPending(const tPortView* key, int which)
{
    tPortNotifier* notifier = Find(key);
    if (notifier == nullptr || notifier->GetWindow() == plat::kNoWindow) {
        return;
    }
    if (which == 0) {
        notifier->pendingStart = false;
    } else if (which == 1) {
        notifier->pendingEnd = false;
    }
}

void tPortNotifierMap::PostPending(const tPortView* key, int which)
{
    tPortNotifier* notifier = Find(key);
    if (notifier == nullptr || notifier->GetWindow() == plat::kNoWindow) {
        return;
    }
    if (which == 0) {
        notifier->Post(tPortNotifier::kDrawingStarted);
        notifier->pendingStart = false;
    } else if (which == 1) {
        // With a newer request open, drawing is not over, so the mark is cleared without a post.
        if (notifier->GetOpenCount() == 0) {
            notifier->Post(tPortNotifier::kDrawingFinished);
        }
        notifier->pendingEnd = false;
    }
}

void tPortNotifierMap::Cancel(tPortNotifier& notifier, qintptr lParam)
{
    // The old count is kept, as it decides below whether a cancel is due.
    const std::int32_t open = notifier.ExchangeOpenCount();
    notifier.SetSequence(0);
    notifier.pendingStart = false;
    notifier.pendingEnd = false;
    if (notifier.GetWindow() != plat::kNoWindow && open != 0) {
        notifier.Post(tPortNotifier::kDrawingCancelled, lParam);
    }
}

void tPortNotifierMap::CancelPort(const tPortView* key)
{
    if (tPortNotifier* notifier = Find(key)) {
        Cancel(*notifier, reinterpret_cast<qintptr>(key));
    }
}

void tPortNotifierMap::CancelAll()
{
    for (auto& [key, notifier] : m_notifiers) {
        Cancel(*notifier, 0);
    }
    // After 3 begins and 1 end, unequal counters would give the next request begin 4 and end 2,
    // which never match.
    m_beginCount = 0;
    m_endCount = 0;
}

std::int32_t tPortNotifierMap::GetOpenCount(const tPortView* key) const
{
    const tPortNotifier* notifier = Find(key);
    return notifier == nullptr ? 0 : notifier->GetOpenCount();
}
