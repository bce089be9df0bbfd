/*
 * Keeps the local sites in memory and in a JSON file, and builds lists of systems from them and
 * from the PROJ database. Open must have succeeded before CreateLocalSite stores anything, and it
 * takes the file whole or not at all. A new site goes to disk first and into memory second, so the
 * two agree. MakeSystem turns the ids that ListSystems gives out back into systems. The map
 * centre, kept as WGS 84 radians, decides which entries lead the lists and which UTM zone is
 * suggested.
 */
#include "comui/coord/CoordSysStore.h"

#include "comui/ModuleState.h"
#include "comui/coord/CoordSysDefinition.h"
#include "comui/coord/CoordSysProj.h"
#include "comui/coord/Position.h"
#include "comui/coord/ProjContext.h"
#include "platform/kernel/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// Texts of the shared library's string table.
constexpr int kDatabaseError = 4300;
constexpr int kSiteFileUnreadable = 4301;
constexpr int kSiteFileDamaged = 4302;

// A local-site file larger than this is not one the store wrote.
constexpr qint64 kMaxSiteFile = qint64{16} * 1024 * 1024;

// The two-argument arg() fills both places in one pass, so a file name that itself contains "%1"
// is not altered by the second text.
QString Message(int id, const QString& first, const QString& second = {})
{
    const QString text = CtModuleState::SharedLibrary().LoadString(id);
    if (text.isEmpty()) {
        // The library's texts are not loaded (early start-up): still say
        // what failed.
        return second.isEmpty() ? first : first + QStringLiteral(": ") + second;
    }
    return second.isEmpty() ? text.arg(first) : text.arg(first, second);
}

// The form in which site names compare: " North Pit " and "NORTH PIT" give the same key.
QString Key(const QString& name)
{
    return name.trimmed().toCaseFolded();
}

}  // namespace

bool CtCoordSysStore::Open(QString& errorText, const QString& folder)
{
    // Closed and empty until the end is reached, so each early return leaves a store that
    // CreateLocalSite refuses to write with.
    m_open = false;
    m_localSites.clear();
    PJ_CONTEXT* context = CtProjContext::ForThisThread().Get();
    const char* path = proj_context_get_database_path(context);
    m_databasePath = path != nullptr ? QString::fromUtf8(path) : QString();
    // A path alone does not show that the database answers, so a real system is made from it as a
    // probe.
    if (m_databasePath.isEmpty() || !GetDefaultSystem().IsDefined()) {
        errorText = Message(kDatabaseError,
                            m_databasePath.isEmpty() ? QStringLiteral("proj.db") : m_databasePath);
        return false;
    }

    m_folder = folder;
    if (m_folder.isEmpty()) {
        m_folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                   + QStringLiteral("/Wendelmoor/Coordinate Systems");
    }
    QFile file(LocalSiteFile());
    // A missing file is the normal first start: the store opens with no sites.
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            errorText = Message(kSiteFileUnreadable, file.fileName(), file.errorString());
            return false;
        }
        if (file.size() > kMaxSiteFile) {
            errorText = Message(kSiteFileDamaged, file.fileName(), QStringLiteral("size"));
            return false;
        }
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        // Reading the array before the error check is harmless, since a document that failed to
        // parse yields an empty object and an empty array.
        const QJsonArray sites = document.object().value(QStringLiteral("sites")).toArray();
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            errorText = Message(kSiteFileDamaged, file.fileName(), error.errorString());
            return false;
        }
        // Sites gather in a separate vector, and one bad entry refuses the whole file. Accepting
        // the rest would let the next write replace the file without the bad one.
        std::vector<CtCoordinateSystem> loaded;
        for (qsizetype i = 0; i < sites.size(); ++i) {
            CtCoordinateSystem site;
            if (!sites.at(i).isString()
                || !CtCoordinateSystem::FromRegistryText(sites.at(i).toString(), site)
                || !site.IsLocalSite()) {
                errorText = Message(kSiteFileDamaged, file.fileName(),
                                    QStringLiteral("site %1").arg(i + 1));
                return false;
            }
            loaded.push_back(site);
        }
        m_localSites = std::move(loaded);
    }
    m_open = true;
    return true;
}

