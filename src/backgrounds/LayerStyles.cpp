/*
 * Keeps how each background layer is drawn and carries it between the style file, the feature
 * library and edited copies of the table. A key's layer kind picks the entry class, both when a
 * file is read and when GetEntry makes a missing entry. Entries start out not in use and are left
 * out of the file until Read or CopyFrom marks them. Load remembers a file it could not take in
 * whole, and the next Save to that path copies it aside before overwriting it.
 */
#include "backgrounds/LayerStyles.h"

#include "comui/files/Path.h"
#include "core/files/FileLocations.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "mapview/symbology/FeatureLibrary.h"
#include "mapview/symbology/NamedLinearFeature.h"
#include "mapview/symbology/NamedPointFeature.h"
#include "platform/archive/Archive.h"
#include "platform/kernel/AtomicFile.h"
#include "platform/kernel/FileBytes.h"

#include <QFile>

#include <span>

namespace {

// Far above any table of styles; a larger file is not read.
constexpr std::int64_t kMaxFileSize = std::int64_t{1} << 26;

// Three bytes in the order red, green, blue, with no palette index, so a palette colour comes back
// as its plain components.
void WriteColour(plat::Archive& archive, const tColor& colour)
{
    archive.WriteByte(colour.GetRed());
    archive.WriteByte(colour.GetGreen());
    archive.WriteByte(colour.GetBlue());
}

tColor ReadColour(plat::Archive& archive)
{
    // Every read moves the archive on, so the order has to match WriteColour.
    const std::uint8_t red = archive.ReadByte();
    const std::uint8_t green = archive.ReadByte();
    const std::uint8_t blue = archive.ReadByte();
    return {red, green, blue};
}

}  // namespace

// ---------------------------------------------------------------------------
// Entries

tLayerStyle::tLayerStyle(const tLayerKey& key, bool isVisible)
    : visible(isVisible)
    , m_key(key)
{}

tLayerStyle::~tLayerStyle() = default;

std::unique_ptr<tLayerStyle> tLayerStyle::Clone() const
{
    // The copy constructor is protected, which puts it out of reach of std::make_unique. It copies
    // every field, including the key and the changed and inUse flags.
    return std::unique_ptr<tLayerStyle>(new tLayerStyle(*this));
}

void tLayerStyle::CopyFrom(const tLayerStyle& other)
{
    // The key and the changed flag stay this entry's own. Setting inUse is what gets the entry
    // into the file at the next Save.
    visible = other.visible;
    inUse = true;
}

void tLayerStyle::Write(plat::Archive& archive) const
{
    // The key goes first because the reader needs its layer kind to choose the class before it can
    // read the rest. Read therefore starts at the visible byte.
    m_key.Write(archive);
    archive.WriteByte(visible ? 1 : 0);
    WriteFields(archive);
}

void tLayerStyle::Read(plat::Archive& archive)
{
    // Only the byte 1 means visible; any other value reads as hidden.
    visible = archive.ReadByte() == 1;
    ReadFields(archive);
}

// Whole layers and images store nothing after the visible byte.
void tLayerStyle::WriteFields(plat::Archive& /*archive*/) const {}

void tLayerStyle::ReadFields(plat::Archive& /*archive*/) {}

std::unique_ptr<tLayerStyle> tPointLayerStyle::Clone() const
{
    return std::unique_ptr<tLayerStyle>(new tPointLayerStyle(*this));
}

void tPointLayerStyle::CopyFrom(const tLayerStyle& other)
{
    tLayerStyle::CopyFrom(other);
    // An entry of another kind passes on its visible flag but has no symbol to give, so the number
    // here stays.
    if (const auto* point = dynamic_cast<const tPointLayerStyle*>(&other)) {
        symbolNumber = point->symbolNumber;
    }
}

void tPointLayerStyle::WriteFields(plat::Archive& archive) const
{
    archive.WriteInt32(symbolNumber);
}

void tPointLayerStyle::ReadFields(plat::Archive& archive)
{
    symbolNumber = archive.ReadInt32();
}

std::unique_ptr<tLayerStyle> tLineLayerStyle::Clone() const
{
    return std::unique_ptr<tLayerStyle>(new tLineLayerStyle(*this));
}

void tLineLayerStyle::CopyFrom(const tLayerStyle& other)
{
    tLayerStyle::CopyFrom(other);
    // An area entry also passes this cast, being derived from the line entry.
    if (const auto* line = dynamic_cast<const tLineLayerStyle*>(&other)) {
        width = line->width;
        colour = line->colour;
        lineFlag = line->lineFlag;
    }
}

void tLineLayerStyle::WriteFields(plat::Archive& archive) const
{
    archive.WriteByte(width);
    WriteColour(archive, colour);
    archive.WriteByte(lineFlag ? 1 : 0);
}

void tLineLayerStyle::ReadFields(plat::Archive& archive)
{
    width = archive.ReadByte();
    colour = ReadColour(archive);
    lineFlag = archive.ReadByte() == 1;
}

std::unique_ptr<tLayerStyle> tAreaLayerStyle::Clone() const
{
    return std::unique_ptr<tLayerStyle>(new tAreaLayerStyle(*this));
}

