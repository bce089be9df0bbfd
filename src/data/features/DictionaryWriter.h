#pragma once

#include "data/rvx/RecordPump.h"

#include <cstddef>
#include <memory>
#include <vector>

class tDataDictionary;

/// Writes a data dictionary as records: the header (51); for each feature
/// type its item (52) and its extra (248) when it has one; for each of its
/// attributes the item, the definition (54) when the attribute has one of
/// its own, and the items of its menu values; last an end record (53).
class tDictionaryWriter : public tRecordPump
{
public:
    /// The dictionary must not change while the writer runs.
    tDictionaryWriter(tRVXFile& sink, const tDataDictionary& dictionary);
    ~tDictionaryWriter() override;

    /// For a writer that gives the dictionary's records within its own copy:
    /// the next record (never flagged), or kSourceExhausted after the end
    /// record. Nothing is written to the sink.
    [[nodiscard]] int TakeRecord(std::unique_ptr<tRVXRecord>& record, bool& flag);

protected:
    void BeginCopy() override;
    [[nodiscard]] int NextRecord(std::unique_ptr<tRVXRecord>& record, bool& flag) override;

private:
    const tDataDictionary& m_dictionary;
    std::vector<std::unique_ptr<tRVXRecord>> m_records;
    std::size_t m_next = 0;
    bool m_begun = false;
};
