/*
 * Stores the file's header record through tRecordEntry, which holds it, and hands it back under
 * its own type.
 */
#pragma once

#include "data/entries/RecordEntry.h"
#include "data/rvx/RVXFileHeaderRecord.h"

#include <memory>

/// The file's header record (entry type 1), kept whole.
class tHeaderEntry : public tRecordEntry
{
public:
    static constexpr std::int32_t kType = 1;

    tHeaderEntry()
        : tRecordEntry(kType)
    {}
    explicit tHeaderEntry(const tRVXFileHeaderRecord& record)
        : tRecordEntry(kType, record)
    {}

    [[nodiscard]] std::unique_ptr<tStoreEntry> Clone() const override
    {
        return std::make_unique<tHeaderEntry>(*this);
    }

    [[nodiscard]] const tRVXFileHeaderRecord& GetHeader() const
    {
        // The cast checks nothing at run time, so the base must hold a tRVXFileHeaderRecord
        // whenever this is called.
        return static_cast<const tRVXFileHeaderRecord&>(GetRecord());
    }
};
