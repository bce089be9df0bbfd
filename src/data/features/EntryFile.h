#pragma once

#include "comui/time/Time.h"
#include "data/entries/FileStatus.h"

#include <cstdint>
#include <functional>
#include <memory>

class CFeatureManager;
class tDataDictionary;
class tFeatureAttributes;
class tFeatureStartEntry;
class tPositionEntry;
class tPrecisionEntry;
class tProgramSettings;
class tRVXDataFile;
class tStoreEntry;

/// The data file as the features see it: the entries of its store, their
/// flags, its data dictionary and whether a read is under way. The data file
/// (tRVXDataFile) implements it, so that the features need nothing of the
/// file's own folder.
///
/// User-interface thread only.
class tEntryFile
{
public:
    /// Entry flag bits beyond the store's own three: the last position of a
    /// not-in-feature run, and the start of a feature that is still open.
    /// Neither makes an entry flagged.
    static constexpr std::uint8_t kRunEnd = 0x08;
    static constexpr std::uint8_t kOpenStart = 0x10;
    /// The second mark (the store's "replaced" bit): the entry was
    /// superseded, or starts a feature that is still open. Walks over the
    /// entries pass it over.
    static constexpr std::uint8_t kSecondMark = 0x02;

    virtual ~tEntryFile() = default;

    /// Appends the entry, marked deleted when asked; announced unless reading.
    virtual tFileStatus AddEntry(tStoreEntry& entry, bool deleted, std::int32_t& index) = 0;
    /// Rewrites a stored entry in place; announced unless reading.
    virtual tFileStatus UpdateEntry(tStoreEntry& entry) = 0;
    /// Appends a stored entry anew. The new entry is marked deleted when the
    /// old one was deleted; otherwise the old one is marked deleted. The old
    /// one is marked replaced either way, so that a save writes the entry
    /// once. The entry learns its new index. Announces nothing.
    virtual tFileStatus ReplaceEntry(tStoreEntry& entry) = 0;
    /// Announced unless reading.
    virtual void DeleteEntry(std::int32_t index) = 0;
    virtual void UndeleteEntry(std::int32_t index) = 0;
    virtual void SetEntryReplaced(std::int32_t index) = 0;
    virtual void ClearEntryReplaced(std::int32_t index) = 0;
    /// The flag bits of the mask, set or cleared, without an event.
    virtual void SetEntryFlags(std::int32_t index, std::uint8_t mask) = 0;
    virtual void ClearEntryFlags(std::int32_t index, std::uint8_t mask) = 0;

    /// Any of the bits 0x01, 0x02, 0x04.
    [[nodiscard]] virtual bool IsEntryFlagged(std::int32_t index) const = 0;
    /// The deleted bit 0x01 alone.
    [[nodiscard]] virtual bool IsEntryDeleted(std::int32_t index) const = 0;
    [[nodiscard]] virtual bool IsEntryReplaced(std::int32_t index) const = 0;
    [[nodiscard]] bool HasSecondMark(std::int32_t index) const { return IsEntryReplaced(index); }
    /// The whole flag byte; 0 outside the store.
    [[nodiscard]] virtual std::uint8_t GetEntryFlags(std::int32_t index) const = 0;
    /// The entry's type code; -1 outside the store.
    [[nodiscard]] virtual std::int32_t GetEntryType(std::int32_t index) const = 0;
    [[nodiscard]] virtual std::int32_t GetEntryCount() const = 0;
    /// Whether the index names an entry of the store.
    [[nodiscard]] bool IsEntryIndex(std::int32_t index) const
    {
        return index >= 0 && index < GetEntryCount();
    }

    virtual tFileStatus LoadEntry(std::int32_t index, std::unique_ptr<tStoreEntry>& entry) = 0;
    /// The entry at the index when it is of the loader's type; null for an
    /// index outside the store, another type or a failed read.
    [[nodiscard]] virtual std::unique_ptr<tFeatureStartEntry> LoadStartEntry(
        std::int32_t index) = 0;
    [[nodiscard]] virtual std::unique_ptr<tFeatureAttributes> LoadAttributeEntry(
        std::int32_t index) = 0;
    [[nodiscard]] virtual std::unique_ptr<tPositionEntry> LoadPositionEntry(std::int32_t index) = 0;
    /// A precision entry (type 4 or 20), else null.
    [[nodiscard]] virtual std::unique_ptr<tPrecisionEntry> LoadOffsetEntry(std::int32_t index) = 0;

    /// The store's entry cache off for a pass over the whole store, and back.
    virtual void SuspendEntryCache() = 0;
    virtual void ResumeEntryCache() = 0;
    /// The last position entry of the store's summary; -1 when none.
    [[nodiscard]] virtual std::int32_t GetLastPositionEntry() const = 0;

    [[nodiscard]] virtual tDataDictionary& GetDataDictionary() = 0;
    [[nodiscard]] virtual const tDataDictionary& GetDataDictionary() const = 0;

    /// Set while a reader fills the store or a recovery rebuilds it: entry
    /// changes are then not announced.
    [[nodiscard]] virtual bool IsReading() const = 0;

    /// The whole data file behind this view of it, for the program above the
    /// features (opening, saving, subscribing).
    [[nodiscard]] virtual tRVXDataFile& GetDataFile() = 0;
};

/// Makes the data file that a feature manager owns: the program installs one
/// as a service (tDataServices) before it makes a feature manager.
class tEntryFileMaker
{
public:
    /// The program's current time.
    using Clock = std::function<CtTime()>;

    virtual ~tEntryFileMaker() = default;

    /// The data file of the manager, whose store's cache holds the settings'
    /// "Database cache size" entries; now gives the program's current time.
    /// The manager is not yet wholly made: the file only keeps it.
    [[nodiscard]] virtual std::unique_ptr<tEntryFile> Make(CFeatureManager& manager,
                                                           const tProgramSettings& settings,
                                                           Clock now) const = 0;
};
