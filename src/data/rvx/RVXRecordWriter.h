#pragma once

#include "data/rvx/RVXStatus.h"

#include <cstdint>
#include <memory>

class tRVXFile;
class tRVXRecord;

/// Writes framed records at the file's position. The first record a writer
/// puts at the start of a file carries the trailer word 0; every other
/// record carries body size + 8.
///
/// Bytes are buffered in the file: the owner checks tRVXFile::Flush or Close
/// at the end. One thread at a time.
class tRVXRecordWriter
{
public:
    /// Writes into the file from its position on; a position after existing
    /// records makes every record carry a real trailer word.
    explicit tRVXRecordWriter(tRVXFile& file);
    /// The same, owning the file: it is closed and deleted with the writer.
    explicit tRVXRecordWriter(std::unique_ptr<tRVXFile> file);
    virtual ~tRVXRecordWriter();

    tRVXRecordWriter(const tRVXRecordWriter&) = delete;
    tRVXRecordWriter& operator=(const tRVXRecordWriter&) = delete;

    /// Writes one record, with the deleted flag when flag is set: 0, or
    /// kStatusWriterNotOpen, kStatusBadRecord (no record), kStatusBodyTooLong
    /// (a body the reader could not read back; nothing is written) or the
    /// status of the body's write (the trailer is then not written).
    [[nodiscard]] virtual std::int32_t WriteRecord(tRVXRecord* record, bool flag);

    /// Replaces the first record this writer wrote, in place, by one of the
    /// same body size, and comes back to the position it had. At the start
    /// of the file the record carries the trailer word 0; after existing
    /// records, a real one. A record of another body size than the first
    /// one written is refused with kStatusBadRecord and nothing is written.
    [[nodiscard]] virtual std::int32_t RewriteFirstRecord(tRVXRecord* record);

    [[nodiscard]] std::int32_t GetRecordCount() const { return m_recordCount; }
    [[nodiscard]] std::int64_t GetStartPosition() const { return m_startPosition; }
    [[nodiscard]] tRVXFile& GetFile() { return *m_file; }

protected:
    /// The body size of the first record this writer wrote, -1 before it.
    [[nodiscard]] std::int32_t GetFirstBodySize() const { return m_firstBodySize; }

private:
    tRVXFile* m_file;
    std::unique_ptr<tRVXFile> m_ownedFile;
    std::int32_t m_recordCount = 0;
    std::int64_t m_startPosition = 0;
    std::int32_t m_firstBodySize = -1;  // of the first record written, -1 before it
};
