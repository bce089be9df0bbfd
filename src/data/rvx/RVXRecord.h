#pragma once

#include "data/rvx/RVXStatus.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class tRVXFile;

/// Base of every record class. A record holds its body exactly as it lies on
/// disk; the framing around it (header word, length word, trailer word) is
/// the reader's and the writer's business.
///
/// Record classes of a fixed body size derive from tFixedRVXRecord, which
/// holds the raw body and reads and writes it as one block. Classes of a
/// variable size read and write field by field and end with the file-state
/// test (ReadEndState, WriteEndState).
class tRVXRecord
{
public:
    virtual ~tRVXRecord() = default;

    /// The number of body bytes the record writes.
    [[nodiscard]] virtual std::int32_t GetBodySize() const = 0;

    /// Reads a body of the given length from the file, positioned at the
    /// body. Answers 0 or a status code of the family (RVXStatus.h).
    [[nodiscard]] virtual std::int32_t ReadBody(tRVXFile& file, std::int32_t length) = 0;

    /// Writes the body at the file's position; 0 or a status code. Variable
    /// records bring their stored lengths up to date first.
    [[nodiscard]] virtual std::int32_t WriteBody(tRVXFile& file) = 0;

    /// The type code (rvx::kRawType for a record of an unknown type).
    [[nodiscard]] virtual std::uint16_t GetType() const = 0;

    /// A new record of the same class with a copy of the body.
    [[nodiscard]] virtual std::unique_ptr<tRVXRecord> Clone() const = 0;

    /// The type's validity rule, applied in full at the library's format level.
    [[nodiscard]] virtual bool CheckValid() const { return rvx::kFormatLevel > 331 || IsValid(); }

    /// The type's validity rule.
    [[nodiscard]] virtual bool IsValid() const = 0;

protected:
    tRVXRecord() = default;
    tRVXRecord(const tRVXRecord&) = default;
    tRVXRecord& operator=(const tRVXRecord&) = default;

    /// Reads a fixed-size body as one block: kStatusBodyRead when the length
    /// differs from size, on a short read or a file failure.
    [[nodiscard]] static std::int32_t ReadBlock(tRVXFile& file,
                                                std::int32_t length,
                                                std::uint8_t* body,
                                                std::size_t size);

    /// Writes a fixed-size body as one block: kStatusBodyWrite on a failure.
    [[nodiscard]] static std::int32_t WriteBlock(tRVXFile& file,
                                                 const std::uint8_t* body,
                                                 std::size_t size);

    /// The file-state test that ends a variable-size read: 0 when the file
    /// is still open, has not failed and its position does not lie past its
    /// length, else kStatusFileDisorder.
    [[nodiscard]] static std::int32_t ReadEndState(tRVXFile& file);

    /// The same test after a variable-size write, else kStatusBodyWrite.
    [[nodiscard]] static std::int32_t WriteEndState(tRVXFile& file);
};
