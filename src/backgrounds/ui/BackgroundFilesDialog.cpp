/*
 * Shows a list of background records as rows with tick boxes and edits the records behind them in
 * place. Row i stands for record i, so code that adds or removes one does the same to the other.
 * Keys and clicks on tick boxes reach the dialog through one notify callback, buttons through
 * click handlers, and a change of selection refreshes the system panel and the buttons. Adding,
 * removing and choosing a system end by saving the list and raising a shared change count, which a
 * timer compares with the last count seen. The lock tried in the constructor settles whether the
 * dialog may edit.
 */
#include "backgrounds/ui/BackgroundFilesDialog.h"

#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/BackgroundList.h"
#include "backgrounds/BackgroundListChanges.h"
#include "backgrounds/webmap/FileSniffer.h"
#include "comui/coord/CoordSysStore.h"
#include "comui/ui/SelectCoordSys.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "graphics/fastbackdrop/BackdropDisplayList.h"
#include "graphics/fastbackdrop/FastBackdropReader.h"
#include "gui/CoordSysPanel.h"
#include "gui/LarunFileDialogBase.h"
#include "resources/ResourceIds.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

using plat::ui::ControlKind;
using plat::ui::DialogControl;

// Two separate facts are kept on an item: the drawn state (1 to 3) and whether the user may tick
// it. A row can be unticked and tickable, or ticked and fixed.
constexpr int kStateRole = Qt::UserRole + 1;
constexpr int kSelectableRole = Qt::UserRole + 2;

constexpr int kEditedElsewhere = 4143;
constexpr int kFileDialogTitle = 4141;
constexpr int kNoSystemOfItsOwn = 7624;
constexpr int kBackdropWithoutSystem = 7625;
constexpr int kSelectMode = 4;
/// The rows of the template's grid.
constexpr int kListRow = 1;

DialogControl Line(int id, ControlKind kind, const QString& text, int row, int column, int span = 1)
{
    return {id, kind, text, row, column, span, false};
}

// Lays the controls out in a grid four columns wide. Row 1 stays empty here because the check list
// is no template control: the constructor puts it there once the layout exists.
plat::ui::DialogTemplate MakeTemplate(int descriptionId, int helpContext)
{
    plat::ui::DialogTemplate made{CBackgroundFilesDlg::kTemplateId,
                                  LoadResString(4130),
                                  static_cast<unsigned>(helpContext),
                                  {}};
    // In rows 3 to 6 the odd ids (761 to 767) are captions and the even ones (762 to 768) start
    // empty. OnInitDialog hands the same eight ids to the system panel, so a change of id has to
    // be made in both places.
    made.controls = {
        Line(CBackgroundFilesDlg::kDescriptionId, ControlKind::Label, LoadResString(descriptionId),
             0, 0, 4),
        Line(CBackgroundFilesDlg::kAddId, ControlKind::Button, LoadResString(4144), 2, 0),
        Line(CBackgroundFilesDlg::kRemoveId, ControlKind::Button, LoadResString(4145), 2, 1),
        Line(CBackgroundFilesDlg::kCoordSysId, ControlKind::Button, LoadResString(4146), 2, 2, 2),
        Line(761, ControlKind::Label, LoadResString(4137), 3, 0),
        Line(762, ControlKind::Label, QString(), 3, 1, 3),
        Line(763, ControlKind::Label, LoadResString(4138), 4, 0),
        Line(764, ControlKind::Label, QString(), 4, 1, 3),
        Line(765, ControlKind::Label, LoadResString(4139), 5, 0),
        Line(766, ControlKind::Label, QString(), 5, 1, 3),
        Line(767, ControlKind::Label, LoadResString(4140), 6, 0),
        Line(768, ControlKind::Label, QString(), 6, 1, 3),
        Line(CBackgroundFilesDlg::kChoiceLabelId, ControlKind::Label, QString(), 7, 0),
        Line(CBackgroundFilesDlg::kChoiceId, ControlKind::ComboList, QString(), 7, 1, 3),
        Line(plat::ui::IDC_OK, ControlKind::DefaultButton, LoadResString(str::kButtonOk), 8, 2),
        Line(plat::ui::IDC_CANCEL, ControlKind::Button, LoadResString(9415), 8, 3),
    };
    return made;
}

