/*
 * Keeps named feature styles and a fixed set of defaults in memory and moves them to and from a
 * byte block. Load fetches the file and hands its bytes to Read; Save takes the bytes of Write and
 * hands them to WriteFile. Read and Write must keep the same order: header value, count, named
 * styles, defaults, show mode. A file that Read refuses is remembered in m_unreadFile, which makes
 * the next WriteFile to that path copy it aside first.
 */
#include "mapview/symbology/FeatureLibrary.h"

#include "comui/files/Path.h"
#include "core/files/FileLocations.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "data/features/DataDictionary.h"
#include "mapview/symbology/NamedLinearFeature.h"
#include "mapview/symbology/NamedPointFeature.h"
#include "platform/archive/Archive.h"
#include "platform/archive/ObjectTags.h"
#include "platform/kernel/AtomicFile.h"
#include "platform/kernel/File.h"
#include "platform/kernel/FileBytes.h"
#include "platform/kernel/Thread.h"

namespace {

constexpr int kReadMessage = 157;
constexpr int kWriteMessage = 158;
/// Names of the defaults 0 to 6.
constexpr int kDefaultNames = 6873;
/// Smallest object record: a class tag and an empty name with its flag.
constexpr std::size_t kSmallestRecord = 2 + 1 + 4;
/// No library the program writes comes near this: a larger file is read as
/// far as this, where it fails as a damaged one.
constexpr std::int64_t kMaxFileSize = std::int64_t{1} << 28;

void Warn(int message)
{
    (void)CMessage::Warning(LoadResString(message), GetMessageOwner()).Show();
}

std::unique_ptr<tNamedFeature> MakeDefault(int index)
{
    std::unique_ptr<tNamedFeature> style;
    if (index <= 2) {
        auto point = std::make_unique<tNamedPointFeature>();
        point->SetSymbolNumber(index + 1);
        style = std::move(point);
    } else {
        auto line = std::make_unique<tNamedLinearFeature>();
        if (index == 4) {
            line->SetJoinPositions(false);
        }
        if (index == 6) {
            line->SetVisible(0);
        }
        style = std::move(line);
    }
    // The names are consecutive string resources: index 4 takes 6873 + 4 = 6877.
    style->SetName(LoadResString(kDefaultNames + index));
    style->SetDefaultIndex(index);
    return style;
}

/// One object record of a style class, or null with the archive failed.
std::unique_ptr<tNamedFeature> ReadStyle(plat::Archive& archive, plat::ObjectTags& tags)
{
    const std::optional<plat::ObjectTags::Class> read = tags.ReadTag();
    if (!read) {
        return nullptr;
    }
    std::unique_ptr<tNamedFeature> style =
        tNamedFeature::CreateObject(std::string_view(read->name.constData(), read->name.size()));
    // The class name comes from the file, so it may be one CreateObject cannot make. A record of
    // another schema is refused before Serialize reads its fields.
    if (!style || read->schema != tNamedFeature::kSchema) {
        archive.Fail();
        return nullptr;
    }
    style->Serialize(archive);
    if (archive.Failed()) {
        return nullptr;
    }
    return style;
}

bool WriteStyle(plat::Archive& archive, plat::ObjectTags& tags, const tNamedFeature& style)
{
    // The tag goes before the fields because ReadStyle needs the class name to create the object
    // that then reads them.
    if (!tags.WriteTag(QByteArray(style.GetClassName()), tNamedFeature::kSchema)) {
        return false;
    }
    // Storing reads the style only; Serialize serves both directions.
    std::unique_ptr<tNamedFeature> copy = style.Clone();
    copy->Serialize(archive);
    return true;
}

}  // namespace

// Fills every slot. Write dereferences each default without a null test, and SetDefaultStyle
// refuses null, so no slot may be left empty here.
CFeatureLibrary::CFeatureLibrary()
{
    for (int i = 0; i < kDefaultCount; ++i) {
        m_defaults[static_cast<std::size_t>(i)] = MakeDefault(i);
    }
}

CFeatureLibrary::~CFeatureLibrary() = default;

QString CFeatureLibrary::GetPath()
{
    const QString folder = GetCommonSettings().GetFileLocations().GetConfigurationDirectory();
    return CtPath::ResolveCase(CtPath::Join(folder, QString::fromLatin1(kFileName)));
}

bool CFeatureLibrary::Load(const tDataDictionary* dictionary)
{
    plat::AssertUiThread();
    const QString path = GetPath();
    const std::optional<std::vector<std::uint8_t>> bytes =
        plat::ReadFileBytes(path, plat::FileShare::DenyWrite, kMaxFileSize);
    if (!bytes) {
        Warn(kReadMessage);
        return false;
    }
    if (!Read(*bytes, dictionary)) {
        // Only bytes that arrived but could not be parsed mark the file; one that could not be
        // opened leaves m_unreadFile as it was.
        m_unreadFile = path;
        Warn(kReadMessage);
        return false;
    }
    return true;
}

