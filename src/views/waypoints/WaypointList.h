#pragma once

#include "data/selection/SelectableWaypoints.h"
#include "platform/kernel/File.h"
#include "views/waypoints/Waypoint.h"

#include <QString>

#include <cstdint>
#include <vector>

class CProgress;
class CtCoordinateSystem;
class CtTimeZone;
class QObject;
class tFileLocations;

/// The one open waypoint file. Its waypoints are held in memory, every
/// change is mirrored at once into a scratch file of fixed records in the
/// data folder ("wdvel~wp.dat"), and the waypoint file itself is written
/// only by Save (and by Close when modified). While open, the waypoint file
/// is held open for reading, denying writes to the program's other opens.
///
/// Events (code, index), the index -1 where none applies:
///
/// | code | when |
/// |---|---|
/// | 0 | the list is about to be filled |
/// | 1 | waypoint index added |
/// | 2 | waypoint index changed |
/// | 3 | waypoint index deleted |
/// | 5 | a file is open and the list complete |
/// | 6 | the list is about to close |
/// | 7 | the list is closed |
///
/// Failures are shown as error boxes (CMessage). User-interface thread.
class CWaypointList : public tSelectableWaypoints
{
public:
    static constexpr std::int32_t kEventFilling = 0;
    static constexpr std::int32_t kEventAdded = 1;
    static constexpr std::int32_t kEventOpened = 5;
    static constexpr std::int32_t kEventClosed = 7;

    /// The index that GetWaypoint answers with the template waypoint.
    static constexpr std::int32_t kTemplateIndex = -2;

    /// The scratch file's name and its layout.
    static constexpr const char* kScratchName = "wdvel~wp.dat";
    static constexpr std::uint16_t kScratchVersion = 0x0221;
    static constexpr std::int64_t kScratchRecordSize = 58;
    static constexpr std::size_t kScratchNameSize = 21;
    /// The temporary file a save writes beside the waypoint file.
    static constexpr const char* kSaveName = "~~988xyz.tmp";

    /// The data folder is the locations' data directory at the time of use.
    explicit CWaypointList(const tFileLocations& locations);
    ~CWaypointList() override;

    CWaypointList(const CWaypointList&) = delete;
    CWaypointList& operator=(const CWaypointList&) = delete;

    /// A copy of waypoint index into out (kTemplateIndex: the template);
    /// false, out unchanged, for no such waypoint.
    [[nodiscard]] bool GetWaypoint(CWaypoint& out, std::int32_t index) const;
    [[nodiscard]] std::optional<tPoint3> GetWaypoint(std::int32_t index) const override;

    /// Appends the waypoint with the next index. Outside a load its scratch
    /// record is written first; when that fails nothing changes.
    [[nodiscard]] bool Add(const CWaypoint& waypoint);
    /// Replaces the waypoint of the same index; nothing happens when the two
    /// are the same (CWaypoint::IsSameAs). False for no such index.
    bool Update(const CWaypoint& waypoint);
    /// Marks the waypoint deleted; it keeps its place. False for no such index.
    bool Delete(std::int32_t index);

    /// Closes an open file (saving it when modified), creates the file at
    /// path and opens the empty list on it; unless the path is read-only the
    /// new file is saved at once. False, with a message, when it could not be
    /// created: the list stays closed.
    bool New(const QString& path);
    /// Closes an open file (saving it when modified) and reads the file at
    /// path, with a progress dialog. False, with a message, when it could
    /// not be opened or read: the list stays closed.
    bool Open(const QString& path);
    /// Writes the live waypoints over the waypoint file through a temporary
    /// file beside it. On failure a message is shown and everything stays:
    /// the file as it was (still held open), the scratch file, the flag.
    bool Save();
    /// Saves when open, modified and not read-only, then closes. When that
    /// save fails (its message was shown) the list stays open as it was and
    /// the answer is false.
    bool Close();
    /// Closes without saving and deletes the scratch file.
    void CloseFile();

    /// Reads the ASCII waypoint list at path (coordinates in `system`,
    /// dated lines in `zone`) and, only when the whole file was read, takes
    /// its waypoints: appended to the open list (not yet in the scratch
    /// file, no events; FinishImport follows), or, when not appending, as
    /// the content of a new list without a path, the open file closed
    /// first (saved when modified). On failure a message was shown and the
    /// list is as it was; appending without an open list is false at once,
    /// the file neither read nor asked about.
    [[nodiscard]] bool ImportAscii(const QString& path,
                                   bool append,
                                   const CtCoordinateSystem& system,
                                   const CtTimeZone& zone,
                                   QObject* owner);
    /// Ends an import. Appended: the scratch file is written anew, then
    /// events 7 and 5. A new list: unless `accepted` it is closed (the
    /// waypoints are dropped); otherwise the file at path is created and
    /// held, the scratch file written and event 5 sent; the list stays
    /// modified until saved. False when the new file could not be created:
    /// a message was shown and the list closed.
    bool FinishImport(bool append, bool accepted, const QString& path);

    [[nodiscard]] const QString& GetPath() const { return m_path; }
    [[nodiscard]] bool IsOpen() const { return m_open; }
    [[nodiscard]] bool IsModified() const { return m_modified; }
    [[nodiscard]] bool IsReadOnly() const { return m_readOnly; }
    [[nodiscard]] std::int32_t GetLiveCount() const { return m_liveCount; }
    [[nodiscard]] std::int32_t GetCount() const
    {
        return static_cast<std::int32_t>(m_waypoints.size());
    }

    /// The scratch file's path in the data folder.
    [[nodiscard]] QString GetScratchPath() const;
    /// A path counts as read-only when the file exists and cannot be
    /// written, or its folder cannot be written (a save replaces the file
    /// from beside it).
    [[nodiscard]] static bool IsPathReadOnly(const QString& path);

private:
    [[nodiscard]] bool WriteScratchFile(CProgress* progress);
    [[nodiscard]] bool RewriteScratchRecord(const CWaypoint& waypoint);
    [[nodiscard]] bool AppendScratchRecord(const CWaypoint& waypoint);
    [[nodiscard]] bool OpenHeld(const QString& path);

    QString m_path;
    plat::File m_file;
    std::int64_t m_headerSize = 0;
    std::vector<CWaypoint> m_waypoints;
    bool m_modified = false;
    bool m_open = false;
    std::int32_t m_liveCount = 0;
    bool m_readOnly = false;
    bool m_loading = false;
    const tFileLocations& m_locations;
    CWaypoint m_template;
};
