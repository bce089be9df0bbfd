#pragma once

#include "core/settings/ProjectRecord.h"
#include "platform/ui/Dialog.h"

#include <vector>

class tCommonSettings;

/// The projects dialog: shows the suite's projects with their comment and
/// folders, makes, edits and deletes them (in the project properties
/// dialog), and chooses the current one, whose folders must exist. The
/// projects are written only on OK and only when they changed. It runs from
/// the main frame's command and at start-up. User-interface thread.
class CProjectsDialog : public plat::ui::Dialog
{
public:
    CProjectsDialog(tCommonSettings& settings, QWidget* parent = nullptr);
    ~CProjectsDialog() override;

    [[nodiscard]] const std::vector<ProjectRecord>& GetProjects() const { return m_projects; }
    [[nodiscard]] bool IsModified() const { return m_modified; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(plat::ui::DataExchange& dx) override;

private:
    void OnSelect();
    void OnNew();
    void OnEdit();
    void OnDelete();
    /// Shows the record of the selected name; nothing selected shows nothing.
    void ShowSelected();
    /// The selected record; null when there is none.
    [[nodiscard]] ProjectRecord* GetSelected();
    [[nodiscard]] bool NameExists(const QString& name) const;

    tCommonSettings& m_settings;
    std::vector<ProjectRecord> m_projects;
    bool m_modified = false;
    int m_showAtStartup = 0;
};
