#pragma once

#include "core/settings/ProjectRecord.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <chrono>
#include <functional>

class CRelativeFolderEdit;

/// The project properties dialog: makes a new project or edits one. It
/// proposes the project folder from the name (the folder joined with the
/// name when the name edit is left), keeps the backup, export and base
/// folders relative to the project folder, checks that every folder exists
/// or can be made and that the project folder can be written, and writes
/// the record only when all is well. User-interface thread.
class CProjectPropertiesDialog : public plat::ui::Dialog
{
public:
    /// Whether a project of a name exists already.
    using tNameExists = std::function<bool(const QString& name)>;
    /// A monotonic clock: a clock set back must not lock OK.
    using tClock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr int kNameLength = 30;
    static constexpr int kCommentLength = 150;

    /// `editing`: an existing project, whose name stays. `defaultRoot`: the
    /// folder in which a new project's folder is proposed.
    CProjectPropertiesDialog(QWidget* parent,
                             tNameExists nameExists,
                             ProjectRecord& record,
                             bool editing,
                             const QString& defaultRoot);
    ~CProjectPropertiesDialog() override;

    /// Replaces the monotonic clock (tests).
    void SetClock(tClock clock) { m_clock = std::move(clock); }

    /// Runs the folder browser from a start folder; a folder that was
    /// chosen and does not exist shows the message and gives nothing.
    /// Empty when nothing was chosen.
    [[nodiscard]] static QString BrowseForFolder(QWidget* owner,
                                                 const QString& startFolder,
                                                 int messageId);

    /// A folder exists or can be made (7030 when not); with the write test,
    /// a file can be made in it (7553 when not). The test file is deleted.
    [[nodiscard]] bool CheckFolder(const QString& folder, bool writeTest);

    /// Whether a name holds a character a project name may not hold.
    [[nodiscard]] static bool HasIllegalCharacter(const QString& name);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(plat::ui::DataExchange& dx) override;

private:
    void OnNameDone();
    void OnProjectFolderDone();
    void OnDefaultFolders();
    void OnBrowseProjectFolder();
    void OnBrowseFolder(int id);
    void SetRoots(const QString& root);
    [[nodiscard]] CRelativeFolderEdit* FolderEdit(int id) const;
    /// A project folder typed as a relative path lies in the default root.
    [[nodiscard]] QString AbsoluteProjectFolder(const QString& folder) const;

    tNameExists m_nameExists;
    ProjectRecord& m_record;
    bool m_editing;
    bool m_namePending = false;
    QString m_defaultRoot;
    QString m_name;
    QString m_comment;
    QString m_projectFolder;
    tClock m_clock;
    std::chrono::steady_clock::time_point m_derived;
};
