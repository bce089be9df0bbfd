/*
 * Keeps a list of waypoints in memory and backs it with two files: the waypoint file, which a save
 * replaces as a whole, and a scratch file, in which a single edit rewrites or appends one
 * fixed-size record. A deleted waypoint is only flagged and keeps its place, so an index stays
 * valid as the position in the vector and in the scratch file until the list is closed. New and
 * Open close the current list first, which may save it, then fill the list and write a fresh
 * scratch file. An import takes two calls: ImportAscii fills the list in memory, then FinishImport
 * writes the scratch file and, for a new list, creates the waypoint file. While m_loading is set,
 * Add neither touches the scratch file nor sends events, so whoever sets it must do both
 * afterwards.
 */
#include "views/waypoints/WaypointList.h"

#include "core/files/FileLocations.h"
#include "core/messages/FormatMessage.h"
#include "core/messages/Message.h"
#include "core/messages/Progress.h"
#include "core/messages/ResString.h"
#include "data/rvx/RVXDiskFile.h"
#include "data/rvx/RVXEndian.h"
#include "platform/kernel/AtomicFile.h"
#include "platform/kernel/Thread.h"
#include "resources/ResourceIds.h"
#include "views/waypoints/AsciiWaypointImporter.h"
#include "views/waypoints/WaypointFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstring>

namespace {

constexpr int kMessageCreateFailed = 5800;
// Scratch records are tiny beside this buffer, so a full rewrite gathers many of them into one
// write.
constexpr std::size_t kScratchBufferSize = std::size_t{64} * 1024;

using tScratchRecord = std::array<std::uint8_t, CWaypointList::kScratchRecordSize>;

// Packs a waypoint at fixed byte offsets: three doubles at 0, 8 and 16, the name at 24 to 44, the
// time at 45, the code at 53 and the deleted flag at 57. RewriteScratchRecord relies on the
// constant size to find a record by its index.
tScratchRecord MakeScratchRecord(const CWaypoint& waypoint)
{
    // Zero-filled, so a short name is padded with NULs: "Reef" takes bytes 24 to 27 and leaves 28
    // to 44 at zero.
    tScratchRecord bytes{};
    rvx::StoreLE<double>(bytes.data() + 0, waypoint.point.x);
    rvx::StoreLE<double>(bytes.data() + 8, waypoint.point.y);
    rvx::StoreLE<double>(bytes.data() + 16, waypoint.point.z);
    // A name of 21 bytes or more fills the field without a NUL.
    const std::string name =
        waypointfile::Utf8Prefix(waypoint.name, CWaypointList::kScratchNameSize);
    // The prefix never splits a character: if a two-byte character starts at the 21st byte of the
    // name, only 20 bytes are copied and byte 44 stays zero.
    std::memcpy(bytes.data() + 24, name.data(), name.size());
    const CtTime::StoredForm time = waypoint.time.ToStoredForm();
    std::memcpy(bytes.data() + 45, time.data(), time.size());
    rvx::StoreLE<std::int32_t>(bytes.data() + 53, waypoint.GetCode());
    bytes[57] = waypoint.IsDeleted() ? 1 : 0;
    return bytes;
}

void ShowError(const QString& text)
{
    CMessage::Error(text).Show();
}

/// The temporary file a save of the waypoint file at `path` writes beside
/// the file it replaces.
QString SavePathFor(const QString& path)
{
    // Save passes the same resolved target to the move, so the temporary file and the file it
    // replaces share one folder.
    const QString target = plat::ResolveWriteTarget(path);
    return QFileInfo(target).dir().filePath(QString::fromLatin1(CWaypointList::kSaveName));
}

/// Deletes what a save that was killed before its end left beside the
/// file: our own temporary file, by its one name (a folder of that name
/// stays).
void RemoveStaleSaveFile(const QString& path)
{
    static_cast<void>(QFile::remove(SavePathFor(path)));
}

}  // namespace

CWaypointList::CWaypointList(const tFileLocations& locations)
    : m_locations(locations)
{}

