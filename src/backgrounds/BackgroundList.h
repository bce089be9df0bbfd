#pragma once

#include "comui/app/Registry.h"
#include "comui/coord/CoordinateSystem.h"
#include "platform/kernel/NamedLock.h"
#include "platform/registry/RegistryValue.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

/// One background of the suite-wide list, as kept in a subkey of the list's
/// registry key. Values of the subkey that the record does not read (other
/// lists' "Ticked" values, a coordinate system that does not parse, values
/// of later versions) are carried over unchanged when the list is saved.
class CBackgroundRecord
{
public:
    /// A new record: shown as given, selectable, no coordinate system, kind
    /// 0, units 0, order 0.
    CBackgroundRecord(const QString& file, bool isShown, const QString& list);
    /// Reads the record from the registry helper's current key.
    CBackgroundRecord(CtRegistry& registry, const QString& list);
    virtual ~CBackgroundRecord();
    CBackgroundRecord(const CBackgroundRecord&) = delete;
    CBackgroundRecord& operator=(const CBackgroundRecord&) = delete;

    /// Writes the record into the registry helper's current key; false when
    /// a value could not be written.
    [[nodiscard]] virtual bool WriteRegistry(CtRegistry& registry) const;
    /// Called when a merge finds the record gone from the registry, before
    /// it is deleted. Nothing here.
    virtual void OnRemovedByMerge() {}

    /// Replaces the coordinate system by a copy of the given one and
    /// answers the copy.
    const CtCoordinateSystem& SetCoordinateSystem(const CtCoordinateSystem& system);
    /// Null when the record has none.
    [[nodiscard]] const CtCoordinateSystem* GetCoordinateSystem() const { return m_system.get(); }

    bool shown = true;
    bool selectable = true;
    QString fileName;
    int kind = 0;
    int units = 0;
    QString listName;
    unsigned order = 0;

    /// The value name of the shown flag for a list name.
    [[nodiscard]] static QString TickedValueName(const QString& listName);

private:
    std::unique_ptr<CtCoordinateSystem> m_system;
    std::vector<std::pair<QString, plat::RegistryValue>> m_otherValues;
};

/// The suite-wide list of backgrounds in the current user's registry, below
/// "SOFTWARE\Korvane\Wendelmoor\Common\Backgrounds", one subkey
/// "Background<n>" per record in list order. Every process of the suite may
/// read and rewrite it: loading and saving each hold the named lock
/// kLockName from the first to the last registry call, and a save is one
/// write of the store, so that a reader sees the old list or the new one,
/// never a part.
///
/// User-interface thread.
class CBackgroundList
{
public:
    static constexpr const char* kLockName = "Korvane Wendelmoor Velmor v2 Background File List";
    static constexpr const char* kListKey = "SOFTWARE\\Korvane\\Wendelmoor\\Common\\Backgrounds";

    /// The program's current-user store.
    explicit CBackgroundList(const QString& name);
    /// A given store, which must outlive the list (tests).
    CBackgroundList(const QString& name, plat::RegistryStore& store);
    virtual ~CBackgroundList();
    CBackgroundList(const CBackgroundList&) = delete;
    CBackgroundList& operator=(const CBackgroundList&) = delete;

    /// Deletes every record.
    virtual void Clear();
    /// A new record, owned by the caller until appended.
    [[nodiscard]] virtual std::unique_ptr<CBackgroundRecord> CreateRecord(const QString& fileName,
                                                                          bool shown);
    /// A record read from the helper's current key.
    [[nodiscard]] virtual std::unique_ptr<CBackgroundRecord> CreateRecordFromRegistry(
        CtRegistry& registry);

    /// Appends a record per subkey of the list key (it does not clear), then
    /// sorts all by the number of their subkey names.
    void LoadFromRegistry();
    /// Replaces the key's subkeys by the records, in one write of the store;
    /// false when it could not be written (the file keeps the old list).
    [[nodiscard]] bool SaveToRegistry();
    /// Brings the list in line with the registry: records found there that
    /// match none here (by kind and file name) are appended; records here
    /// that match none there are removed. Kept records are not read again.
    void MergeFromRegistry();

    /// The "Coordinates" units of the common units settings (0 when
    /// unset), read from the list's registry at each call: the units of
    /// projected backgrounds as they are added.
    [[nodiscard]] int ReadCoordinateUnits();

    /// The first record with the same file name (byte-wise), or null.
    [[nodiscard]] CBackgroundRecord* FindByFileName(const CBackgroundRecord& record) const;
    /// Removes the record at the index and hands it over; null past the end.
    [[nodiscard]] std::unique_ptr<CBackgroundRecord> DetachAt(std::size_t index);
    void Append(std::unique_ptr<CBackgroundRecord> record);

    [[nodiscard]] std::size_t GetCount() const { return m_records.size(); }
    [[nodiscard]] CBackgroundRecord& At(std::size_t index) const { return *m_records.at(index); }
    [[nodiscard]] QString GetName() const { return m_name; }
    /// This program's list name (string 10000), part of its "Ticked" value
    /// names.
    [[nodiscard]] static QString ProgramListName();

    /// The number of a subkey name "Background<n>"; 0 when it does not
    /// parse.
    [[nodiscard]] static unsigned OrderOfKeyName(const QString& keyName);

private:
    /// The registry's records, sorted by order, read under the lock.
    void ReadRecords(std::vector<std::unique_ptr<CBackgroundRecord>>& into);

    std::vector<std::unique_ptr<CBackgroundRecord>> m_records;
    plat::NamedLock m_lock;
    CtRegistry m_registry;
    QString m_name;
};
