#pragma once

#include "data/entries/EntryStore.h"
#include "data/entries/FileStatus.h"

#include <cstdint>
#include <memory>

class tRVXFile;

/// Base of the entries of the working file. An entry is a small value record
/// of one of the entry types; it knows its entry number and its store once
/// the store has appended or loaded it (-1 and none before).
class tStoreEntry
{
public:
    virtual ~tStoreEntry() = default;

    /// A new entry of the same type with every member copied, the entry
    /// number and the store included.
    [[nodiscard]] virtual std::unique_ptr<tStoreEntry> Clone() const = 0;

    /// The entry type code.
    [[nodiscard]] virtual std::int32_t GetType() const = 0;

    /// Reads the stream form at the file's position. A stream form that the
    /// file does not hold whole, or whose counts and lengths do not fit the
    /// bytes left, is a read failure.
    virtual tFileStatus Read(tRVXFile& file) = 0;

    /// Writes the stream form at the file's position.
    virtual tFileStatus Write(tRVXFile& file) const = 0;

    [[nodiscard]] std::int32_t GetIndex() const { return m_index; }
    [[nodiscard]] tEntryStore* GetStore() const { return m_store; }

    /// Set by the store when it appends or loads the entry.
    void SetOwner(tEntryStore* store, std::int32_t index)
    {
        m_store = store;
        m_index = index;
    }

    /// Whether the store has the entry flagged (deleted, replaced or without
    /// an operation of its own); an entry not stored counts as flagged.
    [[nodiscard]] bool IsFlagged() const;

protected:
    tStoreEntry() = default;
    tStoreEntry(const tStoreEntry&) = default;
    tStoreEntry& operator=(const tStoreEntry&) = default;

private:
    std::int32_t m_index = -1;
    tEntryStore* m_store = nullptr;  // not owned
};