// Unsaved edits are dropped here and the scratch file goes with them; a caller that wants them
// kept must have called Close before.
CWaypointList::~CWaypointList()
{
    CloseFile();
}

QString CWaypointList::GetScratchPath() const
{
    return QDir(m_locations.GetDataDirectory()).filePath(QString::fromLatin1(kScratchName));
}

// A file that does not exist yet is judged by its folder alone. The folder must be writable even
// for a writable file, because a save creates its temporary file there.
bool CWaypointList::IsPathReadOnly(const QString& path)
{
    const QFileInfo file(path);
    if (file.exists() && !file.isWritable()) {
        return true;
    }
    const QFileInfo folder(file.absolutePath());
    return !folder.isDir() || !folder.isWritable();
}

// Answers for the template as well, tested before the range check. Deleted waypoints are handed
// out like live ones, so the caller has to look at the flag.
bool CWaypointList::GetWaypoint(CWaypoint& out, std::int32_t index) const
{
    if (index == kTemplateIndex) {
        out = m_template;
        return true;
    }
    if (index < 0 || index >= GetCount()) {
        return false;
    }
    out = m_waypoints[static_cast<std::size_t>(index)];
    return true;
}

std::optional<tPoint3> CWaypointList::GetWaypoint(std::int32_t index) const
{
    if (index < 0 || index >= GetCount()) {
        return std::nullopt;
    }
    return m_waypoints[static_cast<std::size_t>(index)].point;
}

// Gives the copy the next free index, whatever index the argument carries. The scratch record is
// written before the list changes, so a failure there leaves the list and its count as they were.
bool CWaypointList::Add(const CWaypoint& waypoint)
{
    plat::AssertUiThread();
    CWaypoint added(waypoint);
    added.index = GetCount();
    if (!m_loading && !AppendScratchRecord(added)) {
        return false;
    }
    if (!added.IsDeleted()) {
        ++m_liveCount;
    }
    m_waypoints.push_back(added);
    m_modified = true;
    if (!m_loading) {
        Notify(kEventAdded, added.index);
    }
    return true;
}

// The waypoint's own index picks the entry to replace. An unchanged waypoint succeeds without a
// scratch write, an event or the modified flag.
bool CWaypointList::Update(const CWaypoint& waypoint)
{
    plat::AssertUiThread();
    const std::int32_t index = waypoint.index;
    if (index < 0 || index >= GetCount()) {
        return false;
    }
    CWaypoint& stored = m_waypoints[static_cast<std::size_t>(index)];
    if (stored.IsSameAs(waypoint)) {
        return true;
    }
    // Compared before the entry is overwritten, while the old flag is still known. An update can
    // also bring a deleted waypoint back, which adds one to the count.
    if (stored.IsDeleted() != waypoint.IsDeleted()) {
        m_liveCount += waypoint.IsDeleted() ? -1 : 1;
    }
    stored = waypoint;
    // A failed rewrite leaves the change in memory; the next save keeps it.
    static_cast<void>(RewriteScratchRecord(stored));
    m_modified = true;
    Notify(kEventChanged, index);
    return true;
}

bool CWaypointList::Delete(std::int32_t index)
{
    plat::AssertUiThread();
    if (index < 0 || index >= GetCount()) {
        return false;
    }
    CWaypoint& stored = m_waypoints[static_cast<std::size_t>(index)];
    // Deleting a waypoint twice must not lower the live count twice.
    if (!stored.IsDeleted()) {
        --m_liveCount;
    }
    stored.SetDeleted(true);
    // As in Update: memory keeps the change when the scratch file fails.
    static_cast<void>(RewriteScratchRecord(stored));
    m_modified = true;
    Notify(kEventDeleted, index);
    return true;
}

// Others may still read the file while it is held, but not write to it.
bool CWaypointList::OpenHeld(const QString& path)
{
    return m_file.Open(path, plat::FileAccess::Read, plat::FileShare::DenyWrite);
}