// Works on a copy taken by value, so it can run inside the constructor's initialiser, before the
// base dialog is built from the result. An empty `edit` is skipped, since calling an empty
// std::function throws.
plat::ui::DialogTemplate EditedTemplate(plat::ui::DialogTemplate made,
                                        const std::function<void(plat::ui::DialogTemplate&)>& edit)
{
    if (edit) {
        edit(made);
    }
    return made;
}

/// The file dialog of Add: existing files, several at once, of every kind
/// a background may be.
class tBackgroundFileDialog final : public tLarunFileDialogBase
{
public:
    explicit tBackgroundFileDialog(QWidget* parent)
        : tLarunFileDialogBase(parent, true, true)
    {
        SetFilterStrings({4284, 4271, 4285, 4287, 4133, 4134, 4142, 4136, 4135, 4270});
        SetTitleString(kFileDialogTitle);
    }
};

/// The system serialised in a Dudu Dedezare file's header; false when it
/// has none or it cannot be read.
bool ReadBackdropSystem(const QString& path, CtCoordinateSystem& system)
{
    // Reads no further than the header; the display list exists because the reader needs one to
    // fill. The checks below run left to right and stop at the first failure, so the owner data is
    // asked for only after a good header. A caller should use `system` only when the result is
    // true.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    tBackdropDisplayList headerOnly;
    tFastBackdropReader reader(file, headerOnly);
    QByteArray blob;
    return !FbkFailed(reader.ReadHeader()) && reader.GetOwnerData(blob)
           && CtCoordinateSystem::FromRegistryText(QString::fromUtf8(blob), system)
           && system.IsDefined();
}

}  // namespace

// ---------------------------------------------------------------------------
// CCheckListCtrl

class CCheckListCtrl::tDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The fixed height matches setUniformItemSizes in the constructor and the dialog's minimum
    // list height of ten rows, 10 * 18 = 180 pixels.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& /*index*/) const override
    {
        return {option.rect.width(), kItemHeight};
    }

    // Draws the whole row itself, without the base class: background, tick box, then the name.
    // What it shows comes from the two item roles, so a change to either role is enough to change
    // the look.
    void paint(QPainter* painter,
               const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const bool selectable = index.data(kSelectableRole).toBool();
        const int state = index.data(kStateRole).toInt();
        const QPalette& palette = option.palette;
        painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
        // The state image: a check box, ticked for 2 and 3, greyed for 3.
        QStyleOptionButton box;
        // The box is 13 pixels square and centred in height: in a row of 18, (18 - 13) / 2 gives 2
        // pixels above and 3 below. It fits within the 15 pixels that mousePressEvent counts as
        // the state image.
        box.rect =
            QRect(option.rect.left(), option.rect.top() + (option.rect.height() - 13) / 2, 13, 13);
        box.state = (state == kUnticked ? QStyle::State_Off : QStyle::State_On)
                    | (state == kFixed ? QStyle::State_None : QStyle::State_Enabled);
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter);
        QColor text = palette.color(QPalette::Text);
        // The test for a row that may not be ticked comes first, so its name stays grey even on
        // the highlight of a selected row.
        if (!selectable) {
            text = palette.color(QPalette::Disabled, QPalette::Text);
        } else if (selected) {
            text = palette.color(QPalette::HighlightedText);
        }
        painter->setPen(text);
        // The name starts 15 + 4 = 19 pixels from the left and stops 15 short of the right; a row
        // 420 wide leaves 386. Eliding in the middle keeps both the start of the path and the file
        // name readable.
        const QRect label = option.rect.adjusted(kImageWidth + 4, 0, -kImageWidth, 0);
        const QString name = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                           Qt::ElideMiddle, label.width());
        painter->drawText(label, Qt::AlignVCenter | Qt::AlignLeft, name);
    }
};

