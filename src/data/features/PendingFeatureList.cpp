/*
 * Holds Flagpins back until a position later than them is known. AddPending takes them in,
 * TakeResolvable hands over those that a new position has passed, and Flush sends the rest to the
 * manager at the end. On both ways out MoveAfter runs before the Flagpin is resolved.
 */
#include "data/features/PendingFeatureList.h"

#include "data/features/FeatureManager.h"
#include "data/features/FlagpinFeature.h"

namespace {

// A feature that is not a typed one gets a default time.
CtTime TimeOf(const tFeature* feature)
{
    const auto* typed = dynamic_cast<const tTypedFeature*>(feature);
    return typed ? typed->GetFeatureTime() : CtTime();
}

void MoveAfter(tFeature* feature)
{
    if (auto* flagpin = dynamic_cast<tFlagpinFeature*>(feature)) {
        flagpin->MoveAfterNeighbour();
    }
}

}  // namespace

tPendingFeatureList::tPendingFeatureList(CFeatureManager& manager,
                                         const CtTimeSpan& limit,
                                         void* userValue,
                                         tCallback callback)
    : m_manager(manager)
    , m_limit(limit)
    , m_userValue(userValue)
    , m_callback(std::move(callback))
{}

tPendingFeatureList::~tPendingFeatureList() = default;

bool tPendingFeatureList::AddPending(tFeature*& flagpin, const CtTime& lastPositionTime)
{
    if (!flagpin) {
        return false;
    }
    const bool limited = m_limit.IsSet() && m_limit.GetTicks() > 0;
    if (limited) {
        const CtTime time = TimeOf(flagpin);
        // Both bounds are inclusive: with a limit of 10 s, a Flagpin 0 to 10 s after the last
        // position is kept, and one 11 s after it is released.
        if (lastPositionTime > time || time - lastPositionTime > m_limit) {
            m_manager.ReleaseFeature(flagpin);
            return false;
        }
    }
    m_pending.push_back(flagpin);
    flagpin = nullptr;
    return true;
}

bool tPendingFeatureList::TakeResolvable(const CtTime& positionTime,
                                         std::vector<tFeature*>& resolvable)
{
    const bool any = !m_pending.empty();
    std::vector<tFeature*> waiting;
    for (tFeature* feature : m_pending) {
        // A Flagpin at exactly the position's time goes on waiting. Both lists keep the order of
        // adding, and resolvable is appended to, not cleared.
        if (TimeOf(feature) < positionTime) {
            MoveAfter(feature);
            resolvable.push_back(feature);
        } else {
            waiting.push_back(feature);
        }
    }
    m_pending = std::move(waiting);
    // Tells whether anything was pending beforehand, so it can be true although nothing was moved
    // to resolvable.
    return any;
}

void tPendingFeatureList::Flush(tFlagpinLogBase* log)
{
    // Emptied before the manager is called, so the list no longer holds these Flagpins while they
    // are resolved.
    std::vector<tFeature*> flagpins = std::move(m_pending);
    m_pending.clear();
    for (tFeature* feature : flagpins) {
        MoveAfter(feature);
    }
    m_manager.ResolveFlagpins(flagpins, log);
}
