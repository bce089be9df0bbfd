/*
 * Runs the waypoint file commands and hands their work to the one waypoint list. Opening and
 * creating a file share one path: QueryClose closes the windows and the old file, the list takes
 * the new one, then Waypoint Properties is shown and the path is stored in the registry. Windows
 * are reached only through the callbacks of m_windows and are not owned here. An unattended end
 * writes an unsaved entry to a file, which the next start reads back. The map update lock follows
 * m_positionFromSelection.
 */
#include "views/ui/waypoints/WaypointManager.h"

#include "comui/app/Registry.h"
#include "comui/ui/SelectCoordSys.h"
#include "core/files/FileLocations.h"
#include "core/files/SelectedFiles.h"
#include "core/messages/FormatMessage.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/TimeManager.h"
#include "core/text/TextHelpers.h"
#include "data/selection/SelectionManager.h"
#include "gui/FileDialogs.h"
#include "mapview/MapState.h"
#include "platform/kernel/Thread.h"
#include "platform/user/MessageBox.h"
#include "platform/user/WaitCursor.h"
#include "resources/ResourceIds.h"
#include "views/ui/waypoints/WaypointManagerView.h"
#include "views/waypoints/KeptWaypoint.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kCoordSysHelp = 104;
constexpr int kCoordSysTemplate = 7000;
constexpr int kExtensionWaypoints = 7025;

tFileLocations& Locations()
{
    return GetCommonSettings().GetFileLocations();
}

void LoadLocations()
{
    Locations().Load(GetRegistry());
}

// The same file: both paths resolved (symbolic links followed), compared
// with case.
bool IsSameFile(const QString& a, const QString& b)
{
    // Without this test two empty paths would compare equal below.
    if (a.isEmpty() || b.isEmpty()) {
        return false;
    }
    // canonicalFilePath gives an empty string for a file that does not exist, so a pair with a
    // missing file is compared by absolute path instead; two different missing files would
    // otherwise look the same.
    const QString first = QFileInfo(a).canonicalFilePath();
    const QString second = QFileInfo(b).canonicalFilePath();
    return first.isEmpty() || second.isEmpty()
               ? QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath()
               : first == second;
}

QString LastWaypointPath()
{
    const tSelectedFiles& files = Locations().GetLastWaypointFiles();
    return files.GetCount() > 0 ? files.GetFirstPath() : QString();
}

// Whether the path's folder is there to start a file dialog in.
bool IsFolderThere(const QString& path)
{
    // Only the folder has to exist: the last file may have been moved or deleted, and its folder
    // still serves as a start.
    return !path.isEmpty() && QFileInfo(QFileInfo(path).absolutePath()).isDir();
}

}  // namespace

CWaypointManager::CWaypointManager(tWaypointWindows windows, QWidget* owner)
    : m_windows(std::move(windows))
    , m_owner(owner)
    , m_list(std::make_unique<CWaypointList>(Locations()))
{}

CWaypointManager::~CWaypointManager()
{
    // The map lock is the open dialog's while it lives: it gives it back as
    // it goes, so the flag alone is left here.
    DetachSelection();
}

// The selection is not owned, so DetachSelection must run before it is destroyed. The view copies
// this pointer when it is made, so the selection has to be attached before Waypoint Properties
// opens.
void CWaypointManager::AttachSelection(CSelectionManager& selection)
{
    m_selection = &selection;
    m_selectionSubscription = selection.GetSelectionNotifier().SubscribeScoped(
        this, &CWaypointManager::OnSelectionChanged);
}

void CWaypointManager::DetachSelection()
{
    m_selectionSubscription.Reset();
    m_selection = nullptr;
}

// An unset callback counts as a closed window; calling an empty std::function would throw.
bool CWaypointManager::IsWindowOpen(int kind) const
{
    return m_windows.isOpen && m_windows.isOpen(kind);
}

