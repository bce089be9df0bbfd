#pragma once

#include "data/entries/StoreEntry.h"
#include "data/rvx/RawRVXRecord.h"

#include <memory>

/// A record of a type the record factory does not know (entry type 999),
/// kept with its type word and body.
class tRawRecordEntry : public tStoreEntry
{
public:
    static constexpr std::int32_t kType = 999;

    /// An empty raw record of the raw type.
    tRawRecordEntry();
    explicit tRawRecordEntry(const tRawRVXRecord& record);

    [[nodiscard]] std::unique_ptr<tStoreEntry> Clone() const override;
    [[nodiscard]] std::int32_t GetType() const override { return kType; }
    /// Stream form: the type word (2), the body length (4), the body.
    tFileStatus Read(tRVXFile& file) override;
    tFileStatus Write(tRVXFile& file) const override;

    [[nodiscard]] const tRawRVXRecord& GetRecord() const { return m_record; }

private:
    tRawRVXRecord m_record;
};
