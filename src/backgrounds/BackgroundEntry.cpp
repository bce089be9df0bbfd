/*
 * Carries a background's internet map settings between the registry and memory, and builds the
 * text that ties a background to its cache. The service address loses its credentials both when it
 * is read and when it is written, and the extent travels as text that FormatExtent writes and
 * ParseExtent reads back. GetDescription joins file name, time, size and the hash from SystemTag;
 * the loading code compares the result with the text stored in a cache before using it. The list
 * class at the end creates its records as entries.
 */
#include "backgrounds/BackgroundEntry.h"

#include "backgrounds/LayerItems.h"
#include "backgrounds/webmap/MapServerProxy.h"
#include "core/geo/CoordTransform.h"
#include "graphics/displaylist/Artist.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/fastbackdrop/BackdropDisplayList.h"
#include "platform/inet/HttpTransfer.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace {

const QString kImsType = QStringLiteral("IMS Type");
const QString kImsUrl = QStringLiteral("IMS URL");
const QString kImsService = QStringLiteral("IMS Service name");
const QString kImsCoordSys = QStringLiteral("IMS Coord System");
const QString kImsLayers = QStringLiteral("IMS Layers");
const QString kImsExtent = QStringLiteral("IMS Extent");

QString WithoutCredentials(const QString& url)
{
    return QString::fromStdString(plat::inet::HttpTransfer::RedactedUrl(url.toStdString()));
}

/// The shortest text that reads back as the same number, in the C locale.
std::string NumberText(double value)
{
    // The shortest form of a double needs at most 24 characters, as in -2.2250738585072014e-308,
    // so 32 are enough. to_chars writes no terminator, hence the string ends at the returned
    // pointer.
    std::array<char, 32> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string("0");
}

}  // namespace

CBackgroundEntry::CBackgroundEntry(CtRegistry& registry, const QString& list)
    : CBackgroundRecord(registry, list)
{
    ReadInternetValues(registry);
}

CBackgroundEntry::CBackgroundEntry(const QString& file, bool isShown, const QString& list)
    : CBackgroundRecord(file, isShown, list)
{}

CBackgroundEntry::~CBackgroundEntry()
{
    // The drawing goes before the members are destroyed, so a map layer in it is gone while its
    // adapter and proxy still exist.
    FreeContent();
}

void CBackgroundEntry::ReadInternetValues(CtRegistry& registry)
{
    if (kind != background_kind::kInternet) {
        return;
    }
    // A missing type is an ArcIMS service; one the program does not know is
    // no service at all, which loads nothing.
    SetServerType(registry.GetInt({}, kImsType, kArcIms));
    SetServiceUrl(registry.GetString({}, kImsUrl, {}));
    m_serviceName = registry.GetString({}, kImsService, {});
    m_serviceCoordSys = registry.GetString({}, kImsCoordSys, {});
    m_serviceLayers = registry.GetString({}, kImsLayers, {});
    // A missing or malformed extent leaves the default one, since ParseExtent writes only on
    // success.
    if (registry.ValueExists({}, kImsExtent)) {
        static_cast<void>(ParseExtent(registry.GetString({}, kImsExtent, {}), m_serviceExtent));
    }
}

bool CBackgroundEntry::WriteRegistry(CtRegistry& registry) const
{
    bool ok = CBackgroundRecord::WriteRegistry(registry);
    if (kind != background_kind::kInternet) {
        return ok;
    }
    // Each call stands before "&& ok" so that the remaining values are still written after one has
    // failed.
    ok = registry.SetInt({}, kImsType, m_serverType) && ok;
    ok = registry.SetString({}, kImsUrl, WithoutCredentials(m_serviceUrl)) && ok;
    ok = registry.SetString({}, kImsService, m_serviceName) && ok;
    ok = registry.SetString({}, kImsCoordSys, m_serviceCoordSys) && ok;
    ok = registry.SetString({}, kImsLayers, m_serviceLayers) && ok;
    ok = registry.SetString({}, kImsExtent, FormatExtent(m_serviceExtent)) && ok;
    return ok;
}

void CBackgroundEntry::SetServerType(int type)
{
    // An unknown number becomes kNoServer: 7 from the registry is held, and later written back, as
    // 2.
    m_serverType = type == kArcIms || type == kOpenGis ? type : kNoServer;
}

void CBackgroundEntry::SetServiceUrl(const QString& url)
{
    m_serviceUrl = WithoutCredentials(url);
}