QString CtCoordSysStore::LocalSiteFile() const
{
    return m_folder + QStringLiteral("/LocalSites.json");
}

CtCoordinateSystem CtCoordSysStore::GetDefaultSystem() const
{
    return CtCoordinateSystem::FromEpsg(4326);
}

void CtCoordSysStore::SetMapCentre(double x, double y, const CtCoordinateSystem& system)
{
    // Forgotten first, so input that cannot be set in the system leaves no centre.
    m_centreLatitude = kUnset;
    m_centreLongitude = kUnset;
    CtPosition centre(system);
    // The arguments swap places: x is the easting or longitude, while both setters take the
    // northing or latitude first.
    const bool ok = system.IsGeographic() ? centre.SetSystemLatLongHeight(y, x, kUnset)
                                          : centre.SetGrid(y, x, kUnset);
    double height = 0.0;
    if (ok) {
        (void)centre.GetLatLongHeight(m_centreLatitude, m_centreLongitude, height);
    }
}

CtCoordinateSystem CtCoordSysStore::GetSuggestedSystem() const
{
    if (!HasMapCentre()) {
        return GetDefaultSystem();
    }
    const double longitude = m_centreLongitude / kDegree;
    // Zones are 6° wide and count from 180° west: longitude 10° gives floor(190 / 6) + 1 = 32.
    // Exactly 180° would give 61, which the clamp brings back to 60.
    const int zone = std::clamp(static_cast<int>(std::floor((longitude + 180.0) / 6.0)) + 1, 1, 60);
    return CtCoordinateSystem::Utm(zone, m_centreLatitude >= 0.0);
}

std::vector<CtCoordSysStore::Entry> CtCoordSysStore::ListSystems(ListKind kind) const
{
    std::vector<Entry> entries;
    if (kind == ListKind::LocalSites) {
        for (const CtCoordinateSystem& site : m_localSites) {
            Entry entry;
            entry.id = QStringLiteral("LOCAL:") + site.GetName();
            entry.name = site.GetName();
            entry.localSite = true;
            CtPosition centre(site);
            // A site has no listed bounds of its own to test here, so the centre is converted into
            // it and the position is asked whether it is valid there.
            entry.atMapCentre =
                HasMapCentre()
                && centre.SetLatLongHeight(m_centreLatitude, m_centreLongitude, kUnset)
                && centre.IsValidInSystem();
            entries.push_back(entry);
        }
    } else {
        PJ_CONTEXT* context = CtProjContext::ForThisThread().Get();
        const PJ_TYPE type =
            kind == ListKind::Geographic ? PJ_TYPE_GEOGRAPHIC_2D_CRS : PJ_TYPE_PROJECTED_CRS;
        PROJ_CRS_LIST_PARAMETERS* parameters = proj_get_crs_list_parameters_create();
        // PROJ receives the address of the local variable, so `type` must live until the query
        // below has returned.
        parameters->types = &type;
        parameters->typesCount = 1;
        parameters->allow_deprecated = 0;
        int count = 0;
        PROJ_CRS_INFO** list =
            proj_get_crs_info_list_from_database(context, "EPSG", parameters, &count);
        proj_get_crs_list_parameters_destroy(parameters);
        const double lat = m_centreLatitude / kDegree;
        const double lon = m_centreLongitude / kDegree;
        // PROJ gives a null list on failure; the loop is then skipped and the result is empty.
        for (int i = 0; list != nullptr && i < count; ++i) {
            const PROJ_CRS_INFO* info = list[i];
            bool ok = false;
            Entry entry;
            entry.epsg = QString::fromLatin1(info->code).toInt(&ok);
            // Entries are identified by a numeric code, because MakeSystem parses the id as a
            // number. Other codes are left out.
            if (!ok) {
                continue;
            }
            entry.id = QStringLiteral("EPSG:") + QString::fromLatin1(info->code);
            entry.name = QString::fromUtf8(info->name);
            entry.geographic = kind == ListKind::Geographic;
            // The database's bounds are in degrees, hence the converted centre. Without a centre
            // the first test fails and the meaningless `lat` and `lon` go unused.
            entry.atMapCentre =
                HasMapCentre() && info->bbox_valid != 0
                && coordsys::InArea(info->west_lon_degree, info->south_lat_degree,
                                    info->east_lon_degree, info->north_lat_degree, lat, lon, 0.0);
            entries.push_back(entry);
        }
        proj_crs_info_list_destroy(list);
    }
    // Entries covering the centre come first, then names in the user's collation order. The stable
    // sort keeps entries with equal names in the order they were gathered.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.atMapCentre != b.atMapCentre) {
            return a.atMapCentre;
        }
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    return entries;
}

