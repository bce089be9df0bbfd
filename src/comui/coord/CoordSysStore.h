#pragma once

#include "comui/coord/CoordinateSystem.h"
#include "comui/coord/LocalSiteParameters.h"
#include "platform/kernel/Unset.h"

#include <QString>

#include <vector>

/// The coordinate-system store: the systems the user can choose from (those
/// of the PROJ EPSG database and the local sites made here), the default
/// system, and the local sites themselves, kept in a file of their own.
///
/// User-interface thread. The systems it makes may be used on any thread.
class CtCoordSysStore
{
public:
    /// One system of the lists.
    struct Entry
    {
        QString id;    ///< "EPSG:32633", or "LOCAL:" and the site's name
        QString name;  ///< the name shown
        int epsg = 0;
        bool geographic = false;
        bool localSite = false;
        bool atMapCentre = false;  ///< its area of use holds the map centre
    };

    enum class ListKind
    {
        Geographic,
        Projected,
        LocalSites,
    };

    CtCoordSysStore() = default;

    /// Opens the store: checks that the PROJ database answers and reads the
    /// local sites from "LocalSites.json" in `folder` (default: the
    /// program's data folder below $XDG_DATA_HOME). False with a text for
    /// the user when the database cannot be used or the local-site file
    /// cannot be read; the file is then left as it is.
    [[nodiscard]] bool Open(QString& errorText, const QString& folder = {});
    [[nodiscard]] bool IsOpen() const { return m_open; }

    /// Path of the PROJ database, and the folder of the store's own files.
    [[nodiscard]] QString GetDatabaseText() const { return m_databasePath; }
    [[nodiscard]] QString GetFolderText() const { return m_folder; }

    /// The system used when none has been chosen: WGS 84 latitude and
    /// longitude.
    [[nodiscard]] CtCoordinateSystem GetDefaultSystem() const;

    /// The centre of the map, given as display coordinates (x the easting or
    /// longitude, y the northing or latitude, radians) of `system`. Lists
    /// then mark the systems that cover it, and GetSuggestedSystem answers
    /// its UTM zone. Unset or unconvertible input forgets the centre.
    void SetMapCentre(double x, double y, const CtCoordinateSystem& system);
    [[nodiscard]] bool HasMapCentre() const { return IsSet(m_centreLatitude); }
    /// The WGS 84 UTM zone of the map centre; the default system without one.
    [[nodiscard]] CtCoordinateSystem GetSuggestedSystem() const;

    /// The systems of a kind, sorted by name; with a map centre the ones
    /// that cover it come first.
    [[nodiscard]] std::vector<Entry> ListSystems(ListKind kind) const;
    /// The system of an entry id; undefined for an unknown id.
    [[nodiscard]] CtCoordinateSystem MakeSystem(const QString& id) const;

    /// A local site of this name exists (names compare without regard to
    /// case or surrounding spaces).
    [[nodiscard]] bool HasLocalSite(const QString& name) const;
    [[nodiscard]] CtCoordinateSystem GetLocalSite(const QString& name) const;

    /// Makes the local site `name` over the projected system `base` with the
    /// calibration, keeps it (replacing one of the same name) and writes the
    /// local-site file. False, with `system` undefined and nothing stored,
    /// when the store is not open, the name is empty, the base is not a
    /// plain projected system, the parameters are unusable or the file
    /// cannot be written.
    [[nodiscard]] bool CreateLocalSite(CtCoordinateSystem& system,
                                       const CtCoordinateSystem& base,
                                       const LocalSiteParameters& parameters,
                                       const QString& name);

private:
    [[nodiscard]] QString LocalSiteFile() const;
    [[nodiscard]] bool WriteLocalSites(const std::vector<CtCoordinateSystem>& sites) const;
    [[nodiscard]] int FindLocalSite(const QString& name) const;

    bool m_open = false;
    QString m_databasePath;
    QString m_folder;
    std::vector<CtCoordinateSystem> m_localSites;
    double m_centreLatitude = kUnset;  // WGS 84, radians
    double m_centreLongitude = kUnset;
};
