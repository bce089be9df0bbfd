/*
 * Manages the list of projects on a working copy and makes one of them current. OnInitDialog reads
 * the projects into m_projects and fills the combo box in the same order, so a combo index is also
 * a vector index; adding and deleting must change both alike. New and Edit pass a separate record
 * to the properties dialog and take it over only after its OK, and each real change sets
 * m_modified. OnOK checks the selected project's folders, writes the list if it changed and then
 * stores the current project.
 */
#include "gui/ProjectsDialog.h"

#include "comui/files/Path.h"
#include "core/files/FileLocations.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/ProjectList.h"
#include "core/text/TextHelpers.h"
#include "gui/DialogTemplates.h"
#include "gui/EllipsisLabel.h"
#include "gui/ProjectPropertiesDialog.h"
#include "platform/ui/DataExchange.h"
#include "platform/user/MessageBox.h"

#include <QApplication>
#include <QComboBox>

namespace {

enum : int
{
    kNames = 100,
    kComment = 101,
    kProjectFolder = 102,
    kNew = 103,
    kDelete = 104,
    kEdit = 105,
    kShowAtStartup = 106,
    kBackupFolder = 110,
    kExportFolder = 111,
    kBaseFolder = 112,
};

constexpr int kOnlyProject = 7550;
constexpr int kDeleteQuestion = 7551;
constexpr int kFolderMissing = 7555;

plat::ui::Dialog::ControlMaker PathLabels()
{
    // The four folder lines get a label that shortens long paths; other ids return null.
    // ShowSelected uses its cast to CEllipsisLabel unchecked, so the ids it fills must be listed
    // here.
    return [](const plat::ui::DialogControl& line, QWidget* parent) -> QWidget* {
        switch (line.id) {
        case kProjectFolder:
        case kBackupFolder:
        case kExportFolder:
        case kBaseFolder:
            return new CEllipsisLabel(parent, CEllipsisLabel::kPathEllipsis);
        default:
            return nullptr;
        }
    };
}

// A folder of the new project seeded from one of the selected project.
QString SeedFolder(const QString& selected, const QString& selectedProject, const QString& project)
{
    // Carries the selected project's layout over. With /data/Old selected and /data as the new
    // folder, /data/Old/Backup becomes /data/Backup, which the properties dialog shows as "Backup"
    // and moves along once the name is joined. A folder elsewhere is kept, and one equal to the
    // selected project becomes empty, which stands for the root.
    if (GetFolderOfPath(selected) == selectedProject) {
        return CtPath::Join(project, CtPath::GetFileName(selected));
    }
    return selected != selectedProject ? selected : QString();
}

}  // namespace

CProjectsDialog::CProjectsDialog(tCommonSettings& settings, QWidget* parent)
    : Dialog(LoadDialogTemplate(28339), parent, PathLabels())
    , m_settings(settings)
{
    OnNotify(kNames, plat::ui::CBN_SELCHANGE, [this] { OnSelect(); });
    OnNotify(kNew, plat::ui::BN_CLICKED, [this] { OnNew(); });
    OnNotify(kEdit, plat::ui::BN_CLICKED, [this] { OnEdit(); });
    OnNotify(kDelete, plat::ui::BN_CLICKED, [this] { OnDelete(); });
}

CProjectsDialog::~CProjectsDialog() = default;

bool CProjectsDialog::OnInitDialog()
{
    const tProjectList& list = m_settings.GetProjectList();
    m_projects = list.ReadAllProjects();
    m_showAtStartup = list.GetDisplayAtStartup() ? 1 : 0;
    auto* const names = GetItem<QComboBox>(kNames);
    {
        // Stops the combo box from signalling each index change while it is refilled; ShowSelected
        // is called once afterwards instead.
        const QSignalBlocker quiet(names);
        names->clear();
        for (const ProjectRecord& record : m_projects) {
            names->addItem(record.name);
        }
        const int current = names->findText(list.GetName(), Qt::MatchExactly);
        // If the stored current name is not in the list, the first project is selected; an empty
        // list gives -1, no selection.
        names->setCurrentIndex(current >= 0 ? current : (names->count() > 0 ? 0 : -1));
    }
    (void)UpdateData(false);
    ShowSelected();
    return true;
}

void CProjectsDialog::DoDataExchange(plat::ui::DataExchange& dx)
{
    dx.Check(kShowAtStartup, m_showAtStartup);
}

// The pointer goes into m_projects, so it must not be used after an element is added or erased.
ProjectRecord* CProjectsDialog::GetSelected()
{
    const int index = GetItem<QComboBox>(kNames)->currentIndex();
    if (index < 0 || index >= static_cast<int>(m_projects.size())) {
        return nullptr;
    }
    return &m_projects[static_cast<std::size_t>(index)];
}

bool CProjectsDialog::NameExists(const QString& name) const
{
    // An exact comparison, so names that differ only in case count as different.
    for (const ProjectRecord& record : m_projects) {
        if (record.name == name) {
            return true;
        }
    }
    return false;
}

