/*
 * Collects a project's name, comment and four folders and writes them to the caller's record once
 * OK has passed every check. Leaving the name edit or the project folder edit recomputes the
 * project folder and passes it as the root to the three relative folder edits, whose short texts
 * then follow it. m_namePending says whether the name may still be added to the project folder,
 * and m_derived when that folder was last set from the name. OnOK validates the name first, then
 * resolves and creates the folders, and only then touches the record.
 */
#include "gui/ProjectPropertiesDialog.h"

#include "comui/fields/DateTimeField.h"
#include "comui/files/Path.h"
#include "comui/ui/FolderDialog.h"
#include "core/formats/DisplayFormats.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/settings/TimeManager.h"
#include "gui/DialogTemplates.h"
#include "gui/RelativeFolderEdit.h"
#include "platform/kernel/File.h"
#include "platform/kernel/Services.h"
#include "platform/ui/DataExchange.h"
#include "platform/user/MessageBox.h"
#include "resources/ResourceIds.h"

namespace {

// The browse buttons 115 to 117 stand in the same order as the folder edits 110 to 112;
// OnBrowseFolder computes the edit's id from the button's, so the two runs must be renumbered
// together.
enum : int
{
    kName = 107,
    kComment = 108,
    kProjectFolder = 109,
    kBackupFolder = 110,
    kExportFolder = 111,
    kBaseFolder = 112,
    kDefaultFolders = 113,
    kBrowseProject = 114,
    kBrowseBackup = 115,
    kBrowseExport = 116,
    kBrowseBase = 117,
};

constexpr int kBrowseTitle = 7548;
constexpr int kChosenFolderMissing = 7471;
constexpr int kCannotCreate = 7030;
constexpr int kFolderExists = 7037;
constexpr int kUseExisting = str::kQuestionGoOn;
constexpr int kIllegalName = 7547;
constexpr int kNoName = 7552;
constexpr int kCannotWrite = 7553;
constexpr int kFoldersChanged = 7554;
constexpr int kBackupIsProject = 7556;
constexpr int kNameExists = 7557;
constexpr int kBackupName = 7558;
constexpr int kExportName = 7559;
constexpr int kBaseName = 7549;

const QString kIllegalCharacters = QStringLiteral("~[]/\\:*?\"<>|+=");

// The program's local time and its date and time patterns.
QString NowText()
{
    const CtTime now = plat::Services::Get<CTimeManager>().GetNow();
    QString pattern = QStringLiteral("dd-MM-yyyy HH:mm:ss");
    // The display formats may not be registered, in which case the fixed pattern above stays in
    // use.
    if (const tDisplayFormats* const formats = plat::Services::Find<tDisplayFormats>()) {
        pattern = formats->GetDatePattern() + u' ' + formats->GetTimePattern();
    }
    CtDateTimeField field(pattern, now);
    return field.GetText();
}

plat::ui::Dialog::ControlMaker FolderEdits()
{
    // Gives the three folder lines a CRelativeFolderEdit and returns null for the rest. FolderEdit
    // casts to that type and its callers use the result unchecked, so a folder id used there must
    // be listed here.
    return [](const plat::ui::DialogControl& line, QWidget* parent) -> QWidget* {
        if (line.id == kBackupFolder || line.id == kExportFolder || line.id == kBaseFolder) {
            return new CRelativeFolderEdit(parent);
        }
        return nullptr;
    };
}

}  // namespace

CProjectPropertiesDialog::CProjectPropertiesDialog(QWidget* parent,
                                                   tNameExists nameExists,
                                                   ProjectRecord& record,
                                                   bool editing,
                                                   const QString& defaultRoot)
    : Dialog(LoadDialogTemplate(28340), parent, FolderEdits())
    , m_nameExists(std::move(nameExists))
    , m_record(record)
    , m_editing(editing)
    , m_defaultRoot(defaultRoot)
    , m_clock([] { return std::chrono::steady_clock::now(); })
{
    OnNotify(kName, plat::ui::EN_KILLFOCUS, [this] { OnNameDone(); });
    OnNotify(kProjectFolder, plat::ui::EN_KILLFOCUS, [this] { OnProjectFolderDone(); });
    OnNotify(kDefaultFolders, plat::ui::BN_CLICKED, [this] { OnDefaultFolders(); });
    OnNotify(kBrowseProject, plat::ui::BN_CLICKED, [this] { OnBrowseProjectFolder(); });
    // One handler serves three buttons; the id is captured by value because the loop variable is
    // gone when a click arrives.
    for (const int id : {kBrowseBackup, kBrowseExport, kBrowseBase}) {
        OnNotify(id, plat::ui::BN_CLICKED, [this, id] { OnBrowseFolder(id); });
    }
}