void tAreaLayerStyle::CopyFrom(const tLayerStyle& other)
{
    tLineLayerStyle::CopyFrom(other);
    // The line colour is taken even when the other entry is an area with a fill colour of its own,
    // which keeps both colours together after an edit.
    if (const auto* line = dynamic_cast<const tLineLayerStyle*>(&other)) {
        fillColour = line->colour;
    }
}

void tAreaLayerStyle::WriteFields(plat::Archive& archive) const
{
    // The line part comes first: width, three colour bytes and the line flag. The fill mode and
    // its colour add four bytes, nine in all, and ReadFields must follow the same order.
    tLineLayerStyle::WriteFields(archive);
    archive.WriteByte(fillMode);
    WriteColour(archive, fillColour);
}

void tAreaLayerStyle::ReadFields(plat::Archive& archive)
{
    tLineLayerStyle::ReadFields(archive);
    fillMode = archive.ReadByte();
    fillColour = ReadColour(archive);
}

std::unique_ptr<tLayerStyle> MakeLayerStyle(const tLayerKey& key, bool visible)
{
    // The kind has five bits, so values from 5 to 31 can arrive here from a file. They match no
    // case and end in null.
    switch (static_cast<tLayerKind>(key.GetLayerKind())) {
    case tLayerKind::kPoint:
        return std::make_unique<tPointLayerStyle>(key, visible);
    case tLayerKind::kLine:
        return std::make_unique<tLineLayerStyle>(key, visible);
    case tLayerKind::kArea:
        return std::make_unique<tAreaLayerStyle>(key, visible);
    case tLayerKind::kLayer:
    case tLayerKind::kImage:
        return std::make_unique<tLayerStyle>(key, visible);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// CLayerStyleTable

CLayerStyleTable::CLayerStyleTable() = default;

CLayerStyleTable::~CLayerStyleTable() = default;

std::unique_ptr<CLayerStyleTable> CLayerStyleTable::Copy() const
{
    auto copy = std::make_unique<CLayerStyleTable>();
    for (const auto& [key, entry] : m_entries) {
        // Cloning through the virtual method keeps each entry's real class, and edits to the copy
        // cannot reach this table's entries.
        copy->m_entries.emplace(key, entry->Clone());
    }
    copy->m_mode = m_mode;
    copy->m_monochrome = m_monochrome.load();
    copy->m_library = m_library;
    return copy;
}

void CLayerStyleTable::SetFeatureLibrary(std::shared_ptr<const CFeatureLibrary> library)
{
    m_library = std::move(library);
}

QString CLayerStyleTable::GetPath()
{
    const QString folder = GetCommonSettings().GetFileLocations().GetConfigurationDirectory();
    return CtPath::ResolveCase(CtPath::Join(folder, QString::fromLatin1(kFileName)));
}

bool CLayerStyleTable::Load(const QString& path)
{
    QByteArray bytes;
    QString problem;
    // A missing file counts as success and leaves the table as it is. A file that is there but
    // unreadable or above the size limit is remembered, so that Save does not destroy it.
    switch (plat::ReadRegularFile(path, kMaxFileSize, bytes, problem)) {
    case plat::RegularFileRead::Missing:
        return true;
    case plat::RegularFileRead::Read:
        break;
    default:
        m_keepAside = path;
        return false;
    }
    if (!Read(bytes)) {
        m_keepAside = path;
        return false;
    }
    return true;
}

bool CLayerStyleTable::Read(const QByteArray& bytes)
{
    plat::Archive archive(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                      static_cast<std::size_t>(bytes.size())));
    const std::uint16_t version = archive.ReadUInt16();
    if (archive.Failed() || version > kVersion) {
        return false;
    }
    const std::uint8_t mode = archive.ReadByte();
    // Files up to version 257 have no monochrome byte. Reading one there would eat the first byte
    // of the first key and shift everything after it.
    const bool monochrome = version > 257 && archive.ReadByte() == 1;
    if (archive.Failed()) {
        return false;
    }
    // Both switches are set only once the header has been read whole. A mode byte above 2, say 7,
    // becomes kAllShown.
    m_mode = mode <= kAllHidden ? mode : kAllShown;
    m_monochrome = monochrome;
    while (archive.GetRemaining() > 0) {
        tLayerKey key;
        key.Read(archive);
        std::unique_ptr<tLayerStyle> entry = MakeLayerStyle(key, true);
        // Entries carry no length, so one of an unknown kind cannot be skipped and reading has to
        // stop. Entries already stored stay in the table.
        if (archive.Failed() || !entry) {
            return false;
        }
        entry->Read(archive);
        if (archive.Failed()) {
            return false;
        }
        entry->inUse = true;
        // A later entry with the same key wins. The entry it replaces is destroyed, so pointers
        // and references to it must not be used after a Load.
        m_entries.insert_or_assign(key, std::move(entry));
    }
    return true;
}

QByteArray CLayerStyleTable::Write() const
{
    plat::Archive archive;
    archive.WriteUInt16(kVersion);
    archive.WriteByte(static_cast<std::uint8_t>(m_mode));
    archive.WriteByte(m_monochrome ? 1 : 0);
    for (const auto& [key, entry] : m_entries) {
        // Entries that GetEntry made with defaults or library values are left out, so they are
        // derived afresh next time.
        if (entry->inUse) {
            entry->Write(archive);
        }
    }
    const std::vector<std::uint8_t>& block = archive.GetBlock();
    return {reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size())};
}