bool CFeatureLibrary::Read(std::span<const std::uint8_t> bytes, const tDataDictionary* dictionary)
{
    plat::Archive archive(bytes);
    plat::ObjectTags tags(archive);
    const std::int32_t header = archive.ReadInt32();
    if (archive.Failed()) {
        return false;
    }
    m_headerValue = header;
    // With 70 bytes left after the count the limit is 70 / 7 = 10 records, so a count of 11 is
    // refused. The sign is tested before the cast, which would turn -1 into a huge number.
    const std::int32_t count = archive.ReadInt32();
    // Every record takes some bytes: a count the rest of the file cannot
    // hold is damage, refused before anything is made for it.
    if (archive.Failed() || count < 0
        || static_cast<std::size_t>(count) > archive.GetRemaining() / kSmallestRecord) {
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        std::unique_ptr<tNamedFeature> style = ReadStyle(archive, tags);
        if (!style) {
            return false;
        }
        if (dictionary != nullptr) {
            MarkUse(*style, *dictionary);
        }
        m_styles.PushBack(std::move(style));
    }
    // The defaults have no count in the file: exactly kDefaultCount records must follow, in index
    // order.
    for (int index = 0; index < kDefaultCount; ++index) {
        std::unique_ptr<tNamedFeature> style = ReadStyle(archive, tags);
        if (!style) {
            return false;
        }
        // A record whose class does not fit its index is dropped here, and reading goes on with
        // the default already in place.
        SetDefaultStyle(std::move(style), index);
    }
    const std::int32_t mode = archive.ReadInt32();
    if (archive.Failed()) {
        return false;
    }
    // Set last, so a file cut short leaves the show mode as it was, although the header value and
    // styles may have changed.
    m_showMode = mode;
    return true;
}

// Walks the dictionary until a type matches both name and kind. A type of the same name but the
// other kind sets 0 and the walk goes on: for a line style "Road", a point type "Road" followed by
// a line type "Road" gives 0, then 1. With no type of that name the style keeps the value it had.
void CFeatureLibrary::MarkUse(tNamedFeature& style, const tDataDictionary& dictionary)
{
    const QString name = style.GetName();
    for (const tDictionaryFeatureType* type = dictionary.GetFirstFeatureType(); type != nullptr;
         type = dictionary.GetNextFeatureType(type)) {
        const std::string_view typeName = type->GetName();
        if (QString::fromLatin1(typeName.data(), static_cast<qsizetype>(typeName.size())) != name) {
            continue;
        }
        const std::uint16_t wanted = type->GetKind() == tDictionaryFeatureType::kPoint
                                         ? tNamedPointFeature::kTypeId
                                         : tNamedLinearFeature::kTypeId;
        style.SetInUse(style.GetType() == wanted ? 1 : 0);
        if (style.GetInUse() != 0) {
            return;
        }
    }
}

std::optional<std::vector<std::uint8_t>> CFeatureLibrary::Write() const
{
    plat::Archive archive;
    plat::ObjectTags tags(archive);
    archive.WriteInt32(m_headerValue);
    archive.WriteInt32(static_cast<std::int32_t>(m_styles.GetCount()));
    for (std::size_t i = 0; i < m_styles.GetCount(); ++i) {
        if (!WriteStyle(archive, tags, *m_styles.GetAt(i))) {
            return std::nullopt;
        }
    }
    for (const std::unique_ptr<tNamedFeature>& style : m_defaults) {
        if (!WriteStyle(archive, tags, *style)) {
            return std::nullopt;
        }
    }
    archive.WriteInt32(m_showMode);
    return archive.GetBlock();
}

bool CFeatureLibrary::Save()
{
    plat::AssertUiThread();
    const std::optional<std::vector<std::uint8_t>> bytes = Write();
    if (!bytes || !WriteFile(GetPath(), *bytes)) {
        Warn(kWriteMessage);
        return false;
    }
    // Forgotten once the file is replaced: otherwise the next Save would copy the good new file
    // over the kept bad one.
    m_unreadFile.clear();
    return true;
}

bool CFeatureLibrary::WriteFile(const QString& path, const std::vector<std::uint8_t>& bytes) const
{
    QString error;
    // Declared outside the block so that the lock lasts until the new file is in place.
    plat::File lock;
    if (CtPath::FileExists(path)) {
        // Readers deny writers: while one reads, the file is not replaced;
        // while this holds it, no reader of this program starts.
        if (!lock.Open(path, plat::FileAccess::Write, plat::FileShare::DenyAll,
                       plat::FileDisposition::OpenExisting)) {
            return false;
        }
        // A file that could not be read may be a damaged or a newer one:
        // it is kept before anything replaces it.
        if (!m_unreadFile.isEmpty() && m_unreadFile == path
            && !plat::CopyFileAtomically(path, path + QString::fromLatin1(kBadSuffix), error)) {
            // Without the copy the unread data would be lost, so nothing is written.
            return false;
        }
    }
    return plat::WriteFileAtomically(path,
                                     QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<qsizetype>(bytes.size())),
                                     error);
}

// The pointer holds until SetDefaultStyle or Read replaces that default, or the library is
// destroyed.
tNamedFeature* CFeatureLibrary::GetDefaultStyle(int index) const
{
    if (index < 0 || index >= kDefaultCount) {
        return nullptr;
    }
    return m_defaults[static_cast<std::size_t>(index)].get();
}

void CFeatureLibrary::SetDefaultStyle(std::unique_ptr<tNamedFeature> style, int index)
{
    if (!style || index < 0 || index >= kDefaultCount) {
        return;
    }
    style->SetDefaultIndex(index);
    // A point style offered for index 4 does not fit: it is destroyed on return and the old
    // default stays.
    const std::uint16_t fits =
        index <= 2 ? tNamedPointFeature::kTypeId : tNamedLinearFeature::kTypeId;
    if (style->GetType() == fits) {
        m_defaults[static_cast<std::size_t>(index)] = std::move(style);
    }
}

// Name and type id are ignored when useDefault is set. Otherwise both must match, so a point and a
// line style may share a name; of two equal ones the earlier wins.
tNamedFeature* CFeatureLibrary::FindStyle(const QString& name,
                                          std::uint16_t typeId,
                                          bool useDefault) const
{
    if (useDefault) {
        return GetDefaultStyle(4);
    }
    for (std::size_t i = 0; i < m_styles.GetCount(); ++i) {
        tNamedFeature* style = m_styles.GetAt(i);
        if (style->GetName() == name && style->GetType() == typeId) {
            return style;
        }
    }
    return nullptr;
}
