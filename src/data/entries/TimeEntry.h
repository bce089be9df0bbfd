/*
 * Holds a single time as a store entry, filled from a record or by Read and handed out by value.
 */
#pragma once

#include "comui/time/Time.h"
#include "data/entries/StoreEntry.h"

#include <memory>

class tRVXGpsTimeRecord;

/// A time (entry type 21), made from a GPS time record.
class tTimeEntry : public tStoreEntry
{
public:
    static constexpr std::int32_t kType = 21;

    tTimeEntry() = default;
    explicit tTimeEntry(const tRVXGpsTimeRecord& record);

    [[nodiscard]] std::unique_ptr<tStoreEntry> Clone() const override
    {
        // The copy takes the base part along, so the clone reports the same entry number and store
        // as the original.
        return std::make_unique<tTimeEntry>(*this);
    }
    [[nodiscard]] std::int32_t GetType() const override { return kType; }
    /// Stream form: the time (8).
    tFileStatus Read(tRVXFile& file) override;
    tFileStatus Write(tRVXFile& file) const override;

    [[nodiscard]] CtTime GetTime() const { return m_time; }

private:
    CtTime m_time;
};
