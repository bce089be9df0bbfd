#pragma once

#include "comui/time/Time.h"
#include "comui/time/TimeSpan.h"

#include <functional>
#include <vector>

class CFeatureManager;
class tFeature;
class tFlagpinLogBase;

/// The Flagpins that wait for a later position while a file is read or a
/// feature captured. The list holds one reference on each; the references
/// still in it when it goes are not released (the manager drops the
/// features when the file closes).
class tPendingFeatureList
{
public:
    /// What the list hands its user; kept for the list's owner.
    using tCallback = std::function<void(void* userValue, tFeature* feature)>;

    /// A limit not above zero keeps every Flagpin pending.
    tPendingFeatureList(CFeatureManager& manager,
                        const CtTimeSpan& limit,
                        void* userValue = nullptr,
                        tCallback callback = {});
    ~tPendingFeatureList();

    tPendingFeatureList(const tPendingFeatureList&) = delete;
    tPendingFeatureList& operator=(const tPendingFeatureList&) = delete;

    /// Takes over the reference (the caller's pointer is nulled) and keeps
    /// the Flagpin, unless a positive limit rules it out: the last position
    /// later than the Flagpin, or further before it than the limit. Then the
    /// reference is released and the answer is false.
    bool AddPending(tFeature*& flagpin, const CtTime& lastPositionTime);
    /// Moves every pending Flagpin timed strictly before the position to
    /// the list, each moved after its neighbour first; whether any was
    /// pending.
    bool TakeResolvable(const CtTime& positionTime, std::vector<tFeature*>& resolvable);
    /// Moves every pending Flagpin after its neighbour and has the manager
    /// resolve them all with the log (which may be null).
    void Flush(tFlagpinLogBase* log);

    [[nodiscard]] std::size_t GetCount() const { return m_pending.size(); }
    [[nodiscard]] void* GetUserValue() const { return m_userValue; }
    [[nodiscard]] const tCallback& GetCallback() const { return m_callback; }

private:
    CFeatureManager& m_manager;
    CtTimeSpan m_limit;
    std::vector<tFeature*> m_pending;  // one reference each, in the order added
    void* m_userValue;
    tCallback m_callback;
};