CtCoordinateSystem CtCoordSysStore::MakeSystem(const QString& id) const
{
    if (id.startsWith(QLatin1String("LOCAL:"))) {
        return GetLocalSite(id.mid(6));
    }
    if (id.startsWith(QLatin1String("EPSG:"))) {
        bool ok = false;
        // Text after the prefix that is not a number gives an undefined system, as does a number
        // FromEpsg refuses.
        const int code = id.mid(5).toInt(&ok);
        return ok ? CtCoordinateSystem::FromEpsg(code) : CtCoordinateSystem();
    }
    return {};
}

// Index of the site whose key matches, or -1. Creation replaces a site with the same key, so a
// name looks up the site last made under it.
int CtCoordSysStore::FindLocalSite(const QString& name) const
{
    const QString key = Key(name);
    for (std::size_t i = 0; i < m_localSites.size(); ++i) {
        if (Key(m_localSites[i].GetName()) == key) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool CtCoordSysStore::HasLocalSite(const QString& name) const
{
    return !name.trimmed().isEmpty() && FindLocalSite(name) >= 0;
}

CtCoordinateSystem CtCoordSysStore::GetLocalSite(const QString& name) const
{
    const int index = FindLocalSite(name);
    return index >= 0 ? m_localSites[static_cast<std::size_t>(index)] : CtCoordinateSystem();
}

bool CtCoordSysStore::CreateLocalSite(CtCoordinateSystem& system,
                                      const CtCoordinateSystem& base,
                                      const LocalSiteParameters& parameters,
                                      const QString& name)
{
    // Cleared before `base` is read, so the two must be different objects.
    system = CtCoordinateSystem();
    if (!m_open) {
        return false;
    }
    CtCoordinateSystem site = CtCoordinateSystem::LocalSite(base, parameters, name);
    if (!site.IsDefined()) {
        return false;
    }
    // The change is made on a copy and moved into place after the file is written; a failed write
    // leaves the members as they were.
    std::vector<CtCoordinateSystem> sites = m_localSites;
    const int index = FindLocalSite(name);
    if (index >= 0) {
        // Replacing in place keeps the site's position in the file.
        sites[static_cast<std::size_t>(index)] = site;
    } else {
        sites.push_back(site);
    }
    if (!WriteLocalSites(sites)) {
        return false;
    }
    m_localSites = std::move(sites);
    system = site;
    return true;
}

bool CtCoordSysStore::WriteLocalSites(const std::vector<CtCoordinateSystem>& sites) const
{
    // The folder is created on the first write rather than in Open; mkpath also succeeds when it
    // already exists.
    if (!QDir().mkpath(m_folder)) {
        return false;
    }
    QJsonArray array;
    for (const CtCoordinateSystem& site : sites) {
        array.append(site.ToRegistryText());
    }
    QJsonObject object;
    object.insert(QStringLiteral("sites"), array);
    // A failed write leaves the old sites in place.
    QString error;
    return plat::WriteFileAtomically(LocalSiteFile(),
                                     QJsonDocument(object).toJson(QJsonDocument::Indented), error);
}