// A 2048-byte roads.shp changed at second 1700000000 gives "roads.shp [1700000000] [2048]
// [CS:...]" with 16 hexadecimal digits in the tag. A missing file keeps just its name and tag, and
// an empty one drops the size. A change to this layout makes existing caches fail the comparison,
// so their sources are read again.
QString CBackgroundEntry::GetDescription(std::int64_t offset) const
{
    QString text = fileName;
    const QFileInfo info(fileName);
    if (info.exists()) {
        const QDateTime modified = info.lastModified();
        if (modified.isValid()) {
            text += QStringLiteral(" [%1]").arg(modified.toSecsSinceEpoch());
        }
        if (info.size() > 0) {
            text += QStringLiteral(" [%1]").arg(info.size());
        }
    }
    const CtCoordinateSystem* system = GetCoordinateSystem();
    const QString systemText = system != nullptr ? system->ToRegistryText() : QString();
    text += QStringLiteral(" [CS:%1]")
                .arg(SystemTag(systemText, background_kind::IsDataFileKind(kind) ? offset : 0));
    return text;
}

QString CBackgroundEntry::GetFastBackdropName(const QString& folder) const
{
    // completeBaseName drops only the last suffix: roads.v2.shp becomes roads.v2.FBK. Files with
    // the same base name share this path; the description tells whose cache it holds.
    return QDir(folder).filePath(QFileInfo(fileName).completeBaseName() + QStringLiteral(".FBK"));
}

// GCC 12 at -O3 inlines the "(" + std::string below down to the memcpy of
// basic_string::_M_replace and reports a copy of 2^63 bytes or more
// (-Wstringop-overflow, or -Wrestrict without the precompiled header). That
// path is unreachable: _M_replace checks the length first and throws beyond
// max_size(), and every piece here is at most 32 characters (NumberText). A
// false report, so it is silenced for this function alone.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
QString CBackgroundEntry::FormatExtent(const tExtents& extent)
{
    const std::string text = "(" + NumberText(extent.x1) + " " + NumberText(extent.y1) + " "
                             + NumberText(extent.x2) + " " + NumberText(extent.y2) + ")";
    return QString::fromStdString(text);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

bool CBackgroundEntry::ParseExtent(const QString& text, tExtents& extent)
{
    const std::string s = text.trimmed().toStdString();
    if (s.size() < 2 || s.front() != '(' || s.back() != ')') {
        return false;
    }
    std::array<double, 4> values{};
    // The range excludes both brackets, so "()" fails at the first number and "(1 2 3 4 5)" fails
    // at the end because text is left over.
    const char* at = s.data() + 1;
    const char* const end = s.data() + s.size() - 1;
    for (double& value : values) {
        while (at < end && *at == ' ') {
            ++at;
        }
        // from_chars skips no blanks, hence the loop above, and ignores the locale. It accepts inf
        // and nan, which the finite check then refuses.
        const auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc() || !std::isfinite(value)) {
            return false;
        }
        at = next;
    }
    while (at < end && *at == ' ') {
        ++at;
    }
    if (at != end) {
        return false;
    }
    // The target is touched only once the whole text has parsed.
    extent = tExtents();
    extent.x1 = values[0];
    extent.y1 = values[1];
    extent.x2 = values[2];
    extent.y2 = values[3];
    return true;
}

QString CBackgroundEntry::SystemTag(const QString& registryText, std::int64_t offset)
{
    // FNV-1a over the text's UTF-8 bytes, then the offset's eight bytes.
    std::uint64_t hash = 14695981039346656037ULL;
    const auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 1099511628211ULL;
    };
    for (const char c : registryText.toUtf8()) {
        mix(static_cast<unsigned char>(c));
    }
    // A negative offset is hashed in two's complement: -3600 is FFFFFFFFFFFFF1F0 and goes in low
    // byte first, as F0, F1 and six times FF. Shifting keeps that order on any processor.
    const auto bits = static_cast<std::uint64_t>(offset);
    for (int i = 0; i < 8; ++i) {
        mix(static_cast<unsigned char>(bits >> (8 * i)));
    }
    return QString::number(hash, 16).rightJustified(16, QLatin1Char('0'));
}

std::unique_ptr<CBackgroundRecord> CBackgroundEntryList::CreateRecord(const QString& fileName,
                                                                      bool shown)
{
    return std::make_unique<CBackgroundEntry>(fileName, shown, GetName());
}

std::unique_ptr<CBackgroundRecord> CBackgroundEntryList::CreateRecordFromRegistry(
    CtRegistry& registry)
{
    return std::make_unique<CBackgroundEntry>(registry, GetName());
}
