#pragma once

#include "core/settings/ProjectList.h"
#include "platform/ui/Window.h"
#include "resources/ResourceIds.h"

#include <QToolBar>

#include <optional>

class QComboBox;
class QLabel;

/// The project toolbar of the main frame: the projects in a drop-down list
/// with the current one chosen, the projects and project-folder buttons, and
/// the free space of the current project's folder, shown again every five
/// seconds. Choosing a project in the list makes it the current one; filling
/// the list chooses nothing. User-interface thread.
class tProjectToolBar : public plat::ui::Window<QToolBar>
{
public:
    static constexpr unsigned kBarId = cmd::ID_PROJECT_BAR;
    static constexpr int kButtons = 153;
    static constexpr int kCaption = 32829;
    /// The list of projects and the free-space text.
    static constexpr unsigned kProjectList = cmd::ID_PROJECT_LIST;
    static constexpr unsigned kFreeSpace = cmd::ID_FREE_SPACE;
    static constexpr unsigned kFreeSpaceTimer = 1071;

    explicit tProjectToolBar(QWidget* frame);
    ~tProjectToolBar() override;

    /// Once its buttons are in place (the main frame's toolbar filling):
    /// puts the list and the free-space text into their slots, names the
    /// bar and fills the list. False when the bar has no slot for them.
    [[nodiscard]] bool Create();

    /// Refills the list with the project names and chooses the current
    /// project in it; then shows the free space. The project list calls it
    /// after each change of the current project.
    void Fill();

    /// Shows the free space of the current project's folder. A folder that
    /// is not there, or whose disk does not answer, clears the text and
    /// stops the refresh until the next change of project. False then.
    bool ShowFreeSpace();

    /// The user chose a project in the list: it becomes the current one.
    void OnProjectChosen();

    /// One tick of the refresh timer.
    void OnTimer(unsigned id);

    [[nodiscard]] QComboBox* GetProjectList() const { return m_list; }
    [[nodiscard]] QLabel* GetFreeSpaceText() const { return m_freeSpace; }

    /// The entry CB_SELECTSTRING-style choosing picks for a name: the entry
    /// equal to it, else the first that begins with it whatever the case;
    /// -1 for none or an empty name.
    [[nodiscard]] static int FindEntry(const QStringList& entries, const QString& name);

private:
    void StartRefresh();

    QComboBox* m_list = nullptr;  // children of the bar
    QLabel* m_freeSpace = nullptr;
    // The project list refills the bar through it once the bar is made.
    std::optional<tProjectList::tChangedScope> m_changedScope;
};