CProjectPropertiesDialog::~CProjectPropertiesDialog() = default;

bool CProjectPropertiesDialog::HasIllegalCharacter(const QString& name)
{
    for (const QChar c : name) {
        if (kIllegalCharacters.contains(c)) {
            return true;
        }
    }
    return false;
}

QString CProjectPropertiesDialog::BrowseForFolder(QWidget* owner,
                                                  const QString& startFolder,
                                                  int messageId)
{
    // A start folder that does not exist is replaced by an empty one, so the browser is not given
    // a bad path.
    CtFolderDialog browser(owner, LoadResString(kBrowseTitle),
                           CtPath::FolderExists(startFolder) ? startFolder : QString());
    if (!browser.DoModal()) {
        return {};
    }
    // The browser's answer is checked again, since a folder it returns need not exist on disk.
    if (!CtPath::FolderExists(browser.GetFolder())) {
        (void)CMessage::Error(LoadResString(messageId), owner).Show();
        return {};
    }
    return browser.GetFolder();
}

bool CProjectPropertiesDialog::CheckFolder(const QString& folder, bool writeTest)
{
    if (!CtPath::CreateFolder(folder)) {
        (void)CMessage::Error(LoadResString(kCannotCreate).arg(folder), this).Show();
        return false;
    }
    if (!writeTest) {
        return true;
    }
    // Folder rights are tested by really creating a file. The probe is closed before it is
    // deleted, as Windows may refuse to delete an open file.
    const QString testFile =
        CtPath::MakePath(folder, QStringLiteral("zzzqqqww"), QStringLiteral("999"));
    plat::File file;
    if (!file.Open(testFile, plat::FileAccess::ReadWrite, plat::FileShare::DenyNone,
                   plat::FileDisposition::CreateNew)) {
        (void)CMessage::Error(LoadResString(kCannotWrite).arg(folder), this).Show();
        return false;
    }
    // Nothing was written to the probe: a failed close loses nothing.
    static_cast<void>(file.Close());
    (void)CtPath::DeleteFile(testFile);
    return true;
}

CRelativeFolderEdit* CProjectPropertiesDialog::FolderEdit(int id) const
{
    return dynamic_cast<CRelativeFolderEdit*>(GetDlgItem(id));
}

// Changes only the roots: an edit showing "Backup" now means that folder under the new root, while
// one showing an absolute path keeps its folder.
void CProjectPropertiesDialog::SetRoots(const QString& root)
{
    for (const int id : {kBackupFolder, kExportFolder, kBaseFolder}) {
        FolderEdit(id)->SetRoot(root);
    }
}

QString CProjectPropertiesDialog::AbsoluteProjectFolder(const QString& folder) const
{
    // An empty folder stays empty so that callers can choose their own fallback. With the default
    // root /data, "Bridge" becomes /data/Bridge and /work/Bridge is returned as it is.
    return folder.isEmpty() || CtPath::IsAbsolutePath(folder) ? folder
                                                              : CtPath::Join(m_defaultRoot, folder);
}