tWaypointDialogTarget* CWaypointManager::GetOpenDialog(int kind) const
{
    if (!IsWindowOpen(kind) || !m_windows.window) {
        return nullptr;
    }
    // The callback hands out a plain widget. The cast gives null for a window without the dialog
    // interface, which CloseWaypointWindows then closes through its callback.
    return dynamic_cast<tWaypointDialogTarget*>(m_windows.window(kind));
}

bool CWaypointManager::IsDialogOpen() const
{
    return IsWindowOpen(kNewWaypoint) || IsWindowOpen(kEditWaypoint);
}

bool CWaypointManager::OpenWindow(int kind)
{
    return m_windows.open && m_windows.open(kind);
}

bool CWaypointManager::ShowWaypointWindow()
{
    return OpenWindow(kWaypointProperties);
}

// Stores the path as the only entry of the last waypoint files, so LastWaypointPath returns it for
// the next file dialog.
void CWaypointManager::RememberPath(const QString& path)
{
    tSelectedFiles files;
    files.SetFiles({path});
    Locations().SetLastWaypointFiles(files.ToText());
    // Only where the user works next time: nothing to tell when it fails.
    static_cast<void>(Locations().Save(GetRegistry()));
}

// The old file is closed before the new one is tried, so a file that fails to open does not bring
// the old one back. The window comes last, because its view is made only while the list is open.
bool CWaypointManager::OpenPath(const QString& path, QWidget* owner)
{
    if (!QueryClose(owner, false)) {
        return false;
    }
    if (!m_list->Open(path) || !m_list->IsOpen()) {
        return false;
    }
    static_cast<void>(ShowWaypointWindow());
    RememberPath(path);
    return true;
}

bool CWaypointManager::OnOpenWaypointFile(QWidget* owner)
{
    plat::AssertUiThread();
    LoadLocations();
    tLarunSelectWaypointFileDialog dialog(owner);
    const QString last = LastWaypointPath();
    if (IsFolderThere(last)) {
        dialog.SetRecentPaths({last});
    } else {
        dialog.SetInitialFolder(Locations().GetDataDirectory());
    }
    if (dialog.DoModal() != QDialog::Accepted) {
        return false;
    }
    const QString path = dialog.GetPathName();
    // Compared before OpenPath, which would ask to close the very file just chosen again.
    if (m_list->IsOpen() && IsSameFile(path, m_list->GetPath())) {
        return false;
    }
    return OpenPath(path, owner);
}

bool CWaypointManager::OnNewWaypointFile(QWidget* owner)
{
    plat::AssertUiThread();
    LoadLocations();
    QString folder = Locations().GetDataDirectory();
    const QString last = LastWaypointPath();
    if (IsFolderThere(last)) {
        folder = QFileInfo(last).absolutePath();
    }
    const QString suggested =
        m_namer.MakeUniqueName(QDir(folder).filePath(QStringLiteral("x")),
                               GetCommonSettings().GetDisplayStyle().GetWaypointNameLetter(),
                               LoadResString(kExtensionWaypoints));
    tLarunNewWaypointFileDialog dialog(owner);
    if (!suggested.isEmpty()) {
        dialog.SetRecentPaths({suggested});
    } else {
        dialog.SetInitialFolder(folder);
    }
    // The close question waits until a name is chosen, so cancelling the file dialog leaves the
    // open file and its windows alone. Either refusal steps the namer back.
    if (dialog.DoModal() != QDialog::Accepted || !QueryClose(owner, false)) {
        m_namer.StepBackLetter();
        return false;
    }
    const QString path = dialog.GetPathName();
    if (!m_list->New(path)) {
        return false;
    }
    static_cast<void>(ShowWaypointWindow());
    RememberPath(path);
    return true;
}

