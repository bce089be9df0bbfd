/*
 * Keeps a list of records in step with numbered subkeys of one registry key that other processes
 * rewrite as well. Both loading and merging read through ReadRecords, which parses the subkeys
 * under the named lock and hands them over sorted; loading appends them all, while merging
 * compares them with the records held. Saving deletes the subkeys and writes the records anew, so
 * that places in the vector become the numbers in the key names. Records read from the registry
 * are made by a virtual method, so a derived list can supply its own record type.
 */
#include "backgrounds/BackgroundList.h"

#include "core/messages/ResString.h"
#include "resources/ResourceIds.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace {

const QString kFileName = QStringLiteral("File Name");
const QString kFileType = QStringLiteral("File Type");
const QString kUnits = QStringLiteral("Units");
const QString kCoordinateSystem = QStringLiteral("Coordinate System");
const QString kFamily = QStringLiteral("Wendelmoor");

// Compares the names as UTF-8 bytes, so "Map.dxf" and "map.dxf" are two backgrounds. The shown
// flag, the units and the coordinate system play no part: a merge does not notice when only they
// differ.
bool SameRecord(const CBackgroundRecord& a, const CBackgroundRecord& b)
{
    return a.kind == b.kind && a.fileName.toUtf8() == b.fileName.toUtf8();
}

}  // namespace

// ---------------------------------------------------------------------------
// CBackgroundRecord

CBackgroundRecord::CBackgroundRecord(const QString& file, bool isShown, const QString& list)
    : shown(isShown)
    , fileName(file)
    , listName(list)
{}

CBackgroundRecord::CBackgroundRecord(CtRegistry& registry, const QString& list)
    : listName(list)
{
    const QString ticked = TickedValueName(list);
    fileName = registry.GetString({}, kFileName);
    kind = registry.GetInt({}, kFileType, 0);
    // Only a stored 1 means shown. A background that was saved under another list's name alone has
    // no such value here and starts hidden.
    shown = registry.ValueExists({}, ticked) && registry.GetInt({}, ticked, 0) == 1;
    units = registry.GetInt({}, kUnits, 0);
    CtCoordinateSystem system;
    const bool hasSystem = registry.ReadCoordinateSystem({}, kCoordinateSystem, system);
    if (hasSystem) {
        m_system = std::make_unique<CtCoordinateSystem>(system);
    }
    // Gathers what was not read above, for WriteRegistry to put back. The coordinate system's
    // value is passed over only when it parsed; otherwise its raw form is kept here.
    QString name;
    for (int i = 0; registry.EnumValue(i, name); ++i) {
        if (name == kFileName || name == kFileType || name == ticked || name == kUnits
            || (name == kCoordinateSystem && hasSystem)) {
            continue;
        }
        if (std::optional<plat::RegistryValue> value = registry.GetValue({}, name)) {
            m_otherValues.emplace_back(name, std::move(*value));
        }
    }
}

CBackgroundRecord::~CBackgroundRecord() = default;

QString CBackgroundRecord::TickedValueName(const QString& listName)
{
    return QStringLiteral("Ticked ") + listName;
}

bool CBackgroundRecord::WriteRegistry(CtRegistry& registry) const
{
    bool ok = true;
    // In this loop and below, the call stands to the left of "&& ok", so one failed value does not
    // keep the later ones from being written.
    for (const auto& [name, value] : m_otherValues) {
        ok = registry.SetValue({}, name, value) && ok;
    }
    ok = registry.SetString({}, kFileName, fileName) && ok;
    ok = registry.SetInt({}, kFileType, kind) && ok;
    ok = registry.SetInt({}, TickedValueName(listName), shown ? 1 : 0) && ok;
    ok = registry.SetInt({}, kUnits, units) && ok;
    if (m_system) {
        ok = registry.WriteCoordinateSystem({}, kCoordinateSystem, *m_system) && ok;
    }
    return ok;
}

