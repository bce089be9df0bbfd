/*
 * Reads and writes the suite's projects in the registry and keeps a copy of the current one in
 * memory. Load and SetCurrentProject both go through ReadCurrentProject, which follows the
 * "Current" value to a subkey, and then TakeRecord, which replaces the copy and notifies.
 * GetLoadError judges only that copy, so it has meaning after Load. Reading and writing of the
 * whole list share the same filter on subkey names, so foreign subkeys are neither listed nor
 * deleted. The hook that refills the toolbar is one slot for the whole process, not one per list.
 */
#include "core/settings/ProjectList.h"

#include "comui/app/Registry.h"
#include "comui/files/Path.h"
#include "core/files/FileLocations.h"
#include "core/messages/ResString.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace {

const QString kKey = QStringLiteral("Common\\Projects");
const QString kCurrent = QStringLiteral("Current");
const QString kDisplayAtStartup = QStringLiteral("DisplayAtStartup");
const QString kName = QStringLiteral("ProjectName");
const QString kComment = QStringLiteral("ProjectComment");
const QString kProjectDirectory = QStringLiteral("ProjectDirectory");
const QString kBackupDirectory = QStringLiteral("BackupDirectory");
const QString kExportDirectory = QStringLiteral("ExportDirectory");
const QString kBaseDirectory = QStringLiteral("BaseDirectory");

constexpr int kLoadErrorMessage = 7540;
constexpr int kNoCurrentProject = 7545;
constexpr int kNoProjectFolder = 7541;
constexpr int kNoBackupFolder = 7542;
constexpr int kNoExportFolder = 7543;
constexpr int kNoBaseFolder = 7544;

// The slot is a function-local static, so it is built at first use and shared by every
// tProjectList. It is empty while no tChangedScope has filled it.
std::function<void()>& ProjectsChanged()
{
    static std::function<void()> s_refill;
    return s_refill;
}

// The subkeys the list writes; other subkeys of the key are not its own.
bool IsProjectSubkey(const QString& name)
{
    // Four or more digits: "Project0007" and "Project12345" match, "Project12" and "Project0007b"
    // do not.
    static const QRegularExpression s_pattern(QStringLiteral("^Project[0-9]{4,}$"));
    return s_pattern.match(name).hasMatch();
}

// Pads to four digits, so index 7 gives "Project0007" and text order equals number order up to
// 9999. Index 10000 gives "Project10000", which IsProjectSubkey still accepts.
QString SubkeyName(std::size_t index)
{
    return QStringLiteral("Project%1").arg(index, 4, 10, QLatin1Char('0'));
}

// The values of one project subkey; false when it has no name.
bool ReadRecord(const CtRegistry& registry, const QString& subkey, ProjectRecord& record)
{
    // Tests that the value exists, not that it has text. On false the record stays as the caller
    // passed it.
    if (!registry.ValueExists(subkey, kName)) {
        return false;
    }
    record.name = registry.GetString(subkey, kName);
    record.comment = registry.GetString(subkey, kComment);
    record.projectDirectory = registry.GetString(subkey, kProjectDirectory);
    record.backupDirectory = registry.GetString(subkey, kBackupDirectory);
    record.exportDirectory = registry.GetString(subkey, kExportDirectory);
    record.baseDirectory = registry.GetString(subkey, kBaseDirectory);
    return true;
}

// Needs a KeyScope opened by the caller, since it names no key itself. The names are collected
// completely before they are returned, so a caller may delete subkeys while it walks the list
// without disturbing the enumeration.
QStringList SortedSubkeys(const CtRegistry& registry)
{
    QStringList names;
    QString name;
    for (int i = 0; registry.EnumKey(i, name); ++i) {
        names << name;
    }
    names.sort();
    return names;
}

}  // namespace

tProjectList::tProjectList(CtRegistry& registry)
    : m_registry(registry)
{
    // The suite's "c:\" is the user's home folder here.
    const QString home = QDir::homePath();
    // These folders hold only until a record is taken. When Load finds no current project, it
    // takes an empty record and the folders become empty too.
    m_record.projectDirectory = home;
    m_record.baseDirectory = home;
    m_record.exportDirectory = home;
    m_record.backupDirectory = home;
}

tProjectList::~tProjectList() = default;

tProjectList::tChangedScope::tChangedScope(std::function<void()> refill)
    : m_scope(ProjectsChanged(), std::move(refill))
{}

void tProjectList::Load()
{
    TakeRecord(ReadCurrentProject());
    int stored = 1;
    {
        const CtRegistry::KeyScope projects(m_registry, kKey);
        // An absent value reads as 1. A stored 7 counts as off and is written back as 0. The block
        // ends this key scope before SetDisplayAtStartup opens its own.
        stored = m_registry.GetInt(QString(), kDisplayAtStartup, 1);
    }
    // Only 1 is on; the flag goes back as 0 or 1.
    (void)SetDisplayAtStartup(stored == 1);
}

// Tests in a fixed order and reports only the first failure: name, then project, backup, export
// and base folder. The text of the reason is inserted into the placeholder of the general message.
tOptionalString tProjectList::GetLoadError() const
{
    int reason = 0;
    if (m_record.name.isEmpty()) {
        reason = kNoCurrentProject;
    } else if (!CtPath::FolderExists(m_record.projectDirectory)) {
        reason = kNoProjectFolder;
    } else if (!CtPath::FolderExists(m_record.backupDirectory)) {
        reason = kNoBackupFolder;
    } else if (!CtPath::FolderExists(m_record.exportDirectory)) {
        reason = kNoExportFolder;
    } else if (!CtPath::FolderExists(m_record.baseDirectory)) {
        reason = kNoBaseFolder;
    } else {
        return {};
    }
    return tOptionalString(LoadResString(kLoadErrorMessage).arg(LoadResString(reason)));
}

