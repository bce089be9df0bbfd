#pragma once

#include <cstdint>

/// The store of the working file's entries as an entry sees it: the record
/// file implements it, so that the entries need nothing of the file.
class tEntryStore
{
public:
    virtual ~tEntryStore() = default;

    /// Whether the entry `n` is flagged (deleted, replaced or without an
    /// operation of its own).
    [[nodiscard]] virtual bool IsFlagged(std::int32_t n) const = 0;
};