// Each step runs only when the one before it agreed: the dialogs, then the question about
// read-only changes, then the file. The answer is true in every case and does not tell whether the
// file closed.
bool CWaypointManager::OnCloseWaypointFile(QWidget* owner)
{
    plat::AssertUiThread();
    if (CloseWaypointWindows() && ConfirmDropReadOnly(owner) && m_list->IsOpen()) {
        // A failed save says so itself; the file then stays open.
        static_cast<void>(m_list->Close());
    }
    return true;
}

bool CWaypointManager::CloseWaypointWindows()
{
    bool answer = true;
    for (const int kind : {kNewWaypoint, kEditWaypoint}) {
        if (tWaypointDialogTarget* dialog = GetOpenDialog(kind)) {
            answer = dialog->Close();
        } else if (IsWindowOpen(kind) && m_windows.close) {
            answer = m_windows.close(kind);
        }
    }
    // A dialog that stays open keeps its owner, Waypoint Properties.
    if (answer && IsWindowOpen(kWaypointProperties) && m_windows.close) {
        static_cast<void>(m_windows.close(kWaypointProperties));
    }
    return answer;
}

// Only an open, modified, read-only file needs the question: a writable one is saved as it closes,
// and an unmodified one has nothing to lose.
bool CWaypointManager::ConfirmDropReadOnly(QWidget* owner) const
{
    if (!m_list->IsOpen() || !m_list->IsModified() || !m_list->IsReadOnly()) {
        return true;
    }
    const QString text =
        FormatMessage(LoadResString(str::kQuestionDropReadOnlyWaypoints), {m_list->GetPath()});
    return CMessage::WarningQuestion(text, owner).Show() == plat::IDYES;
}

// Silent skips just the first question: a dialog may still refuse to close, and a modified
// read-only file still asks. True means that no file is open any more; a list that cannot close,
// as after a failed save, gives false.
bool CWaypointManager::QueryClose(QWidget* owner, bool silent)
{
    plat::AssertUiThread();
    if (!m_list->IsOpen()) {
        return true;
    }
    if (!silent) {
        const QString text =
            FormatMessage(LoadResString(str::kQuestionCloseWaypointFile), {m_list->GetPath()});
        if (CMessage::WarningQuestion(text, owner).Show() != plat::IDYES) {
            return false;
        }
    }
    if (!CloseWaypointWindows() || !ConfirmDropReadOnly(owner)) {
        return false;
    }
    return m_list->Close();
}

// Settles the changes without closing the file or its windows. Cancel and a failed save both
// answer false; No answers true and leaves the changes unsaved.
bool CWaypointManager::QueryEndSession(QWidget* owner)
{
    if (!m_list->IsOpen() || !m_list->IsModified()) {
        return true;
    }
    const QString text =
        FormatMessage(LoadResString(str::kQuestionSaveChanges), {m_list->GetPath(), QString()});
    switch (CMessage::Question(text, owner, true).Show()) {
    case plat::IDCANCEL:
        return false;
    case plat::IDYES:
        return m_list->Save();
    default:
        return true;
    }
}

CWaypointManagerView* CWaypointManager::GetView() const
{
    return m_windows.view ? dynamic_cast<CWaypointManagerView*>(m_windows.view(kWaypointProperties))
                          : nullptr;
}

QString CWaypointManager::KeptWaypointPath() const
{
    // The folder comes from the list's scratch path, so EndUnattended and OfferKeptWaypoint arrive
    // at the same file.
    return QFileInfo(m_list->GetScratchPath()).dir().filePath(QString::fromLatin1(kKeptName));
}