bool CProjectPropertiesDialog::OnInitDialog()
{
    m_name = m_record.name;
    // An existing project keeps its name, and with m_namePending off OnNameDone returns at once,
    // so its folder is not joined with the name a second time. A new project starts with the
    // current time as its comment.
    if (m_editing) {
        EnableDlgItem(kName, false);
        m_namePending = false;
        m_comment = m_record.comment;
    } else {
        m_namePending = true;
        m_comment = NowText();
    }
    FolderEdit(kBackupFolder)
        ->SetRootAndFolder(m_record.projectDirectory, m_record.backupDirectory);
    FolderEdit(kExportFolder)
        ->SetRootAndFolder(m_record.projectDirectory, m_record.exportDirectory);
    FolderEdit(kBaseFolder)->SetRootAndFolder(m_record.projectDirectory, m_record.baseDirectory);
    m_projectFolder = m_record.projectDirectory;
    // The one-second wait in OnOK also counts from the opening of the dialog.
    m_derived = m_clock();
    (void)UpdateData(false);
    return true;
}

void CProjectPropertiesDialog::DoDataExchange(plat::ui::DataExchange& dx)
{
    dx.Text(kName, m_name, kNameLength);
    dx.Text(kComment, m_comment, kCommentLength);
    dx.Text(kProjectFolder, m_projectFolder);
}

void CProjectPropertiesDialog::OnNameDone()
{
    if (!m_namePending) {
        return;
    }
    // The name is joined to the folder at most once. The flag is cleared before anything else, so
    // leaving the edit again, also through the message box or GotoDlgCtrl below, does not add the
    // name twice.
    m_namePending = false;
    if (!UpdateData(true) || m_name.isEmpty()) {
        return;
    }
    if (HasIllegalCharacter(m_name)) {
        (void)CMessage::Error(LoadResString(kIllegalName), this).Show();
        GotoDlgCtrl(kName);
        return;
    }
    // The folder shown so far is the parent of the new one: /data with the name "Bridge" gives
    // /data/Bridge. An empty folder falls back to the default root.
    const QString root =
        m_projectFolder.isEmpty() ? m_defaultRoot : AbsoluteProjectFolder(m_projectFolder);
    m_projectFolder = CtPath::Join(root, m_name);
    SetRoots(m_projectFolder);
    // OnOK measures from this moment: after 400 ms it only moves the focus to the project folder,
    // from 1000 ms on it goes ahead.
    m_derived = m_clock();
    (void)UpdateData(false);
}

void CProjectPropertiesDialog::OnProjectFolderDone()
{
    // A folder the user has visited is taken as final, so a name left later is no longer joined to
    // it.
    m_namePending = false;
    if (!UpdateData(true)) {
        return;
    }
    m_projectFolder =
        m_projectFolder.isEmpty() ? m_defaultRoot : AbsoluteProjectFolder(m_projectFolder);
    SetRoots(m_projectFolder);
    (void)UpdateData(false);
}

void CProjectPropertiesDialog::OnDefaultFolders()
{
    // Read from the control rather than from m_projectFolder, so text not yet exchanged counts
    // too.
    const QString project = AbsoluteProjectFolder(GetDlgItemText(kProjectFolder));
    FolderEdit(kBackupFolder)->SetFolder(CtPath::Join(project, LoadResString(kBackupName)));
    FolderEdit(kExportFolder)->SetFolder(CtPath::Join(project, LoadResString(kExportName)));
    FolderEdit(kBaseFolder)->SetFolder(CtPath::Join(project, LoadResString(kBaseName)));
}

void CProjectPropertiesDialog::OnBrowseProjectFolder()
{
    // Browsing starts at the folder now shown; an empty result means cancelled or missing, and
    // then nothing changes.
    const QString chosen = BrowseForFolder(
        this, AbsoluteProjectFolder(GetDlgItemText(kProjectFolder)), kChosenFolderMissing);
    if (chosen.isEmpty()) {
        return;
    }
    SetDlgItemText(kProjectFolder, chosen);
    m_projectFolder = chosen;
    // The chosen folder is the project folder itself, so the name must not be added to it.
    m_namePending = false;
    SetRoots(chosen);
}

void CProjectPropertiesDialog::OnBrowseFolder(int id)
{
    // The ids differ by 115 - 110 = 5, so button 116 leads to edit 111, the export folder.
    CRelativeFolderEdit* const edit = FolderEdit(id - (kBrowseBackup - kBackupFolder));
    const QString current = edit->GetFolder();
    const QString start = CtPath::FolderExists(current) ? current : m_defaultRoot;
    const QString chosen = BrowseForFolder(this, start, kChosenFolderMissing);
    if (!chosen.isEmpty()) {
        edit->SetFolder(chosen);
    }
}