CCheckListCtrl::CCheckListCtrl(QWidget* parent)
    : QListWidget(parent)
{
    // A view does not take ownership of its delegate; the parent given here is what deletes it.
    setItemDelegate(new tDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
}

CCheckListCtrl::~CCheckListCtrl() = default;

// `index` must be the index of the record the row stands for. A ticked row that may not be ticked
// by the user gets state 3, while an unticked one gets 1 whatever `selectable` says. The list
// widget owns the new item.
void CCheckListCtrl::InsertCheckItem(int index, bool selectable, bool ticked, const QString& text)
{
    auto* made = new QListWidgetItem(text);
    made->setData(kSelectableRole, selectable);
    made->setData(kStateRole, !ticked ? kUnticked : selectable ? kTicked : kFixed);
    insertItem(index, made);
}

// The result is the tick the row ends with, not whether it changed, so Toggle can store it
// straight in the record. A row that does not exist gives false without a refusal.
bool CCheckListCtrl::ToggleCheck(int row, bool& refused)
{
    refused = false;
    QListWidgetItem* const it = item(row);
    if (it == nullptr) {
        return false;
    }
    int state = it->data(kStateRole).toInt();
    // Whether the row may be ticked matters only on the way from 1 to 2; a ticked row can be
    // unticked regardless. State 3 matches neither branch and is written back as it was.
    if (state == kUnticked) {
        if (it->data(kSelectableRole).toBool()) {
            state = kTicked;
        } else {
            refused = true;
        }
    } else if (state == kTicked) {
        state = kUnticked;
    }
    it->setData(kStateRole, state);
    return state == kTicked || state == kFixed;
}

int CCheckListCtrl::GetState(int row) const
{
    const QListWidgetItem* const it = item(row);
    return it == nullptr ? 0 : it->data(kStateRole).toInt();
}

bool CCheckListCtrl::IsSelectable(int row) const
{
    const QListWidgetItem* const it = item(row);
    return it != nullptr && it->data(kSelectableRole).toBool();
}

// Leaves the state alone: an unticked row that becomes tickable stays unticked until it is
// toggled, and a row in state 3 stays fixed.
void CCheckListCtrl::SetSelectable(int row, bool selectable)
{
    if (QListWidgetItem* const it = item(row)) {
        it->setData(kSelectableRole, selectable);
    }
}

// Adds to the selection instead of replacing it, which lets AddPaths gather several rows one after
// another. A row past the end is ignored.
void CCheckListCtrl::SelectItem(int row)
{
    if (row < 0) {
        clearSelection();
        return;
    }
    if (QListWidgetItem* const it = item(row)) {
        it->setSelected(true);
        // The Select flag is needed because the default command of an extended selection would
        // clear the rows selected before this one.
        setCurrentItem(it, QItemSelectionModel::Select);
    }
}

int CCheckListCtrl::GetFirstSelected() const
{
    return GetNextSelected(-1);
}

// Looks strictly after `row`, in list order. With rows 1 and 4 selected, -1 gives 1, 1 gives 4 and
// 4 gives -1, which ends the callers' loops.
int CCheckListCtrl::GetNextSelected(int row) const
{
    for (int next = row + 1; next < count(); ++next) {
        if (item(next)->isSelected()) {
            return next;
        }
    }
    return -1;
}

void CCheckListCtrl::keyPressEvent(QKeyEvent* event)
{
    // A key pressed with a modifier, such as Shift+Space, keeps its normal list behaviour. The
    // handled keys return before the base class sees them, so Space does not also change the
    // selection. Row -1 tells the receiver to work on the selection.
    if (m_notify && event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
            m_notify(kRemoveKeys, -1);
            return;
        }
        if (event->key() == Qt::Key_Space) {
            m_notify(kToggleKey, -1);
            return;
        }
    }
    QListWidget::keyPressEvent(event);
}

void CCheckListCtrl::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // The base class goes first, so selection and current row are already updated when the
    // notification arrives. The click then toggles the one row under the pointer, even when others
    // are selected.
    QListWidget::mousePressEvent(event);
    if (index.isValid() && m_notify
        && event->position().x() < visualRect(index).left() + kImageWidth) {
        m_notify(kStateClick, index.row());
    }
}

// ---------------------------------------------------------------------------
// CBackgroundFilesDlg