void CWaypointManager::EndUnattended()
{
    plat::AssertUiThread();
    const CWaypointManagerView* view = GetView();
    for (const int kind : {kEditWaypoint, kNewWaypoint}) {
        tWaypointDialogTarget* dialog = GetOpenDialog(kind);
        if (dialog == nullptr) {
            continue;
        }
        // Read before the dialog closes, while the view's current waypoint is still the one being
        // edited. Without a view it is -1, and the next start offers the entry as a new waypoint.
        const std::int32_t place = view != nullptr ? view->GetCurrentPlace() : -1;
        std::optional<tKeptWaypoint> kept = dialog->CloseUnattended();
        if (!kept || !m_list->IsOpen()) {
            continue;
        }
        kept->file = m_list->GetPath();
        // A new waypoint has no row yet. For an edited one the number counts only rows shown: the
        // third row is kept as 2, whatever its index in the list.
        kept->liveIndex = kept->newWaypoint ? -1 : place;
        const QString path = KeptWaypointPath();
        QString reason;
        if (!WriteKeptWaypoint(path, *kept, &reason)) {
            // Shown to no one waiting: the unattended end's boxes go to
            // standard error.
            (void)CMessage::Error(FormatMessage(LoadResString(str::kMessageWaypointNotKept),
                                                {kept->file, path, reason}),
                                  m_owner)
                .Show();
        }
    }
    if (IsWindowOpen(kWaypointProperties) && m_windows.close) {
        static_cast<void>(m_windows.close(kWaypointProperties));
    }
    if (!m_list->IsOpen()) {
        return;
    }
    if (m_list->IsReadOnly()) {
        // No save can keep its changes; the question would only have let
        // them go.
        m_list->CloseFile();
        return;
    }
    // A save that fails has said so; the list then stays as it was.
    static_cast<void>(m_list->Close());
}

bool CWaypointManager::OfferKeptWaypoint()
{
    plat::AssertUiThread();
    const QString path = KeptWaypointPath();
    if (!QFileInfo::exists(path)) {
        return false;
    }
    const std::optional<tKeptWaypoint> kept = ReadKeptWaypoint(path);
    // Offered once, whatever comes of it: a file that cannot be opened has
    // said so.
    static_cast<void>(QFile::remove(path));
    if (!kept) {
        return false;
    }
    // A file that is already open is used as it is; only another one goes through OpenPath, which
    // may ask to close the open one.
    if ((!m_list->IsOpen() || !IsSameFile(kept->file, m_list->GetPath()))
        && !OpenPath(kept->file, m_owner)) {
        return false;
    }
    // Needed when the file was already open and OpenPath did not run: GetView finds a view only
    // while the window exists.
    static_cast<void>(ShowWaypointWindow());
    CWaypointManagerView* view = GetView();
    auto* dialog = dynamic_cast<QWidget*>(view != nullptr ? view->OfferKept(*kept) : nullptr);
    if (dialog == nullptr) {
        return false;
    }
    (void)CMessage::Information(FormatMessage(LoadResString(str::kMessageWaypointKept),
                                              {kept->file, dialog->windowTitle()}),
                                dialog)
        .Show();
    return true;
}

int CWaypointManager::AskImportMode(QWidget* owner)
{
    if (!m_list->IsOpen()) {
        return kImportNew;
    }
    if (m_list->IsReadOnly()) {
        (void)CMessage::Error(LoadResString(str::kMessageWaypointsReadOnly), owner).Show();
        return kImportCancel;
    }
    // A file without live waypoints has nothing for the imported ones to mix with, so the question
    // is left out.
    if (m_list->GetLiveCount() == 0) {
        return kImportAppend;
    }
    switch (CMessage::Question(LoadResString(str::kQuestionImportMode), owner, true).Show()) {
    case plat::IDYES:
        return kImportAppend;
    case plat::IDNO:
        return kImportNew;
    default:
        return kImportCancel;
    }
}

