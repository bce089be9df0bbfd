#pragma once

#include "backgrounds/BackgroundList.h"
#include "graphics/geometry/Extents.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>

/// The kinds of background, as the file sniffer tells them and the list
/// stores them.
namespace background_kind {
inline constexpr int kTiffOther = 12;
inline constexpr int kInternet = 15;
inline constexpr int kUnknown = 18;
inline constexpr int kUnreadable = 19;

/// RVX data files.
[[nodiscard]] constexpr bool IsDataFileKind(int kind)
{
    return kind == 0 || kind == 1;
}
/// Dudu Dedezare files.
[[nodiscard]] constexpr bool IsBackdropKind(int kind)
{
    return kind == 8 || kind == 9;
}
/// Images, the internet map included.
[[nodiscard]] constexpr bool IsRasterKind(int kind)
{
    return kind >= 10 && kind <= kInternet;
}
/// Drawings read from data, DXF and shape files.
[[nodiscard]] constexpr bool IsVectorKind(int kind)
{
    return kind >= 0 && kind <= 7;
}
/// The short name the layers dialog shows ("RVX", "DXF", ...); empty for
/// kinds without one.
[[nodiscard]] QString KindName(int kind);
}  // namespace background_kind

/// One background as the program uses it: the list's record and, for an
/// internet map (kind 15), the service it shows. Its Dudu Dedezare cache is
/// found by name and taken only while the cache's description equals the
/// background's.
class CBackgroundEntry : public CBackgroundRecord
{
public:
    /// The service's type.
    enum tServerType : int
    {
        kArcIms = 0,
        kOpenGis = 1,
        kNoServer = 2,
    };

    /// The record's values, then the internet values.
    CBackgroundEntry(CtRegistry& registry, const QString& list);
    CBackgroundEntry(const QString& file, bool isShown, const QString& list);
    ~CBackgroundEntry() override;

    /// The record's values, then, for kind 15, the internet values.
    [[nodiscard]] bool WriteRegistry(CtRegistry& registry) const override;

    [[nodiscard]] int GetServerType() const { return m_serverType; }
    void SetServerType(int type);
    [[nodiscard]] const QString& GetServiceUrl() const { return m_serviceUrl; }
    /// Stored without a user name or password: those come only from the
    /// server's question.
    void SetServiceUrl(const QString& url);
    [[nodiscard]] const QString& GetServiceName() const { return m_serviceName; }
    void SetServiceName(const QString& name) { m_serviceName = name; }
    [[nodiscard]] const QString& GetServiceCoordSys() const { return m_serviceCoordSys; }
    void SetServiceCoordSys(const QString& coordSys) { m_serviceCoordSys = coordSys; }
    /// Comma-separated layer names.
    [[nodiscard]] const QString& GetServiceLayers() const { return m_serviceLayers; }
    void SetServiceLayers(const QString& layers) { m_serviceLayers = layers; }
    [[nodiscard]] const tExtents& GetServiceExtent() const { return m_serviceExtent; }
    void SetServiceExtent(const tExtents& extent) { m_serviceExtent = extent; }

    /// The background's description as its cache stores it: file name, time
    /// stamp, size and a tag of the coordinate system (with the time-zone
    /// offset in seconds for data files).
    [[nodiscard]] QString GetDescription(std::int64_t offset) const;
    /// The cache's path: the folder, the background's base name, ".FBK".
    [[nodiscard]] QString GetFastBackdropName(const QString& folder) const;
    /// The kind as the cache header stores it, and back.
    [[nodiscard]] int GetCacheKindTag() const { return (kind & 31) * 32 + 1; }
    [[nodiscard]] static int KindFromCacheTag(int tag) { return (tag >> 5) & 31; }

    /// The extent as the registry holds it, "(x1 y1 x2 y2)", in the C
    /// locale whatever the user's; numbers read back exactly.
    [[nodiscard]] static QString FormatExtent(const tExtents& extent);
    /// False, with the extent untouched, when the text does not parse.
    [[nodiscard]] static bool ParseExtent(const QString& text, tExtents& extent);
    /// The coordinate-system tag of a description: a 64-bit hash of the
    /// system's registry text and the offset, in hexadecimal.
    [[nodiscard]] static QString SystemTag(const QString& registryText, std::int64_t offset);

private:
    void ReadInternetValues(CtRegistry& registry);

    int m_serverType = kNoServer;
    QString m_serviceUrl;
    QString m_serviceName;
    QString m_serviceCoordSys;
    QString m_serviceLayers;
    tExtents m_serviceExtent;
};

/// The background list whose records are entries.
class CBackgroundEntryList : public CBackgroundList
{
public:
    using CBackgroundList::CBackgroundList;

    [[nodiscard]] std::unique_ptr<CBackgroundRecord> CreateRecord(const QString& fileName,
                                                                  bool shown) override;
    [[nodiscard]] std::unique_ptr<CBackgroundRecord> CreateRecordFromRegistry(
        CtRegistry& registry) override;
};
