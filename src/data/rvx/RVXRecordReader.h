#pragma once

#include "data/rvx/RVXRecord.h"
#include "data/rvx/RVXStatus.h"

#include <cstdint>
#include <memory>

class tRVXFile;

/// Reads a record file from its current position: frames each record,
/// makes it with CreateRecord, reads its body, checks its trailer word and
/// hands it to ProcessRecord. Subclasses decide what happens to the records.
///
/// On disk a record is a header word (type in bits 0-11, the deleted flag in
/// bit 15), a length word (body size + 2), the body and a trailer word (body
/// size + 8; not checked in the first record, where a writer puts 0).
///
/// A reader is bound to one file for its life and ReadAll runs once.
/// One thread at a time.
class tRVXRecordReader
{
public:
    /// Answers of BeginRead, EndRead and ProcessRecord.
    static constexpr int kGoOn = 0;
    static constexpr int kStop = 1;
    static constexpr int kStopWithError = 2;  ///< ReadAll answers kStatusNotOpenOrPastEnd

    /// Reads the file, which must outlive the reader.
    explicit tRVXRecordReader(tRVXFile& file);
    /// Reads and owns the file; it is closed and deleted with the reader.
    explicit tRVXRecordReader(std::unique_ptr<tRVXFile> file);
    virtual ~tRVXRecordReader();

    tRVXRecordReader(const tRVXRecordReader&) = delete;
    tRVXRecordReader& operator=(const tRVXRecordReader&) = delete;

    /// Reads every record from the file's position on; 0 on success, else a
    /// status of the family (the records handed over before a failure stay
    /// handed over). A device failure anywhere ends the read with
    /// kStatusBadRecord.
    [[nodiscard]] std::int32_t ReadAll();

    /// Reads the 4 header bytes: the 12-bit type, the deleted flag and the
    /// body size (length word - 2, negative for a length word of 0 or 1).
    /// False when 4 bytes could not be read.
    [[nodiscard]] bool ReadHeader(std::uint16_t& type, bool& flag, std::int32_t& bodySize);

    /// Skips what the body's reading left unread (at most 355 bytes) and
    /// reads the trailer word; true when the record is framed soundly.
    [[nodiscard]] bool CheckTrailer(std::int64_t start, std::int32_t bodySize);

    /// Skips an unread body and its trailer; kGoOn, or kStop with
    /// kStatusBadRecord for a body of 354 bytes or more.
    [[nodiscard]] int SkipBody(std::int32_t bodySize);

    [[nodiscard]] std::int32_t GetStatus() const { return m_status; }
    /// Byte offset in the file of the record where the read failed, for the
    /// message that names the place; -1 while nothing has failed.
    [[nodiscard]] std::int64_t GetErrorOffset() const { return m_errorOffset; }
    /// Record headers read so far; 1 while the first record is processed.
    [[nodiscard]] std::int32_t GetRecordCount() const { return m_recordCount; }
    [[nodiscard]] std::uint16_t GetTrailerWord() const { return m_trailerWord; }
    /// File offset of the record in ProcessRecord, else -1.
    [[nodiscard]] std::int64_t GetRecordStart() const { return m_recordStart; }
    [[nodiscard]] bool GetCheckValidity() const { return m_checkValidity; }
    /// Makes ReadAll apply each record's validity rule (off by default).
    void SetCheckValidity(bool check) { m_checkValidity = check; }
    [[nodiscard]] tRVXFile& GetFile() { return *m_file; }

protected:
    /// Called once before the first record; its answer starts the loop.
    [[nodiscard]] virtual int BeginRead();
    /// Called once after the last record.
    [[nodiscard]] virtual int EndRead();
    /// Receives each record read and accepted, with its deleted flag. The
    /// record belongs to ReadAll and is deleted afterwards: keep a Clone.
    [[nodiscard]] virtual int ProcessRecord(tRVXRecord& record, bool flag) = 0;
    /// Makes an empty record of the type (the record factory by default).
    [[nodiscard]] virtual std::unique_ptr<tRVXRecord> CreateRecord(std::uint16_t type);
    /// Reads a body: kStatusBodyTooLong above 256 bytes, kStatusBodyRead for
    /// a negative length, else the record's own ReadBody.
    [[nodiscard]] virtual std::int32_t ReadBody(tRVXRecord& record, std::int32_t length);
    /// True when the record is to be skipped unread: by default every record
    /// with the deleted flag after the first.
    [[nodiscard]] virtual bool SkipRecord(std::uint16_t type, bool flag);

    /// Sets the status; a failure status keeps the offset of the record
    /// being read as the error offset.
    void SetStatus(std::int32_t status);

private:
    tRVXFile* m_file;
    std::unique_ptr<tRVXFile> m_ownedFile;
    std::int32_t m_recordCount = 0;
    std::int32_t m_status = 0;
    std::uint16_t m_trailerWord = 0;
    bool m_checkValidity = false;
    std::int64_t m_recordStart = -1;
    std::int64_t m_currentStart = -1;  // the record being read
    std::int64_t m_errorOffset = -1;
};