bool CWaypointList::New(const QString& path)
{
    plat::AssertUiThread();
    if (m_open && !Close()) {
        return false;
    }
    if (!m_file.Open(path, plat::FileAccess::ReadWrite, plat::FileShare::DenyWrite,
                     plat::FileDisposition::CreateAlways)) {
        ShowError(LoadResString(kMessageCreateFailed));
        return false;
    }
    m_modified = false;
    m_liveCount = 0;
    Notify(kEventFilling, -1);
    // Path and open flag come before the next steps: the scratch header contains the path, and
    // Save refuses a list that is not open or has no path.
    m_path = path;
    m_open = true;
    static_cast<void>(WriteScratchFile(nullptr));
    m_readOnly = IsPathReadOnly(path);
    Notify(kEventOpened, -1);
    if (!m_readOnly) {
        // A failed save has shown its message; the list stays open.
        static_cast<void>(Save());
    }
    return true;
}

bool CWaypointList::Open(const QString& path)
{
    plat::AssertUiThread();
    if (m_open && !Close()) {
        return false;
    }
    m_readOnly = IsPathReadOnly(path);
    tRVXDiskFile disk;
    // Two handles on the same file: m_file keeps other writers out for as long as the list is
    // open, while disk serves only this read. Both ask for read access alone, so neither shuts the
    // other out.
    if (!OpenHeld(path) || !disk.Open(path, plat::FileAccess::Read, plat::FileShare::DenyWrite)) {
        static_cast<void>(m_file.Close());
        m_readOnly = false;
        ShowError(LoadResString(str::kMessageOpenFailed));
        return false;
    }
    // The range is the file length in bytes, since the reader moves the progress by file position.
    CProgress progress(nullptr, static_cast<double>(disk.GetLength()));
    progress.SetCaption(
        FormatMessage(LoadResString(str::kCaptionReadingWaypoints), {QFileInfo(path).fileName()}));
    progress.DisableCancel();

    m_open = true;
    m_modified = false;
    m_liveCount = 0;
    Notify(kEventFilling, -1);
    std::int32_t status = 0;
    {
        m_loading = true;
        CWaypointFileReader reader(disk, *this, &progress);
        status = reader.ReadAll();
        m_loading = false;
    }
    static_cast<void>(disk.Close());
    if (status != 0) {
        progress.End();
        if (status != waypointfile::kStatusCancelled) {
            // A cancelled read ends silently; two statuses mean that the file is not a waypoint
            // file, and other failures get the general message.
            const bool notWaypoints = status == waypointfile::kStatusNotWaypointFile
                                      || status == static_cast<std::int32_t>(0x81060006u);
            ShowError(LoadResString(notWaypoints ? str::kMessageNotWaypointFile
                                                 : str::kMessageWaypointsUnread));
        }
        // Cleared before CloseFile, which then leaves the scratch file alone: this read has not
        // written one yet. CloseFile still drops the waypoints read before the failure.
        m_open = false;
        m_readOnly = false;
        CloseFile();
        return false;
    }
    m_path = path;
    // The file is held against other writers now: a temporary file of its
    // save still there was left by a save that never ended.
    RemoveStaleSaveFile(path);
    static_cast<void>(WriteScratchFile(&progress));
    progress.End();
    // Add set the flag for every waypoint read, though the list now matches its file.
    m_modified = false;
    m_open = true;
    Notify(kEventOpened, -1);
    return true;
}