CBackgroundFilesDlg::CBackgroundFilesDlg(CBackgroundList& list,
                                         const CtCoordSysStore& store,
                                         const CtCoordinateSystem& current,
                                         tBackgroundFilePolicy& policy,
                                         int descriptionId,
                                         int selectionId1,
                                         int selectionId2,
                                         QString defaultFolder,
                                         bool showChoice,
                                         QWidget* parent)
    : CBackgroundFilesDlg(list,
                          store,
                          current,
                          policy,
                          descriptionId,
                          selectionId1,
                          selectionId2,
                          std::move(defaultFolder),
                          showChoice,
                          {},
                          parent)
{}

CBackgroundFilesDlg::CBackgroundFilesDlg(CBackgroundList& list,
                                         const CtCoordSysStore& store,
                                         const CtCoordinateSystem& current,
                                         tBackgroundFilePolicy& policy,
                                         int descriptionId,
                                         int selectionId1,
                                         int selectionId2,
                                         QString defaultFolder,
                                         bool showChoice,
                                         const tTemplateEdit& edit,
                                         QWidget* parent)
    : plat::ui::Dialog(EditedTemplate(MakeTemplate(descriptionId, selectionId1), edit), parent)
    , m_records(list)
    , m_store(store)
    , m_current(current)
    , m_policy(policy)
    , m_list(new CCheckListCtrl(this))
    , m_defaultFolder(std::move(defaultFolder))
    , m_selectionId1(selectionId1)
    , m_selectionId2(selectionId2)
    , m_showChoice(showChoice)
    , m_editLock(QString::fromLatin1(kEditLockName))
{
    // The list is no template control, so its object name is set by hand to its id, 755, and it is
    // placed in the grid row left free for it.
    m_list->setObjectName(QString::number(kListId));
    m_list->setMinimumSize(420, 10 * CCheckListCtrl::kItemHeight);
    if (auto* const grid = qobject_cast<QGridLayout*>(layout())) {
        grid->addWidget(m_list, kListRow, 0, 1, 4);
    }
    // One dialog edits; another warns, tries once more and shows the list
    // read-only.
    m_editing = m_editLock.TryLock();
    if (!m_editing) {
        static_cast<void>(CMessage::Warning(LoadResString(kEditedElsewhere), parent).Show());
        m_editing = m_editLock.TryLock();
    }
    // Set once and not changed afterwards. `m_editing` is kept as well, because the destructor
    // must release the lock only if this dialog holds it.
    m_readOnly = !m_editing;

    // Removal is checked here as well as in RemoveSelected, since that method is virtual and an
    // override need not check. Toggling stays possible in a read-only dialog, where ticks change
    // the records in memory.
    m_list->SetNotify([this](unsigned message, int row) {
        switch (message) {
        case CCheckListCtrl::kRemoveKeys:
            if (!m_readOnly) {
                RemoveSelected();
            }
            break;
        case CCheckListCtrl::kToggleKey:
            ToggleSelected();
            break;
        case CCheckListCtrl::kStateClick:
            Toggle(row);
            break;
        default:
            break;
        }
    });
    // This can fire before OnInitDialog has made the panel; ShowSelectionCoordSys returns early in
    // that case.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        ShowSelectionCoordSys();
        UpdateButtons();
    });
    OnNotify(kAddId, plat::ui::BN_CLICKED, [this] { OnAdd(); });
    OnNotify(kRemoveId, plat::ui::BN_CLICKED, [this] { RemoveSelected(); });
    OnNotify(kCoordSysId, plat::ui::BN_CLICKED, [this] { OnCoordinateSystem(); });
    // The timer is only set up here. It starts in OnInitDialog, after the rows are filled and the
    // first count is read.
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, [this] { PollChanges(); });

    // The default choosers call the real dialogs; SetFileChooser and SetSystemChooser replace
    // them. A cancelled file dialog gives an empty list, which OnAdd takes as nothing to do.
    m_chooseFiles = [](QWidget* owner, const QString& folder) {
        tBackgroundFileDialog dialog(owner);
        dialog.SetInitialFolder(folder);
        return dialog.DoModal() == QDialog::Accepted ? dialog.GetSelectedPaths() : QStringList();
    };
    m_chooseSystem = [this](QWidget* owner, const CtCoordinateSystem& offered) {
        std::unique_ptr<CtCoordinateSystem> chosen;
        if (!SelectCoordinateSystem(m_store, &offered, chosen, kSelectMode, m_selectionId1,
                                    m_selectionId2, QString(), true, nullptr, owner)) {
            return std::unique_ptr<CtCoordinateSystem>();
        }
        // Success with no system returned counts as accepting the offered one, so a copy of it is
        // handed back. Null is thereby kept for Cancel alone.
        return chosen ? std::move(chosen) : std::make_unique<CtCoordinateSystem>(offered);
    };
}