const CtCoordinateSystem& CBackgroundRecord::SetCoordinateSystem(const CtCoordinateSystem& system)
{
    // The copy is complete before the old system is released, so the record's own system may be
    // passed in.
    m_system = std::make_unique<CtCoordinateSystem>(system);
    // A system of our own replaces one that did not parse.
    std::erase_if(m_otherValues,
                  [](const auto& value) { return value.first == kCoordinateSystem; });
    return *m_system;
}

// ---------------------------------------------------------------------------
// CBackgroundList

CBackgroundList::CBackgroundList(const QString& name)
    : m_lock(QString::fromLatin1(kLockName))
    , m_registry(kFamily, {})
    , m_name(name)
{}

CBackgroundList::CBackgroundList(const QString& name, plat::RegistryStore& store)
    : m_lock(QString::fromLatin1(kLockName))
    , m_registry(kFamily, {}, store)
    , m_name(name)
{}

CBackgroundList::~CBackgroundList() = default;

int CBackgroundList::ReadCoordinateUnits()
{
    const CtRegistry::KeyScope common(m_registry, QStringLiteral("Common"));
    return m_registry.GetInt(QStringLiteral("Units"), QStringLiteral("Coordinates"), 0);
}

void CBackgroundList::Clear()
{
    m_records.clear();
}

std::unique_ptr<CBackgroundRecord> CBackgroundList::CreateRecord(const QString& fileName,
                                                                 bool shown)
{
    return std::make_unique<CBackgroundRecord>(fileName, shown, m_name);
}

std::unique_ptr<CBackgroundRecord> CBackgroundList::CreateRecordFromRegistry(CtRegistry& registry)
{
    return std::make_unique<CBackgroundRecord>(registry, m_name);
}

QString CBackgroundList::ProgramListName()
{
    return LoadResString(str::kBackgroundListName);
}

// "Background12" gives 12 and "Background7x" gives 7. "background7" gives 0 because the match is
// case-sensitive, and so does a number too large for unsigned. "Background0" gives 0 as well, so
// names that do not parse sort level with it.
unsigned CBackgroundList::OrderOfKeyName(const QString& keyName)
{
    // As "Background%u" reads it: the digits after the prefix, up to the
    // first other character.
    static const QRegularExpression pattern(QStringLiteral("^Background(\\d+)"));
    const QRegularExpressionMatch match = pattern.match(keyName);
    if (!match.hasMatch()) {
        return 0;
    }
    bool ok = false;
    const qulonglong number = match.captured(1).toULongLong(&ok);
    if (!ok || number > std::numeric_limits<unsigned>::max()) {
        return 0;
    }
    return static_cast<unsigned>(number);
}

void CBackgroundList::ReadRecords(std::vector<std::unique_ptr<CBackgroundRecord>>& into)
{
    std::vector<std::unique_ptr<CBackgroundRecord>> read;
    {
        const plat::NamedLockScope hold(m_lock);
        m_registry.SetKeyPath(QString::fromLatin1(kListKey));
        // All names are collected before the first subkey is opened, because both the enumeration
        // and the reading of a record work on the helper's current key.
        QStringList names;
        QString name;
        for (int i = 0; m_registry.EnumKey(i, name); ++i) {
            names.append(name);
        }
        for (const QString& key : names) {
            if (!m_registry.OpenKey(key, false)) {
                continue;  // gone meanwhile: another program does not hold our lock
            }
            std::unique_ptr<CBackgroundRecord> record = CreateRecordFromRegistry(m_registry);
            // Returns to the list key, so that the next name is opened beside this one and not
            // below it.
            m_registry.CloseKey();
            record->order = OrderOfKeyName(key);
            read.push_back(std::move(record));
        }
    }
    // By number, since by name "Background10" would come before "Background2". The sort is stable,
    // so records of equal order stay as they were enumerated.
    std::stable_sort(read.begin(), read.end(),
                     [](const auto& a, const auto& b) { return a->order < b->order; });
    for (std::unique_ptr<CBackgroundRecord>& record : read) {
        into.push_back(std::move(record));
    }
}