bool CWaypointList::Save()
{
    plat::AssertUiThread();
    if (!m_open || m_path.isEmpty()) {
        return false;
    }
    // The new file is written beside the one it replaces and moved over it
    // only when whole: until then the old file stays open, locked and as it
    // was, and so do the scratch file and the modified flag.
    const QString target = plat::ResolveWriteTarget(m_path);
    const QString temporary = SavePathFor(m_path);
    // CreateNew below fails if the name is taken, so a leftover has to go first.
    RemoveStaleSaveFile(m_path);
    tRVXDiskFile disk;
    if (!disk.Open(temporary, plat::FileAccess::ReadWrite, plat::FileShare::DenyAll,
                   plat::FileDisposition::CreateNew)) {
        ShowError(LoadResString(str::kMessageSaveFailed));
        return false;
    }
    std::int32_t status = 0;
    {
        CWaypointFileWriter writer(disk, *this, nullptr);
        status = writer.Run();
    }
    // The data is flushed to disk before the move, so that the old file is not replaced by one
    // whose content could still be lost.
    const bool synced = disk.SyncData();
    const bool closed = disk.Close();
    // A failed flush or close turns a successful write into an error; an error from the writer
    // itself is kept, since it decides the message below.
    if (status >= 0 && (!synced || !closed)) {
        status = rvx::kStatusBodyWrite;
    }
    if (status < 0) {
        static_cast<void>(QFile::remove(temporary));
        ShowError(LoadResString(status == tRecordPump::kStatusUnexpectedAnswer
                                    ? str::kMessageWaypointsNotWritten
                                    : str::kMessageSaveFailed));
        return false;
    }
    QString error;
    if (!plat::MoveFileAtomically(temporary, target, error)) {
        static_cast<void>(QFile::remove(temporary));
        ShowError(LoadResString(str::kMessageWaypointsNotReplaced));
        return false;
    }
    m_modified = false;
    // m_file still refers to the replaced file, so it is closed and the new one opened in its
    // place. A failure to reopen does not undo the save, hence the result stays true.
    static_cast<void>(m_file.Close());
    if (!OpenHeld(m_path)) {
        // Saved, but no longer held against other writers.
        ShowError(LoadResString(str::kMessageSaveFailed));
    }
    return true;
}

// Saves a modified list first unless it is read-only, in which case its edits are dropped. False
// means that the list is still open and unchanged, and callers stop there.
bool CWaypointList::Close()
{
    plat::AssertUiThread();
    if (m_open && m_modified && !m_readOnly && !Save()) {
        // The edits stay: in memory, in the scratch file and as modified.
        return false;
    }
    CloseFile();
    return true;
}

void CWaypointList::CloseFile()
{
    Notify(kEventClosing, -1);
    m_waypoints.clear();
    m_liveCount = 0;
    m_modified = false;
    // Only an open list owns the scratch file; without this test a failed Open would delete it as
    // well.
    if (m_open) {
        static_cast<void>(QFile::remove(GetScratchPath()));
    }
    static_cast<void>(m_file.Close());
    m_open = false;
    m_path.clear();
    Notify(kEventClosed, -1);
}

bool CWaypointList::ImportAscii(const QString& path,
                                bool append,
                                const CtCoordinateSystem& system,
                                const CtTimeZone& zone,
                                QObject* owner)
{
    plat::AssertUiThread();
    // Nothing to append to: the file is not read, nor the user asked.
    if (append && !m_open) {
        return false;
    }
    // The whole file is read before the list changes: a file that fails
    // half-way leaves nothing behind, neither here nor in the scratch file.
    std::vector<CWaypoint> imported;
    {
        CAsciiWaypointImporter importer(owner, zone);
        if (!importer.Run(path, system, imported)) {
            return false;
        }
    }
    // The old list is closed only after the import has been read, so a bad import file costs the
    // user nothing. If its save fails, the import is given up and the old list stays.
    if (!append) {
        if (m_open && !Close()) {
            return false;
        }
        m_open = true;
        // With no path yet, Save refuses the list until FinishImport has set one.
        m_path.clear();
        m_modified = false;
        m_readOnly = false;
        m_liveCount = 0;
        Notify(kEventFilling, -1);
    }
    m_loading = true;
    for (const CWaypoint& waypoint : imported) {
        // Nothing can fail while loading: no scratch record is written.
        static_cast<void>(Add(waypoint));
    }
    m_loading = false;
    m_modified = true;
    return true;
}