CBackgroundFilesDlg::~CBackgroundFilesDlg()
{
    // The list is a child widget and is deleted by the base class after this class's members are
    // gone. Clearing its callback first keeps it from calling into a dialog that is half
    // destroyed.
    m_poll.stop();
    m_list->SetNotify(nullptr);
    m_panel.reset();
    if (m_editing) {
        m_editLock.Unlock();
    }
}

bool CBackgroundFilesDlg::OnInitDialog()
{
    if (!plat::ui::Dialog::OnInitDialog()) {
        return false;
    }
    FillList();
    // The four caption ids come first, then the four value ids in the same order, so 761 goes with
    // 762. The panel has to exist before ShowSelectionCoordSys below can show or clear anything.
    m_panel = std::make_unique<CCoordSysPanel>(
        *this, std::array<int, 8>{761, 763, 765, 767, 762, 764, 766, 768}, &m_current);
    ShowSelectionCoordSys();
    UpdateButtons();
    auto* combo = GetItem<QComboBox>(kChoiceId);
    if (m_showChoice && combo != nullptr) {
        combo->clear();
        combo->addItems(m_choices);
        // An empty choice list leaves nothing selected (-1); otherwise the first choice is preset.
        combo->setCurrentIndex(m_choices.isEmpty() ? -1 : 0);
    } else {
        if (combo != nullptr) {
            combo->hide();
        }
        if (QWidget* label = GetDlgItem(kChoiceLabelId)) {
            label->hide();
        }
    }
    // The count is read before the timer starts. With `m_seenCount` still at 0, the first poll
    // would reload the list for any other count.
    m_seenCount = tBackgroundListChanges::Read();
    m_poll.start();
    return true;
}

void CBackgroundFilesDlg::OnOK()
{
    // A read-only dialog shows its ticks for this program only: it never
    // saves over the list that another dialog edits.
    m_changed = m_changed || !m_readOnly;
    // The choice is taken over on OK only; after Cancel GetChoice still gives the value from
    // before. A combo box without entries gives -1.
    if (auto* combo = GetItem<QComboBox>(kChoiceId)) {
        m_choice = combo->currentIndex();
    }
    EndDialog(plat::ui::IDC_OK);
}

void CBackgroundFilesDlg::reject()
{
    const QWidget* cancel = GetDlgItem(plat::ui::IDC_CANCEL);
    if (cancel != nullptr && !cancel->isEnabled()) {
        return;
    }
    plat::ui::Dialog::reject();
}

void CBackgroundFilesDlg::done(int result)
{
    m_poll.stop();
    plat::ui::Dialog::done(result);
}

// Only adds rows, so the list must be empty on entry; ReloadList clears it first. It also writes
// `shown` and `selectable` back to the records, so they agree with the rows from the start.
void CBackgroundFilesDlg::FillList()
{
    for (std::size_t i = 0; i < m_records.GetCount(); ++i) {
        CBackgroundRecord& record = m_records.At(i);
        const CtCoordinateSystem* system = record.GetCoordinateSystem();
        const bool selectable = m_policy.CanShow(record.fileName, record.kind) && system != nullptr
                                && system->IsDefined();
        // A record that may not be shown loses its tick before the policy is asked.
        // tAcceptAllPolicy returns that false, giving state 1; a policy that answers true makes
        // the row ticked and fixed, state 3.
        if (!selectable) {
            record.shown = false;
        }
        record.shown = m_policy.InitialShown(record.fileName, record.shown, selectable, false);
        record.selectable = selectable;
        m_list->InsertCheckItem(static_cast<int>(i), selectable, record.shown,
                                QDir::toNativeSeparators(record.fileName));
    }
}

