#pragma once

#include "data/entries/StoreEntry.h"
#include "data/rvx/RVXRecord.h"

#include <cstdint>
#include <memory>

/// An entry that keeps one RVX record unchanged: its stream form is the
/// record's body. Codes and record types: 1 header (255), 5 (76), 6 (77),
/// 7 (78), 11 (3), 13 (74), 14 (43), 15 (27), 16 (73), 18 (67), 19 (65),
/// 27 segment start (86), 28 segment end (87).
class tRecordEntry : public tStoreEntry
{
public:
    /// The record type that entries of the code keep; 0 for any other code.
    [[nodiscard]] static std::uint16_t RecordTypeOf(std::int32_t code);

    /// An entry of a record-entry code holding an empty record of its type.
    explicit tRecordEntry(std::int32_t code);
    /// An entry holding a copy of the record, whose type must be the code's.
    tRecordEntry(std::int32_t code, const tRVXRecord& record);
    ~tRecordEntry() override;
    tRecordEntry(const tRecordEntry& other);
    tRecordEntry& operator=(const tRecordEntry& other);

    [[nodiscard]] std::unique_ptr<tStoreEntry> Clone() const override;
    [[nodiscard]] std::int32_t GetType() const override { return m_code; }
    tFileStatus Read(tRVXFile& file) override;
    tFileStatus Write(tRVXFile& file) const override;

    [[nodiscard]] const tRVXRecord& GetRecord() const { return *m_record; }

private:
    std::int32_t m_code;
    std::unique_ptr<tRVXRecord> m_record;  // a fixed-size record of the code's type
};