// Second half of an import, to be called after ImportAscii succeeded. When appending, accepted and
// path are ignored. The list stays marked as modified, so a later save or Close writes the
// imported waypoints out.
bool CWaypointList::FinishImport(bool append, bool accepted, const QString& path)
{
    plat::AssertUiThread();
    if (append) {
        static_cast<void>(WriteScratchFile(nullptr));
        // The appended waypoints were added without events; this pair is what tells listeners
        // about them.
        Notify(kEventClosed, -1);
        Notify(kEventOpened, -1);
        return true;
    }
    // A declined import counts as success: the imported waypoints are dropped and no file is
    // created.
    if (!accepted) {
        CloseFile();
        return true;
    }
    if (!m_file.Open(path, plat::FileAccess::ReadWrite, plat::FileShare::DenyWrite,
                     plat::FileDisposition::CreateAlways)) {
        ShowError(LoadResString(kMessageCreateFailed));
        // A list without a file could be neither saved nor closed.
        CloseFile();
        return false;
    }
    m_path = path;
    m_readOnly = IsPathReadOnly(path);
    static_cast<void>(WriteScratchFile(nullptr));
    Notify(kEventOpened, -1);
    return true;
}

// Rewrites the scratch file from memory: a header, then one record per waypoint in index order,
// deleted ones included.
bool CWaypointList::WriteScratchFile(CProgress* progress)
{
    plat::File file;
    if (!file.Open(GetScratchPath(), plat::FileAccess::Write, plat::FileShare::DenyAll,
                   plat::FileDisposition::CreateAlways)
        || !file.SetBufferSize(kScratchBufferSize)) {
        return false;
    }
    QByteArray header;
    header.append(static_cast<char>(0xEF));
    header.append("larun");
    header.append(static_cast<char>(kScratchVersion & 0xff));
    header.append(static_cast<char>(kScratchVersion >> 8));
    header.append(m_path.toUtf8());
    header.append('\0');
    bool written = file.Write(header.constData(), static_cast<std::size_t>(header.size()));
    // The header varies with the path: a path of 20 UTF-8 bytes gives 1 + 5 + 2 + 20 + 1 = 29, so
    // record 2 starts at 29 + 2 * kScratchRecordSize. RewriteScratchRecord needs this value.
    m_headerSize = header.size();
    for (std::size_t i = 0; written && i < m_waypoints.size(); ++i) {
        if (progress != nullptr) {
            // Keeps the dialog answering; the write itself goes on.
            static_cast<void>(progress->IsCancelled());
        }
        const tScratchRecord record = MakeScratchRecord(m_waypoints[i]);
        written = file.Write(record.data(), record.size());
    }
    // Close comes first in the expression so that the file is closed even after a failed write.
    return file.Close() && written;
}

bool CWaypointList::RewriteScratchRecord(const CWaypoint& waypoint)
{
    plat::File file;
    // Only an existing file is opened: a new one would have neither the header nor the other
    // records.
    if (!file.Open(GetScratchPath(), plat::FileAccess::Write, plat::FileShare::DenyAll,
                   plat::FileDisposition::OpenExisting)) {
        return false;
    }
    const tScratchRecord record = MakeScratchRecord(waypoint);
    const bool written = file.WriteAt(m_headerSize + waypoint.index * kScratchRecordSize,
                                      record.data(), record.size());
    return file.Close() && written;
}

bool CWaypointList::AppendScratchRecord(const CWaypoint& waypoint)
{
    plat::File file;
    if (!file.Open(GetScratchPath(), plat::FileAccess::ReadWrite, plat::FileShare::DenyAll,
                   plat::FileDisposition::OpenAlways)) {
        return false;
    }
    // The end of the file is where the record of the next index belongs, provided the header and a
    // whole record for each earlier waypoint are in place.
    const std::int64_t end = file.Size();
    const tScratchRecord record = MakeScratchRecord(waypoint);
    if (end < 0 || !file.WriteAt(end, record.data(), record.size())) {
        // Nothing of a half-written record stays behind.
        static_cast<void>(file.Seek(std::max<std::int64_t>(end, 0)));
        static_cast<void>(file.SetEndOfFile());
        static_cast<void>(file.Close());
        return false;
    }
    return file.Close();
}