void CBackgroundList::LoadFromRegistry()
{
    ReadRecords(m_records);
    // Sorts the records already held in with the new ones. A held record that was never stored has
    // order 0 and moves to the front, ahead of a newly read one with the same order.
    std::stable_sort(m_records.begin(), m_records.end(),
                     [](const auto& a, const auto& b) { return a->order < b->order; });
}

bool CBackgroundList::SaveToRegistry()
{
    // The lock is declared before the write scope and so is released after it: locals are
    // destroyed in reverse order.
    const plat::NamedLockScope hold(m_lock);
    CtRegistry::WriteScope write(m_registry);
    m_registry.SetKeyPath(QString::fromLatin1(kListKey));
    // Without this, a shorter list would leave old subkeys behind: with five stored and three
    // held, "Background3" and "Background4" would survive.
    bool ok = m_registry.DeleteSubKeys();
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        // The number is the place in the list; the record's order field is neither used nor
        // updated.
        if (!m_registry.OpenKey(QStringLiteral("Background%1").arg(i))) {
            ok = false;
            continue;
        }
        ok = m_records[i]->WriteRegistry(m_registry) && ok;
        m_registry.CloseKey();
    }
    return write.End() && ok;
}

// With A and B held and B and C stored, the first pass appends C and the second removes A, which
// leaves B and C. B stays the same object, so pointers to it remain good.
void CBackgroundList::MergeFromRegistry()
{
    std::vector<std::unique_ptr<CBackgroundRecord>> scratch;
    ReadRecords(scratch);
    bool moved = false;
    for (std::unique_ptr<CBackgroundRecord>& record : scratch) {
        const bool known = std::any_of(m_records.begin(), m_records.end(),
                                       [&](const auto& own) { return SameRecord(*own, *record); });
        if (!known) {
            m_records.push_back(std::move(record));
            moved = true;
        }
    }
    // The moves left null pointers in scratch, which the comparison below would dereference, so
    // the registry is read afresh. This read takes the lock anew: a record deleted between the two
    // reads is missing from it and is removed below.
    if (moved) {
        scratch.clear();
        ReadRecords(scratch);
    }
    // The index advances only past a kept record; after an erase the next record stands at the
    // same index.
    for (std::size_t i = 0; i < m_records.size();) {
        const bool kept = std::any_of(scratch.begin(), scratch.end(), [&](const auto& other) {
            return SameRecord(*other, *m_records[i]);
        });
        if (kept) {
            ++i;
            continue;
        }
        m_records[i]->OnRemovedByMerge();
        m_records.erase(m_records.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Ignores the kind, unlike the merge, so a record of another kind with the same name is found.
CBackgroundRecord* CBackgroundList::FindByFileName(const CBackgroundRecord& record) const
{
    const QByteArray wanted = record.fileName.toUtf8();
    for (const std::unique_ptr<CBackgroundRecord>& own : m_records) {
        if (own->fileName.toUtf8() == wanted) {
            return own.get();
        }
    }
    return nullptr;
}

std::unique_ptr<CBackgroundRecord> CBackgroundList::DetachAt(std::size_t index)
{
    if (index >= m_records.size()) {
        return nullptr;
    }
    // The move leaves a null pointer in the vector, which must be erased at once: the other
    // methods dereference each element without a test. Append turns null away for the same reason.
    std::unique_ptr<CBackgroundRecord> record = std::move(m_records[index]);
    m_records.erase(m_records.begin() + static_cast<std::ptrdiff_t>(index));
    return record;
}

void CBackgroundList::Append(std::unique_ptr<CBackgroundRecord> record)
{
    if (record) {
        m_records.push_back(std::move(record));
    }
}
