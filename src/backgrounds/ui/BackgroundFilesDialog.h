#pragma once

#include "comui/coord/CoordinateSystem.h"
#include "platform/kernel/NamedLock.h"
#include "platform/ui/Dialog.h"

#include <QListWidget>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

class CBackgroundList;
class CBackgroundFilesDlg;
class CCoordSysPanel;
class CtCoordSysStore;

/// What a backgrounds dialog may show: the Backgrounds command accepts
/// every file (tAcceptAllPolicy); other dialogs may narrow it.
class tBackgroundFilePolicy
{
public:
    virtual ~tBackgroundFilePolicy() = default;
    [[nodiscard]] virtual bool CanShow(const QString& fileName, int kind) = 0;
    /// Whether a row starts ticked (`added`: the user has just added it).
    [[nodiscard]] virtual bool InitialShown(const QString& fileName,
                                            bool shown,
                                            bool selectable,
                                            bool added) = 0;
    virtual void OnToggleRefused(CBackgroundFilesDlg& dialog) = 0;
};

/// Every file may be shown; rows start as their records say.
class tAcceptAllPolicy final : public tBackgroundFilePolicy
{
public:
    bool CanShow(const QString& /*fileName*/, int /*kind*/) override { return true; }
    bool InitialShown(const QString& /*fileName*/,
                      bool shown,
                      bool /*selectable*/,
                      bool /*added*/) override
    {
        return shown;
    }
    void OnToggleRefused(CBackgroundFilesDlg& /*dialog*/) override {}
};

/// The list of a backgrounds dialog: one full-width column of file names,
/// each row with a state image (1 unticked, 2 ticked, 3 ticked and fixed)
/// and whether it may be ticked. A row that may not be ticked shows its
/// name in grey. Delete and Backspace ask the dialog to remove (1041),
/// Space to toggle the selected rows (1042); a click on a row's state image
/// toggles that row.
class CCheckListCtrl : public QListWidget
{
public:
    static constexpr int kUnticked = 1;
    static constexpr int kTicked = 2;
    static constexpr int kFixed = 3;
    static constexpr unsigned kRemoveKeys = 1041;
    static constexpr unsigned kToggleKey = 1042;
    /// A click on the state image of a row (the row is the current one).
    static constexpr unsigned kStateClick = 1043;
    /// Width of the state images.
    static constexpr int kImageWidth = 15;
    static constexpr int kItemHeight = 18;

    using Notify = std::function<void(unsigned message, int row)>;

    explicit CCheckListCtrl(QWidget* parent);
    ~CCheckListCtrl() override;

    void SetNotify(Notify notify) { m_notify = std::move(notify); }
    void InsertCheckItem(int index, bool selectable, bool ticked, const QString& text);
    /// 1 becomes 2 when the row may be ticked (else it stays, `refused`);
    /// 2 becomes 1; 3 stays. True when the row ends ticked.
    bool ToggleCheck(int row, bool& refused);
    [[nodiscard]] int GetState(int row) const;
    [[nodiscard]] bool IsSelectable(int row) const;
    void SetSelectable(int row, bool selectable);
    /// Selects the row; -1 clears every row's selection.
    void SelectItem(int row);
    [[nodiscard]] int GetFirstSelected() const;
    [[nodiscard]] int GetNextSelected(int row) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    class tDelegate;
    Notify m_notify;
};

/// The backgrounds dialog (template 4130): edits a background list in
/// place. The user adds files (their kind told by their first bytes),
/// removes them, ticks those to show and gives them a coordinate system.
/// Every change but a tick is saved to the registry at once and counted in
/// the per-user change count; every open backgrounds dialog of every
/// process, this one included, reloads the list when the count moves. One
/// dialog at a time may edit: the list's edit lock, held from construction
/// to destruction, makes every further one read-only (after warning 4143).
/// User-interface thread.
class CBackgroundFilesDlg : public plat::ui::Dialog
{
public:
    static constexpr int kTemplateId = 4130;
    static constexpr int kListId = 755;
    static constexpr int kAddId = 758;
    static constexpr int kRemoveId = 759;
    static constexpr int kCoordSysId = 769;
    static constexpr int kChoiceId = 771;
    static constexpr int kChoiceLabelId = 772;
    static constexpr int kDescriptionId = 760;
    static constexpr const char* kEditLockName =
        "Korvane Wendelmoor Velmor v2 Background File Dialog";
    /// How often the change count is looked at.
    static constexpr int kPollMs = 200;

    /// Files chosen for adding, starting in the folder; empty: none.
    using tChooseFiles = std::function<QStringList(QWidget* parent, const QString& folder)>;
    /// A system chosen from the one offered; null: Cancel.
    using tChooseSystem =
        std::function<std::unique_ptr<CtCoordinateSystem>(QWidget* parent,
                                                          const CtCoordinateSystem& offered)>;