void CBackgroundFilesDlg::ShowSelectionCoordSys()
{
    if (!m_panel) {
        return;
    }
    const int first = m_list->GetFirstSelected();
    // Covers both no selection (-1) and a row without a record.
    if (first < 0 || static_cast<std::size_t>(first) >= m_records.GetCount()) {
        m_panel->ClearValues();
        return;
    }
    CBackgroundRecord& record = m_records.At(static_cast<std::size_t>(first));
    const CtCoordinateSystem* system = record.GetCoordinateSystem();
    // A record may have gained a system since its row was made, for instance in
    // OnCoordinateSystem. The first selected row becomes tickable here; its tick is not touched.
    if (system != nullptr && system->IsDefined()
        && m_policy.CanShow(record.fileName, record.kind)) {
        m_list->SetSelectable(first, true);
        record.selectable = true;
    }
    // The panel shows a system only if the whole selection shares it. With rows 0, 2 and 5
    // selected and row 2 different, the loop ends before row 5 and the panel is cleared. `same`
    // starts false without a defined system, so `*system` is not reached on null.
    bool same = system != nullptr && system->IsDefined();
    for (int row = m_list->GetNextSelected(first); row >= 0 && same;
         row = m_list->GetNextSelected(row)) {
        const CtCoordinateSystem* other =
            m_records.At(static_cast<std::size_t>(row)).GetCoordinateSystem();
        same = other != nullptr && other->IsDefined() && other->Equals(*system);
    }
    if (same) {
        m_panel->SetCoordSys(system);
    } else {
        m_panel->ClearValues();
    }
}

// A single data file or backdrop in the selection disables the system button for the whole
// selection. AddPaths gives those kinds their system: the map's for data files, the one in the
// header for backdrops.
void CBackgroundFilesDlg::UpdateButtons()
{
    bool anySelected = false;
    bool fixedSystem = false;
    for (int row = m_list->GetFirstSelected(); row >= 0; row = m_list->GetNextSelected(row)) {
        anySelected = true;
        const int kind = m_records.At(static_cast<std::size_t>(row)).kind;
        fixedSystem = fixedSystem || background_kind::IsDataFileKind(kind)
                      || background_kind::IsBackdropKind(kind);
    }
    EnableDlgItem(kCoordSysId, !m_readOnly && anySelected && !fixedSystem);
    EnableDlgItem(kAddId, !m_readOnly);
    EnableDlgItem(kRemoveId, !m_readOnly);
}

void CBackgroundFilesDlg::ReloadList()
{
    // Input is blocked while records and rows are out of step. The rows are rebuilt from the
    // registry, so the selection is lost and the panel and buttons must be refreshed afterwards.
    setEnabled(false);
    m_records.Clear();
    m_list->clear();
    m_records.LoadFromRegistry();
    FillList();
    setEnabled(true);
    ShowSelectionCoordSys();
    UpdateButtons();
}

void CBackgroundFilesDlg::PollChanges()
{
    const std::uint64_t count = tBackgroundListChanges::Read();
    // Compares for any difference, not for a higher count. The new count is stored before the
    // reload, so a change announced while the list is being read still differs at the next poll
    // and causes another reload.
    if (count != m_seenCount) {
        m_seenCount = count;
        ReloadList();
    }
}

// Unlike OnAdd, this does not check that the folder still exists; an empty or unset last folder
// falls back to the default.
QString CBackgroundFilesDlg::LastFilesFolder() const
{
    const QString last = m_readLastFolder ? m_readLastFolder() : QString();
    return last.isEmpty() ? m_defaultFolder : last;
}

void CBackgroundFilesDlg::MarkChanged()
{
    // Disabling the button also blocks Escape and the close box, because reject looks at its
    // state.
    EnableDlgItem(plat::ui::IDC_CANCEL, false);
    m_changed = true;
}

void CBackgroundFilesDlg::NotifyChanged()
{
    // Saving comes before announcing: a dialog that sees the new count reads the registry at once
    // and would otherwise load the old list.
    static_cast<void>(m_records.SaveToRegistry());
    static_cast<void>(tBackgroundListChanges::Announce());
}