void CProjectPropertiesDialog::OnOK()
{
    if (!UpdateData(true)) {
        return;
    }
    // The name's folders are derived when the name edit is left, which the
    // focus moving on does first.
    if (m_namePending && !m_name.isEmpty()) {
        GotoDlgCtrl(kProjectFolder);
        return;
    }
    // An OK right after the folders changed (Enter in the name edit) lets
    // the user see them first.
    if (m_clock() - m_derived < std::chrono::seconds(1)) {
        GotoDlgCtrl(kProjectFolder);
        return;
    }
    if (m_name.isEmpty()) {
        (void)CMessage::Error(LoadResString(kNoName), this).Show();
        GotoDlgCtrl(kName);
        return;
    }
    if (HasIllegalCharacter(m_name)) {
        (void)CMessage::Error(LoadResString(kIllegalName), this).Show();
        GotoDlgCtrl(kName);
        return;
    }
    // An edited project would find its own name in the list, so only new ones are checked. An
    // empty callback skips the check.
    if (!m_editing && m_nameExists && m_nameExists(m_name)) {
        (void)CMessage::Error(LoadResString(kNameExists).arg(m_name), this).Show();
        GotoDlgCtrl(kName);
        return;
    }
    const QString project =
        AbsoluteProjectFolder(m_projectFolder.isEmpty() ? m_defaultRoot : m_projectFolder);
    // Asked before CheckFolder, which creates a missing folder; after that call the folder would
    // exist every time and the question would mean nothing.
    if (CtPath::FolderExists(project)) {
        const QString question =
            LoadResString(kFolderExists).arg(project) + u'\n' + LoadResString(kUseExisting);
        if (CMessage::WarningQuestion(question, this).Show() != plat::IDYES) {
            return;
        }
    }
    // The roots must be final before the folders are read: with the project /data/Bridge, the text
    // "Backup" is read as /data/Bridge/Backup.
    SetRoots(project);
    const QString backup = FolderEdit(kBackupFolder)->GetFolder();
    const QString exported = FolderEdit(kExportFolder)->GetFolder();
    const QString base = FolderEdit(kBaseFolder)->GetFolder();
    // The project folder comes first because the others usually lie in it. Each failure puts the
    // focus on the edit at fault and leaves the dialog open.
    if (!CheckFolder(project, true)) {
        GotoDlgCtrl(kProjectFolder);
        return;
    }
    if (!CheckFolder(backup, true)) {
        GotoDlgCtrl(kBackupFolder);
        return;
    }
    if (!CheckFolder(exported, true)) {
        GotoDlgCtrl(kExportFolder);
        return;
    }
    // The base folder only has to exist or be creatable; no test file is written there.
    if (!CheckFolder(base, false)) {
        GotoDlgCtrl(kBaseFolder);
        return;
    }
    // An empty backup edit stands for the root, which makes both paths equal and brings up this
    // question.
    if (backup == project
        && CMessage::WarningQuestion(LoadResString(kBackupIsProject), this).Show() != plat::IDYES) {
        GotoDlgCtrl(kBackupFolder);
        return;
    }
    // Must run before the assignments below, which overwrite the old folders it compares with.
    if (m_editing
        && (project != m_record.projectDirectory || backup != m_record.backupDirectory
            || exported != m_record.exportDirectory || base != m_record.baseDirectory)) {
        (void)CMessage::Information(LoadResString(kFoldersChanged), this).Show();
    }
    // m_record is the caller's object. It is assigned only here, after the last early return, so a
    // cancelled or refused dialog leaves it as it was.
    m_record.backupDirectory = backup;
    m_record.exportDirectory = exported;
    m_record.baseDirectory = base;
    m_record.name = m_name;
    m_record.comment = m_comment;
    m_record.projectDirectory = project;
    EndDialog(plat::ui::IDC_OK);
}
