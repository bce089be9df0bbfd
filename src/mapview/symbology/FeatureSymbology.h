#pragma once

#include "core/notify/EventNotifier.h"
#include "mapview/symbology/SymbologyChange.h"
#include "mapview/symbology/SymbologyEntry.h"

#include <cstdint>
#include <memory>
#include <vector>

class CFeatureLibrary;
class tDictionaryFeatureType;
class tFeatureSymbols;
class tNamedFeature;
class tRVXDataFile;
class tStyleList;

/// How the features of every feature type of the open data file are drawn
/// and whether they are shown: one entry per feature type of the file's
/// dictionary, resolved by name from the feature style library, four special
/// entries from the library's defaults (default point, waypoint, positions
/// outside features, precision circles) and the show mode (0 by each entry's
/// visible flag, 1 all, 2 none).
///
/// A notifier of tSymbologyChange events: each subscriber receives its own
/// copy of the event, synchronously inside the call that made the change.
/// Entries are replaced, never changed, so a reader holds one only until
/// the next event. User-interface thread only.
class CFeatureSymbology : public tEventNotifier<tSymbologyChange>
{
public:
    /// Over the document's data file and symbol set, which outlive it; it
    /// follows the data file's dictionary from now on.
    CFeatureSymbology(tRVXDataFile& dataFile, const tFeatureSymbols& symbolSet);
    ~CFeatureSymbology() override;

    /// For a library just loaded with the open data file's dictionary: the
    /// show mode with the library's styles, then the default point, the
    /// waypoint, the not-in-feature (with the show mode) and the precision
    /// circle style.
    void ApplyLibraryDefaults(CFeatureLibrary& library);

    /// Sets the mode and resolves every feature type against the list
    /// (which gains a style for every type it lacks), with an event of kind
    /// 6 when any entry changed.
    void SetShowMode(tStyleList& styles, std::int32_t mode);
    /// Each replaces its special entry; a change sends an event of kind 2, 1
    /// or 5 with one record (index 0, 1 or 6).
    void SetDefaultPointStyle(const tNamedFeature& style);
    void SetWaypointStyle(const tNamedFeature& style);
    void SetPrecisionCircleStyle(const tNamedFeature& style);
    /// Replaces the not-in-feature entry and sets the mode: one event of
    /// kind 4 with a record (index 4) for the entry's changes and one (4,
    /// bit 2) when the mode changed. The mode before it stays the one the
    /// following SetShowMode compares with.
    void SetNotInFeatureStyle(const tNamedFeature& style, std::int32_t mode);

    /// Mode 1 true, mode 2 false, mode 0 the type entry's visible flag;
    /// false for any other mode and for a type without an entry.
    [[nodiscard]] bool IsTypeShown(std::int32_t index) const;
    /// The same rule for the not-in-feature entry.
    [[nodiscard]] bool IsNotInFeatureShown() const;

    [[nodiscard]] std::int32_t GetShowMode() const { return m_showMode; }
    /// The symbols it draws point entries with, and their colour.
    [[nodiscard]] const tFeatureSymbols& GetSymbolSet() const { return m_symbolSet; }
    /// Feature types of the dictionary the entries were made for.
    [[nodiscard]] std::int32_t GetTypeEntryCount() const
    {
        return static_cast<std::int32_t>(m_typeEntries.size());
    }
    /// The entry of a feature type by dictionary index; null outside the
    /// dictionary or before the type was resolved.
    [[nodiscard]] const tSymbologyEntry* GetTypeEntry(std::int32_t index) const;
    [[nodiscard]] const tSymbologyEntry* GetDefaultPointEntry() const
    {
        return m_defaultPointEntry.get();
    }
    [[nodiscard]] const tSymbologyEntry* GetWaypointEntry() const { return m_waypointEntry.get(); }
    [[nodiscard]] const tSymbologyEntry* GetNotInFeatureEntry() const
    {
        return m_notInFeatureEntry.get();
    }
    [[nodiscard]] const tSymbologyEntry* GetPrecisionCircleEntry() const
    {
        return m_precisionCircleEntry.get();
    }

private:
    using tEntry = std::unique_ptr<tSymbologyEntry>;

    /// The entry a named style gives: a colour entry for the precision
    /// circle style (default index 6), a line entry for other line styles, a
    /// point entry with the symbol set's bitmap for point styles, none for
    /// anything else.
    [[nodiscard]] std::unique_ptr<tSymbologyEntry> MakeEntry(const tNamedFeature& style) const;
    /// The change bits between an entry (a) and its replacement (b), by b's
    /// class; the shown bit also by the change of show mode.
    [[nodiscard]] std::uint16_t CompareEntries(const tSymbologyEntry& a,
                                               const tSymbologyEntry& b) const;

    /// The data file's events: a new dictionary (11) resolves every type.
    void OnDataFileEvent(std::int32_t code, std::int32_t value);
    /// Resolves every feature type into its slot; sends `event` when any
    /// type changed.
    void ResolveAll(tStyleList& styles, tSymbologyChange event);
    /// The style of the type's name and class (added to the list when
    /// missing, marked in use) as the slot's entry; the change bits.
    std::uint16_t ResolveType(const tDictionaryFeatureType& type, tStyleList& styles, tEntry& slot);
    /// A special slot from a style: the bits of the change, none for a slot
    /// that was empty.
    std::uint16_t UpdateEntry(tEntry& slot, const tNamedFeature& style);
    void SetSpecialStyle(tEntry& slot, const tNamedFeature& style, std::int32_t kind, int index);
    [[nodiscard]] bool IsShown(const tSymbologyEntry* entry) const;

    tRVXDataFile& m_dataFile;
    const tFeatureSymbols& m_symbolSet;
    std::int32_t m_showMode = 0;
    std::int32_t m_previousShowMode = 0;
    std::vector<tEntry> m_typeEntries;
    tEntry m_defaultPointEntry;
    tEntry m_waypointEntry;
    tEntry m_notInFeatureEntry;
    tEntry m_precisionCircleEntry;
    tSubscription m_dataFileSubscription;  // last: goes before the state it reaches
};