    /// `current` is the map's coordinate system, given to data files and
    /// to files without a system of their own.
    CBackgroundFilesDlg(CBackgroundList& list,
                        const CtCoordSysStore& store,
                        const CtCoordinateSystem& current,
                        tBackgroundFilePolicy& policy,
                        int descriptionId,
                        int selectionId1,
                        int selectionId2,
                        QString defaultFolder,
                        bool showChoice,
                        QWidget* parent);
    ~CBackgroundFilesDlg() override;

    [[nodiscard]] bool IsReadOnly() const { return m_readOnly; }
    [[nodiscard]] bool IsChanged() const { return m_changed; }
    [[nodiscard]] int GetChoice() const { return m_choice; }
    void SetChoices(const QStringList& choices) { m_choices = choices; }
    void SetFileChooser(tChooseFiles choose) { m_chooseFiles = std::move(choose); }
    void SetSystemChooser(tChooseSystem choose) { m_chooseSystem = std::move(choose); }
    /// The folder and names of the last files added ("Last Background
    /// Files"): read when Add starts, written after.
    void SetLastFiles(std::function<QString()> read, std::function<void(const QStringList&)> write)
    {
        m_readLastFolder = std::move(read);
        m_writeLastFiles = std::move(write);
    }
    [[nodiscard]] CCheckListCtrl* GetList() const { return m_list; }

    /// Add: the file chooser, then AddPaths.
    void OnAdd();
    /// The paths (sorted) join the list; an already listed one is selected
    /// and ticked instead.
    void AddPaths(QStringList paths);
    /// The selected rows, highest first.
    virtual void RemoveSelected();
    /// The chosen system for every selected record.
    void OnCoordinateSystem();
    /// Every selected row toggles.
    void ToggleSelected();
    /// The change count is looked at; a new one reloads the list.
    void PollChanges();

    virtual void ShowSelectionCoordSys();
    virtual void UpdateButtons();
    virtual void ReloadList();

protected:
    /// Changes the dialog's template before it is built (a derived dialog's
    /// own controls).
    using tTemplateEdit = std::function<void(plat::ui::DialogTemplate&)>;
    CBackgroundFilesDlg(CBackgroundList& list,
                        const CtCoordSysStore& store,
                        const CtCoordinateSystem& current,
                        tBackgroundFilePolicy& policy,
                        int descriptionId,
                        int selectionId1,
                        int selectionId2,
                        QString defaultFolder,
                        bool showChoice,
                        const tTemplateEdit& edit,
                        QWidget* parent);

    bool OnInitDialog() override;
    void OnOK() override;
    /// Escape and the close box are Cancel, and so only while Cancel is
    /// enabled: after a change only OK ends the dialog.
    void reject() override;
    /// An ended dialog follows no more changes: its list is the caller's
    /// from now on (the program's update works on it).
    void done(int result) override;

    [[nodiscard]] CBackgroundList& GetRecords() const { return m_records; }
    [[nodiscard]] const CtCoordinateSystem& GetCurrentSystem() const { return m_current; }
    [[nodiscard]] tBackgroundFilePolicy& GetPolicy() const { return m_policy; }
    /// Rows for every record of the list.
    void FillList();
    /// The list saved, then one more change counted.
    void NotifyChanged();
    /// Cancel can no longer undo: the list has changed.
    void MarkChanged();
    /// The folder of the last files added, else the default folder.
    [[nodiscard]] QString LastFilesFolder() const;
    /// The units a record takes for its system: geographic 0 (radians) for
    /// data files, 1 (degrees) otherwise; projected `projectedUnits`.
    static int UnitsFor(const CtCoordinateSystem& system, int kind, int projectedUnits);

private:
    void Toggle(int row);

    CBackgroundList& m_records;
    const CtCoordSysStore& m_store;
    CtCoordinateSystem m_current;
    tBackgroundFilePolicy& m_policy;
    CCheckListCtrl* m_list = nullptr;  // owned by the dialog
    std::unique_ptr<CCoordSysPanel> m_panel;
    QString m_defaultFolder;
    int m_selectionId1;
    int m_selectionId2;
    bool m_showChoice;
    QStringList m_choices;
    int m_choice = 0;
    bool m_changed = false;
    bool m_readOnly = false;
    plat::NamedLock m_editLock;
    bool m_editing = false;
    QTimer m_poll;
    std::uint64_t m_seenCount = 0;
    tChooseFiles m_chooseFiles;
    tChooseSystem m_chooseSystem;
    std::function<QString()> m_readLastFolder;
    std::function<void(const QStringList&)> m_writeLastFiles;
};