bool CLayerStyleTable::Save(const QString& path, QString& error)
{
    // The copy must succeed before the original is overwritten. If it fails, the path stays
    // remembered and the next Save tries again.
    if (!m_keepAside.isEmpty() && m_keepAside == path && QFile::exists(path)) {
        if (!plat::CopyFileAtomically(path, path + QString::fromLatin1(kBadSuffix), error)) {
            return false;
        }
    }
    m_keepAside.clear();
    return plat::WriteFileAtomically(path, Write(), error);
}

tLayerStyle* CLayerStyleTable::GetEntry(const tLayerKey& key, bool visible)
{
    // An existing entry is returned untouched; the visible argument and the library matter only
    // for a new one.
    if (tLayerStyle* entry = Find(key)) {
        return entry;
    }
    std::unique_ptr<tLayerStyle> entry = MakeLayerStyle(key, visible);
    if (!entry) {
        return nullptr;
    }
    const int kind = key.GetLayerKind();
    if (m_library && kind == static_cast<int>(tLayerKind::kPoint)) {
        // The cast turns both a missing style and one of another class into null, and the entry
        // then keeps its defaults.
        if (const auto* style = dynamic_cast<const tNamedPointFeature*>(
                m_library->FindStyle(key.GetName(), tNamedPointFeature::kTypeId, false))) {
            auto& point = static_cast<tPointLayerStyle&>(*entry);
            // The library counts symbols from 0 and entries from 1, so library symbol 0 becomes 1.
            // The library's visible flag overrides the argument.
            point.symbolNumber = style->GetSymbolNumber() + 1;
            point.visible = style->GetVisible() != 0;
        }
    } else if (m_library
               && (kind == static_cast<int>(tLayerKind::kLine)
                   || kind == static_cast<int>(tLayerKind::kArea))) {
        if (const auto* style = dynamic_cast<const tNamedLinearFeature*>(
                m_library->FindStyle(key.GetName(), tNamedLinearFeature::kTypeId, false))) {
            auto& line = static_cast<tLineLayerStyle&>(*entry);
            // The entry holds the width in one byte. Clamping turns 300 into 255, where a bare
            // cast would wrap it to 44.
            line.width = static_cast<std::uint8_t>(std::clamp(style->GetLineWidth(), 0, 255));
            line.colour = style->GetColour();
            line.lineFlag = style->GetJoinPositions();
            line.visible = style->GetVisible() != 0;
            // The reference above covers both kinds because areas derive from lines; only an area
            // has a fill to match to the line colour.
            if (auto* area = dynamic_cast<tAreaLayerStyle*>(entry.get())) {
                area->fillColour = line.colour;
            }
        }
    }
    // Taken before the move empties the pointer. It stays valid while the map keeps the entry,
    // since later insertions do not move entries.
    tLayerStyle* made = entry.get();
    m_entries.emplace(key, std::move(entry));
    return made;
}

tLayerStyle* CLayerStyleTable::Find(const tLayerKey& key) const
{
    const auto found = m_entries.find(key);
    return found == m_entries.end() ? nullptr : found->second.get();
}

bool CLayerStyleTable::Insert(std::unique_ptr<tLayerStyle> entry)
{
    if (!entry) {
        return false;
    }
    // A copy, because a reference would point into the entry, which may be destroyed while the map
    // is still using the key.
    const tLayerKey key = entry->GetKey();
    return m_entries.emplace(key, std::move(entry)).second;
}

tLayerStyle* CLayerStyleTable::EntryAt(std::size_t index) const
{
    if (index >= m_entries.size()) {
        return nullptr;
    }
    // Map iterators step one at a time, so each call walks from the beginning and takes time in
    // proportion to the index.
    return std::next(m_entries.begin(), static_cast<std::ptrdiff_t>(index))->second.get();
}

void CLayerStyleTable::ApplyFrom(const CLayerStyleTable& edited)
{
    // The switches are taken over even if no entry changed. A changed entry whose key is unknown
    // here is skipped, not added.
    m_mode = edited.m_mode;
    m_monochrome = edited.m_monochrome.load();
    for (const auto& [key, entry] : edited.m_entries) {
        if (!entry->changed) {
            continue;
        }
        if (tLayerStyle* own = Find(key)) {
            own->CopyFrom(*entry);
        }
    }
}

bool CLayerStyleTable::VisibilityFor(bool visible) const
{
    // Any mode other than 1 and 2 leaves the decision to the entry, and SetMode does not check its
    // range.
    switch (m_mode) {
    case kAllShown:
        return true;
    case kAllHidden:
        return false;
    default:
        return visible;
    }
}
