#pragma once

#include "data/rvx/RVXDictItemRecord.h"
#include "data/rvx/RVXRecordReader.h"

#include <cstdint>
#include <memory>

class CProgress;
class tRVXAttributeDefRecord;
class tDataDictionary;

/// Reads the dictionary records of a data file (or of a dictionary-only
/// file) into a data dictionary: the header (51), the items (52) each with
/// the definition (54) that follows it, the extras (248), up to the end
/// record (53). Records flagged deleted after the first are skipped, and so
/// is every record before the header other than a file header (255).
///
/// Unless dictionary-only, the first record must be a file header or a
/// dictionary header of version 5 at most (else kStatusBadFirstRecord). An
/// item with an empty code stops the read with kStatusEmptyCode. Cancel of
/// the progress dialog, asked before and after each record, stops the read
/// with the reader's stop-with-error answer.
class tDictionaryReader : public tRVXRecordReader
{
public:
    static constexpr std::int32_t kStatusEmptyCode = static_cast<std::int32_t>(0x8106000au);

    /// The file and the dictionary must outlive the reader; the progress
    /// dialog may be null.
    tDictionaryReader(tRVXFile& file,
                      tDataDictionary& dictionary,
                      CProgress* progress,
                      bool dictionaryOnly);
    ~tDictionaryReader() override;

    [[nodiscard]] bool IsCancelled() const { return m_cancelled; }

    /// For a read that starts in the middle of a data file whose reader
    /// shares the progress dialog: no first-record rule, and the dialog is
    /// not ended when the read ends.
    void SetMidFile(bool midFile) { m_midFile = midFile; }

    /// Takes one dictionary record that another reader of the same file read:
    /// the answers of ProcessRecord (kStop once the end record arrived).
    [[nodiscard]] int TakeRecord(tRVXRecord& record, bool flag)
    {
        return ProcessRecord(record, flag);
    }

protected:
    [[nodiscard]] int BeginRead() override;
    [[nodiscard]] int EndRead() override;
    [[nodiscard]] int ProcessRecord(tRVXRecord& record, bool flag) override;
    [[nodiscard]] bool SkipRecord(std::uint16_t type, bool flag) override;

private:
    /// Adds the pending item with the definition (or none); false, with the
    /// status set, for an item with an empty code.
    bool AddPending(const tRVXAttributeDefRecord* definition);
    bool CheckCancel();

    tDataDictionary& m_dictionary;
    CProgress* m_progress;
    bool m_dictionaryOnly;
    bool m_midFile = false;
    bool m_headerRead = false;
    bool m_cancelled = false;
    std::unique_ptr<tRVXDictItemRecord> m_pending;
};