int CBackgroundFilesDlg::UnitsFor(const CtCoordinateSystem& system, int kind, int projectedUnits)
{
    if (system.IsGeographic()) {
        return background_kind::IsDataFileKind(kind) ? 0 : 1;
    }
    return projectedUnits;
}

void CBackgroundFilesDlg::OnAdd()
{
    if (m_readOnly) {
        return;
    }
    QString folder = m_readLastFolder ? m_readLastFolder() : QString();
    // A remembered folder that no longer exists is dropped for the default one, and an empty
    // default for the current directory.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = m_defaultFolder;
    }
    if (folder.isEmpty()) {
        folder = QStringLiteral(".");
    }
    QStringList paths = m_chooseFiles ? m_chooseFiles(this, folder) : QStringList();
    if (paths.isEmpty()) {
        return;
    }
    // AddPaths sorts its own copy, so this sort is what gives the last-files callback the paths in
    // order too.
    paths.sort();
    AddPaths(paths);
    if (m_writeLastFiles) {
        m_writeLastFiles(paths);
    }
}

void CBackgroundFilesDlg::AddPaths(QStringList paths)
{
    if (m_readOnly) {
        return;
    }
    paths.sort();
    // Starting from an empty selection leaves selected the files that were added or found already
    // listed, while skipped ones are not.
    m_list->SelectItem(-1);
    bool withoutSystem = false;
    bool added = false;
    for (const QString& path : std::as_const(paths)) {
        std::unique_ptr<CBackgroundRecord> record = m_records.CreateRecord(path, true);
        if (CBackgroundRecord* listed = m_records.FindByFileName(*record)) {
            // The lookup gives a record, but the list needs a row, so the record's index is found
            // by comparing addresses.
            for (std::size_t i = 0; i < m_records.GetCount(); ++i) {
                if (&m_records.At(i) == listed) {
                    m_list->SelectItem(static_cast<int>(i));
                    // The tick is toggled only when it is off, since toggling a shown file would
                    // hide it.
                    if (listed->selectable && !listed->shown) {
                        bool refused = false;
                        listed->shown = m_list->ToggleCheck(static_cast<int>(i), refused);
                    }
                }
            }
            continue;
        }
        // The kind must be known before anything below: it decides where the system comes from,
        // which units apply and whether the policy lets the file be shown.
        record->kind = tFileSniffer(path.toStdString()).Sniff();
        if (background_kind::IsDataFileKind(record->kind)) {
            static_cast<void>(record->SetCoordinateSystem(m_current));
        } else if (background_kind::IsBackdropKind(record->kind)) {
            CtCoordinateSystem own;
            // A backdrop without a readable system is left out with its own warning, and the loop
            // goes on with the remaining paths.
            if (!ReadBackdropSystem(path, own)) {
                static_cast<void>(
                    CMessage::Warning(path + LoadResString(kBackdropWithoutSystem), this).Show());
                continue;
            }
            static_cast<void>(record->SetCoordinateSystem(own));
        }
        // Files that still lack a defined system take the map's. The flag delays the warning until
        // after the loop, so it appears once however many files needed this.
        if (record->GetCoordinateSystem() == nullptr
            || !record->GetCoordinateSystem()->IsDefined()) {
            static_cast<void>(record->SetCoordinateSystem(m_current));
            withoutSystem = true;
        }
        // A projected file is taken in the units the user shows
        // coordinates in.
        const CtCoordinateSystem& system = *record->GetCoordinateSystem();
        // A geographic system ignores the last argument: a data file gets 0 and another file 1, so
        // the user's setting is read only for projected systems.
        record->units = UnitsFor(system, record->kind,
                                 system.IsGeographic() ? 0 : m_records.ReadCoordinateUnits());
        // Whether the system is defined is tested again because the map's own system may be
        // undefined. The row is then added but cannot be ticked by the user.
        const bool selectable = m_policy.CanShow(record->fileName, record->kind)
                                && record->GetCoordinateSystem()->IsDefined();
        record->selectable = selectable;
        record->shown = m_policy.InitialShown(record->fileName, record->shown, selectable, true);
        // The count before appending is the index the new record will get, which keeps row and
        // record in step.
        const int row = static_cast<int>(m_records.GetCount());
        m_list->InsertCheckItem(row, selectable, record->shown,
                                QDir::toNativeSeparators(record->fileName));
        // The record must be in the list before its row is selected, because the selection handler
        // looks up the record of that row.
        m_records.Append(std::move(record));
        m_list->SelectItem(row);
        added = true;
    }
    if (added) {
        MarkChanged();
    }
    if (withoutSystem) {
        static_cast<void>(CMessage::Warning(LoadResString(kNoSystemOfItsOwn), this).Show());
    }
    // Runs even if no file was added, as a listed one may just have been ticked.
    NotifyChanged();
    ShowSelectionCoordSys();
    UpdateButtons();
    m_list->setFocus();
}