bool tProjectList::GetProjectNames(QStringList& names) const
{
    names.clear();
    for (const ProjectRecord& record : ReadAllProjects()) {
        names << record.name;
    }
    return true;
}

bool tProjectList::SetCurrentProject(const QString& name)
{
    bool written = true;
    {
        const CtRegistry::KeyScope projects(m_registry, kKey);
        for (const QString& subkey : SortedSubkeys(m_registry)) {
            // With duplicate names the subkey that sorts first wins, because the loop stops at the
            // first match. Without a match nothing is written and the result stays true at this
            // point.
            if (IsProjectSubkey(subkey) && m_registry.ValueExists(subkey, kName)
                && m_registry.GetString(subkey, kName) == name) {
                written = m_registry.SetString(QString(), kCurrent, subkey);
                break;
            }
        }
    }
    // Read through "Current" rather than by the name passed in, so an unknown name yields the
    // project that was current before. The key scope above has ended by now, so the file locations
    // are not saved inside it.
    const ProjectRecord current = ReadCurrentProject();
    if (m_fileLocations != nullptr) {
        m_fileLocations->SetLastDataFiles(current.projectDirectory);
        // Save stands left of && so that it runs even when writing "Current" failed.
        written = m_fileLocations->Save(m_registry) && written;
    }
    TakeRecord(current);
    // Calling an empty std::function throws, hence the test. The refill comes after TakeRecord so
    // that it finds the new project in the members.
    if (ProjectsChanged()) {
        ProjectsChanged()();
    }
    return written;
}

bool tProjectList::SetDisplayAtStartup(bool on)
{
    // The member takes the new value first and keeps it even when the write fails.
    m_displayAtStartup = on;
    const CtRegistry::KeyScope projects(m_registry, kKey);
    return m_registry.SetInt(QString(), kDisplayAtStartup, on ? 1 : 0);
}

std::vector<ProjectRecord> tProjectList::ReadAllProjects() const
{
    std::vector<ProjectRecord> records;
    const CtRegistry::KeyScope projects(m_registry, kKey);
    for (const QString& subkey : SortedSubkeys(m_registry)) {
        ProjectRecord record;
        if (IsProjectSubkey(subkey) && ReadRecord(m_registry, subkey, record)) {
            records.push_back(std::move(record));
        }
    }
    return records;
}

// Takes the records by value, so sorting leaves the caller's order alone. Numbers are given out
// anew: if a new name sorts before the project in "Project0001", that project moves to
// "Project0002" while "Current" still says "Project0001". A caller that wants the same project to
// stay current has to select it again by name.
bool tProjectList::WriteAllProjects(std::vector<ProjectRecord> records)
{
    SortByName(records);
    const CtRegistry::KeyScope projects(m_registry, kKey);
    CtRegistry::WriteScope write(m_registry);
    bool ok = true;
    for (const QString& subkey : SortedSubkeys(m_registry)) {
        if (IsProjectSubkey(subkey)) {
            // Old subkeys go first, or a shorter list would leave the surplus ones behind. The
            // call stands left of && here and below, so one failure does not skip the remaining
            // steps.
            ok = m_registry.DeleteKey(subkey) && ok;
        }
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        const QString subkey = SubkeyName(i);
        const ProjectRecord& record = records[i];
        ok = m_registry.SetString(subkey, kName, record.name) && ok;
        ok = m_registry.SetString(subkey, kComment, record.comment) && ok;
        ok = m_registry.SetString(subkey, kProjectDirectory, record.projectDirectory) && ok;
        ok = m_registry.SetString(subkey, kBackupDirectory, record.backupDirectory) && ok;
        ok = m_registry.SetString(subkey, kExportDirectory, record.exportDirectory) && ok;
        ok = m_registry.SetString(subkey, kBaseDirectory, record.baseDirectory) && ok;
    }
    ok = write.End() && ok;
    return m_registry.Flush() && ok;
}

ProjectRecord tProjectList::ReadCurrentProject() const
{
    ProjectRecord record;
    const CtRegistry::KeyScope projects(m_registry, kKey);
    const QString current = m_registry.GetString(QString(), kCurrent);
    // A "Current" that does not look like a project subkey is ignored. A subkey without a name
    // also leaves the record empty, which GetLoadError reports as no current project.
    if (!current.isEmpty() && IsProjectSubkey(current)) {
        (void)ReadRecord(m_registry, current, record);
    }
    return record;
}

void tProjectList::SortByName(std::vector<ProjectRecord>& records)
{
    // Adjacent pairs are swapped only when the first is greater, so equal
    // names keep their order.
    for (std::size_t pass = 1; pass < records.size(); ++pass) {
        // Each pass moves the greatest remaining name to the end, so later passes stop earlier:
        // with three records pass 1 compares two pairs and pass 2 one. Adding pass to i, instead
        // of subtracting from the size, avoids unsigned wrap-around.
        for (std::size_t i = 0; i + pass < records.size(); ++i) {
            // Upper-casing makes "alpha" sort before "Zeta", which a plain comparison would
            // reverse.
            if (records[i].name.toUpper() > records[i + 1].name.toUpper()) {
                std::swap(records[i], records[i + 1]);
            }
        }
    }
}

void tProjectList::TakeRecord(const ProjectRecord& record)
{
    // The whole record first: a subscriber that hears of the name reads the
    // folders of the same project.
    m_record = record;
    Notify(kNameSet);
}