// Works in two stages: ImportAscii reads the text, then FinishImport settles the result in the
// open file or in a new one the user names. Leaving before ImportAscii changes nothing in the
// list.
bool CWaypointManager::OnImportAsciiWaypoints(QWidget* owner)
{
    plat::AssertUiThread();
    const int mode = AskImportMode(owner);
    if (mode == kImportCancel) {
        return false;
    }
    const bool append = mode == kImportAppend;
    LoadLocations();
    tLarunSelectASCIIWaypointFileDialog select(owner);
    const QString last = LastWaypointPath();
    if (!last.isEmpty()) {
        select.SetInitialFolder(GetFolderOfPath(last));
    } else {
        select.SetInitialFolder(Locations().GetDataDirectory());
    }
    if (select.DoModal() != QDialog::Accepted) {
        return false;
    }
    const QString textPath = select.GetPathName();
    const CtCoordinateSystem* current =
        GetCommonSettings().GetCoordSysSettings().GetCurrentSystem();
    std::unique_ptr<CtCoordinateSystem> chosen;
    if (!SelectCoordinateSystem(GetCoordSysStore(), current, chosen, 0, kCoordSysHelp,
                                kCoordSysTemplate,
                                FormatMessage(LoadResString(str::kCaptionImportSystem), {textPath}),
                                true, nullptr, owner)) {
        return false;
    }
    // A system handed back by the dialog wins, then the current one, then a default-made one. The
    // import works with a copy, so the settings' own object is not touched.
    const CtCoordinateSystem system =
        chosen ? *chosen : (current != nullptr ? *current : CtCoordinateSystem());
    bool imported = false;
    {
        const plat::WaitCursor wait;
        imported =
            m_list->ImportAscii(textPath, append, system, GetTimeManager().GetTimeZone(), owner);
    }
    if (!imported) {
        return false;
    }
    if (append) {
        static_cast<void>(m_list->FinishImport(true, true, QString()));
        static_cast<void>(ShowWaypointWindow());
        return true;
    }
    const QFileInfo text(textPath);
    tLarunNewWaypointFileDialog save(owner);
    // completeBaseName drops only the last suffix: site.1.txt is offered as site.1 with the
    // waypoint extension, in the text file's folder.
    save.SetRecentPaths(
        {text.dir().filePath(text.completeBaseName() + u'.' + LoadResString(kExtensionWaypoints))});
    const bool accepted = save.DoModal() == QDialog::Accepted;
    const QString path = accepted ? save.GetPathName() : QString();
    // FinishImport runs before accepted is tested, so the list also learns of a cancelled dialog
    // and can end the import it began.
    if (!m_list->FinishImport(false, accepted, path) || !accepted) {
        return false;
    }
    static_cast<void>(ShowWaypointWindow());
    RememberPath(path);
    return true;
}

bool CWaypointManager::OpenFromCommandLine(const QString& path)
{
    plat::AssertUiThread();
    if (!QFileInfo::exists(path)) {
        (void)CMessage::Error(
            LoadResString(str::kMessageWaypointFileMissing).replace(QStringLiteral("%s"), path),
            m_owner)
            .Show();
        return false;
    }
    return OpenPath(path, m_owner);
}

// The lock follows changes of the flag: on, on, off gives one BeginUpdate and one EndUpdate.
// Without a map state only the flag changes.
void CWaypointManager::SetPositionFromSelection(bool on)
{
    // One lock at most: setting the flag twice takes it once.
    if (on != m_positionFromSelection) {
        if (tMapState* state = GetMapState()) {
            if (on) {
                state->BeginUpdate();
            } else {
                state->EndUpdate();
            }
        }
    }
    m_positionFromSelection = on;
}

// Closing an open dialog also closes Waypoint Properties, so the window is opened again
// afterwards; if the dialog refuses, nothing is shown. With the window open and no dialog there is
// nothing to do, as the view follows the selection itself.
void CWaypointManager::OnSelectionChanged(tSelection* /*previous*/)
{
    if (m_selection == nullptr || m_selection->GetSelectedWaypointIndex() == -1) {
        return;
    }
    if (!IsWindowOpen(kWaypointProperties) || (IsDialogOpen() && CloseWaypointWindows())) {
        static_cast<void>(ShowWaypointWindow());
    }
}
