#pragma once

#include "data/file/EntryIndexRecord.h"

#include <array>
#include <cstdint>
#include <memory>

/// The entry index of the working file: entry number to index record, in a
/// three-level table of 128 middle pages of 128 leaf pages of 128 records.
/// Lookup is three array accesses; appending allocates one leaf page per 128
/// entries and one middle page per 16384. Records are held by value in the
/// leaf pages.
class tEntryIndex
{
public:
    static constexpr std::int32_t kPageSize = 128;
    static constexpr std::int32_t kCapacity = kPageSize * kPageSize * kPageSize;

    tEntryIndex();
    ~tEntryIndex();

    tEntryIndex(const tEntryIndex&) = delete;
    tEntryIndex& operator=(const tEntryIndex&) = delete;

    /// Stores the record as the next entry; false, changing nothing, when the
    /// index holds kCapacity records already.
    [[nodiscard]] bool Append(const tEntryIndexRecord& record);

    /// The record of entry n; n must lie below Count().
    [[nodiscard]] tEntryIndexRecord& At(std::int32_t n);
    [[nodiscard]] const tEntryIndexRecord& At(std::int32_t n) const;

    [[nodiscard]] std::int32_t Count() const { return m_count; }
    [[nodiscard]] bool IsFull() const { return m_count >= kCapacity; }

    /// Empties the index and frees its pages.
    void Clear();

    /// Pages in use, for the tests of the page layout.
    [[nodiscard]] std::int32_t GetMiddlePageCount() const { return m_middleCount; }
    [[nodiscard]] std::int32_t GetLeafPageCount() const;

private:
    using LeafPage = std::array<tEntryIndexRecord, kPageSize>;
    using MiddlePage = std::array<std::unique_ptr<LeafPage>, kPageSize>;

    std::array<std::unique_ptr<MiddlePage>, kPageSize> m_top;
    std::int32_t m_middleCount = 0;          // middle pages in use
    std::int32_t m_leafCount = kPageSize;    // leaf pages in the last middle page
    std::int32_t m_recordCount = kPageSize;  // records in the last leaf page
    std::int32_t m_count = 0;
};
