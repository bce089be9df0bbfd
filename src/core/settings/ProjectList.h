#pragma once

#include "core/notify/EventNotifier.h"
#include "core/settings/ProjectRecord.h"
#include "core/values/OptionalString.h"
#include "platform/kernel/HookScope.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class CtRegistry;
class tFileLocations;

/// The suite's projects, kept in the registry key "Common\Projects" shared
/// with the suite, and the current one: its name, comment and four folders.
/// Each project is a subkey "Project0000", "Project0001", ... numbered in the
/// order of its upper-cased name when the list is written; the value
/// "Current" names the subkey of the current project, "DisplayAtStartup"
/// (1 on, anything else off, absent on) whether the projects dialog runs at
/// start-up.
///
/// Its event is one byte, 1, sent each time the current project's name is
/// set, also to the same name. User-interface thread.
class tProjectList : public tByteNotifier
{
public:
    static constexpr std::uint8_t kNameSet = 1;

    /// Works on the registry helper, which outlives it. The name is empty,
    /// the folders are the home folder and the dialog runs at start-up.
    explicit tProjectList(CtRegistry& registry);
    ~tProjectList() override;

    /// The file locations whose data-file list follows the current project
    /// (SetCurrentProject); none until the hub has made them.
    void SetFileLocations(tFileLocations* locations) { m_fileLocations = locations; }

    /// Refills the projects toolbar of the main frame after a project
    /// change while the scope lives; the toolbar holds it while it is
    /// filled. What was registered before comes back when it ends.
    class tChangedScope
    {
    public:
        explicit tChangedScope(std::function<void()> refill);

    private:
        plat::HookScope<std::function<void()>> m_scope;
    };

    /// Reads the current project and the start-up flag (the flag is written
    /// back as 0 or 1).
    void Load();
    /// After Load: unset when the current project can be used; else the
    /// text for the user (no current project, or one of its folders is
    /// missing).
    [[nodiscard]] tOptionalString GetLoadError() const;

    /// The names of the projects with a name, in subkey order; false when
    /// the projects key cannot be read.
    bool GetProjectNames(QStringList& names) const;

    /// Makes the first project of that name (compared exactly) the current
    /// one, reads it back, points the data-file list of the file locations to
    /// its folder and saves them, sets the members (the name notifies) and
    /// has the projects toolbar refilled. An unknown name leaves "Current" as
    /// it was, but the rest still happens. False when the registry could not
    /// be written.
    [[nodiscard]] bool SetCurrentProject(const QString& name);

    /// Stores the flag and writes it (0 or 1) at once; false when it could
    /// not be written.
    [[nodiscard]] bool SetDisplayAtStartup(bool on);
    [[nodiscard]] bool GetDisplayAtStartup() const { return m_displayAtStartup; }

    [[nodiscard]] const QString& GetName() const { return m_record.name; }
    [[nodiscard]] const QString& GetComment() const { return m_record.comment; }
    [[nodiscard]] const QString& GetProjectDirectory() const { return m_record.projectDirectory; }
    [[nodiscard]] const QString& GetBaseDirectory() const { return m_record.baseDirectory; }
    [[nodiscard]] const QString& GetExportDirectory() const { return m_record.exportDirectory; }
    [[nodiscard]] const QString& GetBackupDirectory() const { return m_record.backupDirectory; }

    // The store of the projects.
    /// Every project subkey in subkey-name order; a subkey without a
    /// "ProjectName" is left out.
    [[nodiscard]] std::vector<ProjectRecord> ReadAllProjects() const;
    /// Replaces every project subkey by the records, sorted by their
    /// upper-cased names, and flushes; "Current", "DisplayAtStartup" and
    /// anything else in the key stay. False when it could not be written.
    [[nodiscard]] bool WriteAllProjects(std::vector<ProjectRecord> records);
    /// The project that "Current" names; empty without one.
    [[nodiscard]] ProjectRecord ReadCurrentProject() const;

    /// The records in the order they are written: an ascending bubble sort
    /// of the upper-cased names, stable for equal ones.
    static void SortByName(std::vector<ProjectRecord>& records);

private:
    /// Sets every member, then notifies that the name was set.
    void TakeRecord(const ProjectRecord& record);

    CtRegistry& m_registry;
    tFileLocations* m_fileLocations = nullptr;
    ProjectRecord m_record;
    bool m_displayAtStartup = true;
};