void CProjectsDialog::ShowSelected()
{
    const ProjectRecord* const record = GetSelected();
    // With nothing selected an empty record is shown, which clears the comment and all four
    // folders.
    const ProjectRecord shown = record != nullptr ? *record : ProjectRecord();
    SetDlgItemText(kComment, shown.comment);
    for (const auto& [id, folder] : {std::pair{kProjectFolder, shown.projectDirectory},
                                     std::pair{kBackupFolder, shown.backupDirectory},
                                     std::pair{kExportFolder, shown.exportDirectory},
                                     std::pair{kBaseFolder, shown.baseDirectory}}) {
        dynamic_cast<CEllipsisLabel*>(GetDlgItem(id))->SetText(folder);
    }
}

void CProjectsDialog::OnSelect()
{
    ShowSelected();
}

void CProjectsDialog::OnNew()
{
    ProjectRecord record;
    if (const ProjectRecord* const selected = GetSelected()) {
        // The new project is proposed beside the selected one: /data/Old gives /data, to which the
        // properties dialog adds the name. Without a selection the folders stay empty and that
        // dialog falls back to its default root.
        record.projectDirectory = GetFolderOfPath(selected->projectDirectory);
        record.backupDirectory = SeedFolder(selected->backupDirectory, selected->projectDirectory,
                                            record.projectDirectory);
        record.exportDirectory = SeedFolder(selected->exportDirectory, selected->projectDirectory,
                                            record.projectDirectory);
        record.baseDirectory = SeedFolder(selected->baseDirectory, selected->projectDirectory,
                                          record.projectDirectory);
    }
    CProjectPropertiesDialog properties(
        this, [this](const QString& name) { return NameExists(name); }, record, false,
        m_settings.GetFileLocations().GetDataDirectory());
    if (properties.DoModal() != plat::ui::IDC_OK) {
        return;
    }
    // Appended to the vector and to the combo box alike, so the last index means the new project
    // in both.
    m_projects.push_back(record);
    auto* const names = GetItem<QComboBox>(kNames);
    names->addItem(record.name);
    names->setCurrentIndex(names->count() - 1);
    ShowSelected();
    m_modified = true;
    GotoDlgCtrl(plat::ui::IDC_OK);
}

void CProjectsDialog::OnEdit()
{
    ProjectRecord* const selected = GetSelected();
    if (selected == nullptr) {
        QApplication::beep();
        return;
    }
    // Edited as a copy, so a cancel leaves the list alone and the result can be compared with the
    // old record.
    ProjectRecord record = *selected;
    CProjectPropertiesDialog properties(
        this, [this](const QString& name) { return NameExists(name); }, record, true,
        m_settings.GetFileLocations().GetDataDirectory());
    if (properties.DoModal() != plat::ui::IDC_OK) {
        return;
    }
    // An OK without a difference does not mark the list as modified. The combo text needs no
    // update because the name cannot be edited here.
    if (!(record == *selected)) {
        *selected = record;
        m_modified = true;
    }
    ShowSelected();
    GotoDlgCtrl(plat::ui::IDC_OK);
}

void CProjectsDialog::OnDelete()
{
    const ProjectRecord* const selected = GetSelected();
    if (m_projects.empty() || selected == nullptr) {
        QApplication::beep();
        return;
    }
    // The last project cannot be deleted, so the list does not become empty this way.
    if (m_projects.size() == 1) {
        (void)CMessage::Error(LoadResString(kOnlyProject), this).Show();
    } else if (CMessage::Question(LoadResString(kDeleteQuestion).arg(selected->name), this).Show()
               == plat::IDYES) {
        auto* const names = GetItem<QComboBox>(kNames);
        const int index = names->currentIndex();
        // From here on the selected pointer is no longer valid; the remaining steps work with the
        // index.
        m_projects.erase(m_projects.begin() + index);
        {
            const QSignalBlocker quiet(names);
            names->removeItem(index);
            // At least two projects existed before, so index 0 is still there. The blocker keeps
            // this quiet, hence the explicit ShowSelected below.
            names->setCurrentIndex(0);
        }
        ShowSelected();
        m_modified = true;
    }
    GotoDlgCtrl(plat::ui::IDC_OK);
}

void CProjectsDialog::OnOK()
{
    if (!UpdateData(true)) {
        return;
    }
    const ProjectRecord* const selected = GetSelected();
    if (selected == nullptr) {
        QApplication::beep();
        return;
    }
    // All four folders must exist before the project can become current; otherwise the dialog
    // stays open and nothing is written.
    if (!CtPath::FolderExists(selected->projectDirectory)
        || !CtPath::FolderExists(selected->backupDirectory)
        || !CtPath::FolderExists(selected->exportDirectory)
        || !CtPath::FolderExists(selected->baseDirectory)) {
        (void)CMessage::Information(LoadResString(kFolderMissing), this).Show();
        return;
    }
    tProjectList& list = m_settings.GetProjectList();
    const QString name = selected->name;
    // The list is written before the current project is set, since that project may have just been
    // added. Unchanged projects are not rewritten.
    if (m_modified) {
        (void)list.WriteAllProjects(m_projects);
    }
    (void)list.SetCurrentProject(name);
    (void)list.SetDisplayAtStartup(m_showAtStartup != 0);
    EndDialog(plat::ui::IDC_OK);
}

void CProjectsDialog::OnCancel()
{
    // Without a current project there is nothing to go back to.
    if (m_settings.GetProjectList().GetName().isEmpty()) {
        QApplication::beep();
        return;
    }
    // Changes to the list live only in m_projects, so closing here drops them.
    EndDialog(plat::ui::IDC_CANCEL);
}