void CBackgroundFilesDlg::RemoveSelected()
{
    if (m_readOnly) {
        return;
    }
    // The rows are collected first, because taking items out changes both the selection and the
    // row numbers.
    std::vector<int> rows;
    for (int row = m_list->GetFirstSelected(); row >= 0; row = m_list->GetNextSelected(row)) {
        rows.push_back(row);
    }
    // Sorting through reverse iterators puts the highest row first. With rows 1 and 3, removing 1
    // first would turn 3 into 2 and the wrong record would go.
    std::sort(rows.rbegin(), rows.rend());
    for (const int row : rows) {
        // takeItem passes ownership to the caller, hence the delete. Item and record leave in the
        // same pass, so later rows match their records again.
        delete m_list->takeItem(row);
        static_cast<void>(m_records.DetachAt(static_cast<std::size_t>(row)));
    }
    if (!rows.empty()) {
        MarkChanged();
    }
    NotifyChanged();
    ShowSelectionCoordSys();
    UpdateButtons();
}

void CBackgroundFilesDlg::OnCoordinateSystem()
{
    const int first = m_list->GetFirstSelected();
    if (first < 0 || m_readOnly) {
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CtCoordinateSystem* own =
        m_records.At(static_cast<std::size_t>(first)).GetCoordinateSystem();
    // The chooser gets a copy, starting from the first selected record's system, or the map's if
    // that record has no defined one.
    const CtCoordinateSystem offered = own != nullptr && own->IsDefined() ? *own : m_current;
    QApplication::restoreOverrideCursor();
    const std::unique_ptr<CtCoordinateSystem> chosen =
        m_chooseSystem ? m_chooseSystem(this, offered) : nullptr;
    if (chosen) {
        for (int row = first; row >= 0; row = m_list->GetNextSelected(row)) {
            CBackgroundRecord& record = m_records.At(static_cast<std::size_t>(row));
            const CtCoordinateSystem* system = record.GetCoordinateSystem();
            // Records that already have an equal system keep their units and do not count as a
            // change.
            if (system == nullptr || !system->Equals(*chosen)) {
                static_cast<void>(record.SetCoordinateSystem(*chosen));
                // For a projected system the units come from the chosen system itself, whereas
                // AddPaths uses the user's coordinate units.
                record.units = UnitsFor(*chosen, record.kind, chosen->GetCoordinateUnits());
                m_changed = true;
            }
        }
        ShowSelectionCoordSys();
    }
    NotifyChanged();
}

// Rows flip one by one and are not brought to a common state: a selection with states 2 and 1 ends
// as 1 and 2.
void CBackgroundFilesDlg::ToggleSelected()
{
    for (int row = m_list->GetFirstSelected(); row >= 0; row = m_list->GetNextSelected(row)) {
        Toggle(row);
    }
}

// Brings the record's `shown` in line with the row's tick. It neither saves nor announces; the
// tick reaches the registry with a later save of the list.
void CBackgroundFilesDlg::Toggle(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_records.GetCount()) {
        return;
    }
    bool refused = false;
    const bool ticked = m_list->ToggleCheck(row, refused);
    // The policy hears of a tick that was not allowed and may react to it; the row stays unticked,
    // so the record is stored as not shown.
    if (refused) {
        m_policy.OnToggleRefused(*this);
    }
    m_records.At(static_cast<std::size_t>(row)).shown = ticked;
    m_list->viewport()->update();
}
