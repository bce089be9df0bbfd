#pragma once

#include "data/rvx/RVXRecord.h"
#include "data/rvx/RVXRecordReader.h"

#include <memory>

/// Reads the leading records of a file and keeps copies of its first
/// data dictionary header (type 51) and of its file header (type 255). It
/// stops as soon as it has what it wants, or when the file header says that
/// the file has no data dictionary.
class tRVXHeaderRecordReader : public tRVXRecordReader
{
public:
    tRVXHeaderRecordReader(tRVXFile& file, bool wants51, bool wants255);
    ~tRVXHeaderRecordReader() override;

    /// The kept records, null when none was found; they stay the reader's.
    [[nodiscard]] const tRVXRecord* GetDictionaryHeader() const { return m_kept51.get(); }
    [[nodiscard]] const tRVXRecord* GetFileHeader() const { return m_kept255.get(); }
    /// Takes a kept record over.
    [[nodiscard]] std::unique_ptr<tRVXRecord> TakeDictionaryHeader() { return std::move(m_kept51); }
    [[nodiscard]] std::unique_ptr<tRVXRecord> TakeFileHeader() { return std::move(m_kept255); }
    /// The file header's kind (10) or bit 10 said there is no dictionary.
    [[nodiscard]] bool HasNoDictionary() const { return m_noDictionary; }

protected:
    [[nodiscard]] int ProcessRecord(tRVXRecord& record, bool flag) override;
    [[nodiscard]] bool SkipRecord(std::uint16_t type, bool flag) override;

private:
    std::unique_ptr<tRVXRecord> m_kept51;
    std::unique_ptr<tRVXRecord> m_kept255;
    bool m_wants51;
    bool m_wants255;
    bool m_noDictionary = false;
};
