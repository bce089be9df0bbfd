#pragma once

#include "data/features/Feature.h"

#include <cstdint>

/// A run of positions logged outside any feature. Its identifying entry is
/// its last position entry, which carries the run-end flag 0x08 once the
/// run is ended; its first entry is found on demand by walking back. The
/// position list is made when first asked for, so a run that grows while a
/// file is read costs only its two entry indices.
class tNotInFeature : public tFeature
{
public:
    tNotInFeature(tFeatureHost* host, CtCoordinateSystem system);

    [[nodiscard]] bool ConnectsPositions() const override { return true; }
    /// Also forgets the first entry.
    void ForgetDerivedData() override;
    /// The first position also sets the first entry; the position becomes
    /// the last entry and the identifying entry. The list grows only when it
    /// has been made.
    bool AppendPositionRecord(tPositionEntry& record, bool deleted) override;

    /// Takes over positions, numbering on after the run's own.
    void AdoptPositions(tPositionList positions);
    /// Moves the run-end flag from the old last entry to the new one, which
    /// becomes the identifying entry.
    void SetLastEntry(std::int32_t index);
    /// Sets the last entry and the identifying entry without touching flags.
    void SetLastEntryOnly(std::int32_t index);
    [[nodiscard]] std::int32_t GetLastEntry() const { return m_lastEntry; }
    /// The first position entry of the run (walking back from the last
    /// entry), -1 when the run has none.
    [[nodiscard]] std::int32_t GetFirstEntry();
    void SetFirstEntry(std::int32_t index) { m_firstEntry = index; }

    struct tSplit
    {
        std::int32_t beforeStart = -1;  ///< last position before the feature's start
        std::int32_t beforeEnd = -1;    ///< last position before its end
        std::int32_t last = -1;         ///< last position of the run
    };
    /// Positions of the run (indices into its list) around a feature that
    /// lies inside it, given by its start and end entries.
    [[nodiscard]] tSplit FindSplit(std::int32_t startEntry, std::int32_t endEntry);

protected:
    [[nodiscard]] std::unique_ptr<tPositionList> MakePositionList() override;

private:
    [[nodiscard]] std::int32_t FindFirstEntry() const;
    /// Whether the start entry is that of a deleted line or area (not one
    /// still open): its positions belong to the run around it.
    [[nodiscard]] static bool IsDeletedLineOrArea(tEntryFile& file, std::int32_t start);

    std::int32_t m_firstEntry = -1;
    std::int32_t m_lastEntry = -1;
};
