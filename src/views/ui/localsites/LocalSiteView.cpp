/*
 * Shows the control pairs of a local site with their residuals and leads them through editing to a
 * finished coordinate system. The pairs live in the manager; the list is a copy that Refresh
 * rebuilds, and its row numbers serve as pair indexes. Adding or editing hides the view's frame
 * and opens one of two shared pair dialogs, which answers through OnAddPair or OnEditPair;
 * OnDialogClosed brings the frame back. Points selected on the map are passed on to a pair dialog
 * that is set up. The factories registered at the end share one parts object, through which the
 * view finds the dialogs.
 */
#include "views/ui/localsites/LocalSiteView.h"

#include "comui/fields/DistanceField.h"
#include "comui/ui/SingleSelReport.h"
#include "core/formats/DisplayFormats.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "data/selection/SelectionManager.h"
#include "gui/LocalSiteNameDialog.h"
#include "gui/ViewWindows.h"
#include "mapview/MapState.h"
#include "platform/ui/Dialog.h"
#include "resources/ResourceIds.h"
#include "views/localsites/LocalSiteManager.h"

#include <QMdiSubWindow>
#include <QMetaObject>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kNameColumnText = 8025;
constexpr int kHorizontalColumnText = 8026;
constexpr int kSpatialColumnText = 8027;
constexpr int kRefusedText = 7648;
constexpr int kAddText = 7649;
constexpr int kEditText = 7650;
constexpr int kDeleteText = 7651;
constexpr int kCalculateText = 7652;
constexpr int kOkText = 9414;
constexpr int kCloseText = 5918;
constexpr int kTitleText = wnd::kLocalSite;
constexpr int kListWidth = 420;
constexpr int kListHeight = 160;
/// Residuals show to the millimetre, trailing zeros kept.
constexpr int kResidualDecimals = 3;

plat::ui::DialogTemplate MakeForm()
{
    using plat::ui::ControlKind;
    using V = CLocalSiteView;
    // Only the text before the first line break becomes the title, so "A\nB" gives "A"; a string
    // without a break is taken whole.
    plat::ui::DialogTemplate made{
        V::kFormId, LoadResString(kTitleText).section(u'\n', 0, 0), 0, {}};
    made.controls = {
        {V::kList, ControlKind::Report, QString(), 0, 0, 3},
        {V::kAdd, ControlKind::Button, LoadResString(kAddText), 1, 0},
        {V::kEdit, ControlKind::Button, LoadResString(kEditText), 1, 1},
        {V::kDelete, ControlKind::Button, LoadResString(kDeleteText), 1, 2},
        {V::kCalculate, ControlKind::Button, LoadResString(kCalculateText), 2, 0},
        {plat::ui::IDC_OK, ControlKind::DefaultButton, LoadResString(kOkText), 2, 1},
        {plat::ui::IDC_CANCEL, ControlKind::Button, LoadResString(kCloseText), 2, 2},
    };
    return made;
}

/// The form inside the view: its OK and Cancel are the view's commands.
class tLocalSiteForm final : public plat::ui::Dialog
{
public:
    explicit tLocalSiteForm(QWidget* parent)
        : plat::ui::Dialog(MakeForm(), parent)
    {
        // Plain widget flags embed the form in its parent; with dialog flags it would float as a
        // window of its own.
        setWindowFlags(Qt::Widget);
    }
};

}  // namespace

// The report wraps the tree widget that the form creates, so m_form has to be initialised before
// m_report. Members are initialised in the order the class declares them, so that order must be
// kept there too.
CLocalSiteView::CLocalSiteView(CLocalSiteManager& manager,
                               CSelectionManager* selection,
                               std::shared_ptr<tLocalSiteParts> parts)
    : m_manager(manager)
    , m_selection(selection)
    , m_parts(std::move(parts))
    , m_form(new tLocalSiteForm(this))
    , m_report(std::make_unique<CSingleSelReport>(m_form->GetItem<QTreeWidget>(kList)))
{
    m_report->GetControl()->setMinimumSize(kListWidth, kListHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_form);
    setFocusProxy(m_form);
    m_form->OnNotify(kAdd, plat::ui::BN_CLICKED, [this] { AddPair(); });
    m_form->OnNotify(kEdit, plat::ui::BN_CLICKED, [this] { EditPair(); });
    m_form->OnNotify(kDelete, plat::ui::BN_CLICKED, [this] { DeletePair(); });
    // The result is not needed here: Refresh asks the manager whether a calculation stands and
    // shows or omits the residuals accordingly.
    m_form->OnNotify(kCalculate, plat::ui::BN_CLICKED, [this] {
        (void)m_manager.Calculate();
        Refresh();
    });
    m_form->OnNotify(plat::ui::IDC_OK, plat::ui::BN_CLICKED, [this] { Finish(); });
    m_form->OnNotify(plat::ui::IDC_CANCEL, plat::ui::BN_CLICKED, [this] { CloseLater(); });
    m_form->OnNotify(kList, plat::ui::LVN_ITEMCHANGED, [this] { UpdateButtons(); });
    m_form->OnNotify(kList, plat::ui::NM_CLICK, [this] { UpdateButtons(); });
    m_form->OnNotify(kList, plat::ui::NM_DBLCLK, [this] { EditPair(); });
}

CLocalSiteView::~CLocalSiteView()
{
    // A pair dialog does not outlive the window it reports to.
    if (m_parts) {
        // The dialogs belong to the window manager and hold this view as their owner, so one still
        // set up is closed here. This happens in the destructor body, while the report and the
        // form still exist for a callback made during the close.
        for (CLocalSiteVectorDialog* dialog :
             {m_parts->addDialog.data(), m_parts->editDialog.data()}) {
            if (dialog != nullptr && dialog->IsSetUp() && GetWindowManager() != nullptr) {
                (void)GetWindowManager()->Close(dialog->IsAddMode()
                                                    ? CLocalSiteManager::kAddVectorKind
                                                    : CLocalSiteManager::kEditVectorKind);
            }
        }
    }
}

bool CLocalSiteView::OnCreate()
{
    // Without a selection manager the view still works; points are then simply not taken from the
    // map.
    if (m_selection != nullptr) {
        m_selectionSubscription = m_selection->GetSelectionNotifier().SubscribeScoped(
            this, &CLocalSiteView::OnSelectionChanged);
    }
    return true;
}

void CLocalSiteView::OnInitialUpdate()
{
    CVelmorView::OnInitialUpdate();
    // The frame fits the form at least.
    if (QWidget* frame = Frame()) {
        // The larger value wins in each direction: a frame of 300 x 400 with a hint of 440 x 250
        // becomes 440 x 400, so a frame that is already larger never shrinks.
        frame->resize(frame->size().expandedTo(frame->sizeHint()));
    }
    QTreeWidget* list = m_report->GetControl();
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The unit of the offsets, as a zero shows it, without the number.
    auto field = GetDisplayFormats().CreateOffsetField();
    field->SetDisplayOptions(1, 0);
    field->SetValue(0.0);
    // Dropping one character relies on the zero being written as a single digit: "0 m" leaves "
    // m", trimmed to "m". The result fills the %s of the two residual headings.
    m_unitText = field->GetText().mid(1).trimmed();
    // Before the frame first shows, the list has no width of its own yet.
    const int space = std::max(m_report->GetColumnSpace(),
                               kListWidth - list->verticalScrollBar()->sizeHint().width());
    // The name gets two quarters and each residual one. With no column space yet and a scroll bar
    // 20 wide, 420 - 20 = 400 gives w = 100 and columns of 200, 100 and 100. The integer division
    // leaves at most three pixels over.
    const int w = space / 4;
    m_report->InsertColumn(0, LoadResString(kNameColumnText), 2 * w);
    m_report->InsertColumn(
        1, QString(LoadResString(kHorizontalColumnText)).replace(QStringLiteral("%s"), m_unitText),
        w);
    m_report->InsertColumn(
        2, QString(LoadResString(kSpatialColumnText)).replace(QStringLiteral("%s"), m_unitText), w);
    if (QTreeWidgetItem* header = list->headerItem()) {
        header->setTextAlignment(0, Qt::AlignHCenter);
        header->setTextAlignment(1, Qt::AlignRight);
        header->setTextAlignment(2, Qt::AlignRight);
    }
    Refresh();
    list->setFocus();
}

void CLocalSiteView::Refresh()
{
    auto field = GetDisplayFormats().CreateOffsetField();
    field->SetDecimals(kResidualDecimals);
    field->SetOption(kResidualDecimals);
    field->SetDisplayOptions(0, 1);
    // Has to be read before the rows are deleted, since the selection goes with them.
    const int selected = m_report->GetSelectedRow();
    m_report->SetRedraw(false);
    m_report->DeleteAllItems();
    QTreeWidget* list = m_report->GetControl();
    // Pairs are listed in manager order, without sorting or filtering, because EditPair and
    // DeletePair hand the selected row straight to the manager as a pair index.
    for (int i = 0; i < m_manager.GetPairCount(); ++i) {
        const int row = m_report->InsertItem(m_manager.GetPairName(i));
        // Without a standing calculation the residual cells stay blank rather than show outdated
        // numbers.
        if (m_manager.IsCalculated()) {
            const tControlPair pair = m_manager.GetPair(i);
            field->SetValue(pair.horizontalResidual);
            m_report->SetItemText(row, 1, field->GetText());
            field->SetValue(pair.residual3D);
            m_report->SetItemText(row, 2, field->GetText());
        }
        if (QTreeWidgetItem* item = list->topLevelItem(row)) {
            item->setTextAlignment(1, Qt::AlignRight);
            item->setTextAlignment(2, Qt::AlignRight);
        }
    }
    // The selection returns by row number, not by pair. After row 1 of three is deleted, the pair
    // that moved up into row 1 is selected; after row 2, the last, is deleted, the count is 2 and
    // no row is selected again.
    if (selected >= 0 && selected < m_report->GetItemCount()) {
        m_report->SelectRow(selected);
    }
    m_report->SetRedraw(true);
    UpdateButtons();
}

// Edit and Delete need a selected row, Calculate and OK just one pair in the list. Whether the
// pairs are enough for a solution is left to the manager's Calculate, whose failure Finish
// handles.
void CLocalSiteView::UpdateButtons()
{
    const bool selected = m_report->GetSelectedRow() >= 0;
    const bool rows = m_report->GetItemCount() > 0;
    m_form->EnableDlgItem(kEdit, selected);
    m_form->EnableDlgItem(kDelete, selected);
    m_form->EnableDlgItem(kCalculate, rows);
    m_form->EnableDlgItem(plat::ui::IDC_OK, rows);
}

// Walks up from the view itself to the nearest MDI subwindow. The answer is null while the view
// sits in none, and callers then leave the frame alone.
QWidget* CLocalSiteView::Frame()
{
    for (QWidget* widget = this; widget != nullptr; widget = widget->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(widget) != nullptr) {
            return widget;
        }
    }
    return nullptr;
}

void CLocalSiteView::ShowFrame(bool shown)
{
    if (QWidget* frame = Frame()) {
        frame->setEnabled(shown);
        frame->setVisible(shown);
    }
}

void CLocalSiteView::OpenPairDialog(bool add)
{
    tViewWindows* windows = GetWindowManager();
    CLocalSiteVectorDialog* dialog =
        m_parts ? (add ? m_parts->addDialog.data() : m_parts->editDialog.data()) : nullptr;
    const int row = m_report->GetSelectedRow();
    // Adding ignores the selected row; editing needs one. This check comes before the frame is
    // hidden, so an early return leaves the window as it was.
    if (windows == nullptr || dialog == nullptr || (!add && row < 0)) {
        return;
    }
    const int kind = add ? CLocalSiteManager::kAddVectorKind : CLocalSiteManager::kEditVectorKind;
    ShowFrame(false);
    // The frame is already hidden here, so a failed opening must show it again, or the user would
    // be left with neither window.
    if (!windows->Open(kind, 0)) {
        ShowFrame(true);
        return;
    }
    // Setup comes before Load because it gives the dialog its owner and mode, and Load treats the
    // pair by that mode.
    dialog->Setup(*this, add);
    if (add) {
        tControlPair empty;
        // All six coordinates start as unset, so the new pair does not pass for one with points at
        // zero.
        empty.from = tPoint3(kUnset, kUnset, kUnset);
        empty.to = empty.from;
        dialog->Load(m_manager.GetAddedCount(), QString(), empty);
    } else {
        dialog->Load(row, m_manager.GetPairName(row), m_manager.GetPair(row));
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void CLocalSiteView::AddPair()
{
    OpenPairDialog(true);
}

void CLocalSiteView::EditPair()
{
    OpenPairDialog(false);
}

void CLocalSiteView::DeletePair()
{
    const int row = m_report->GetSelectedRow();
    if (row < 0) {
        return;
    }
    m_manager.DeletePair(row);
    Refresh();
    m_report->GetControl()->setFocus();
}

void CLocalSiteView::Finish()
{
    // A failed calculation ends here with the window open and the list refreshed, so the pairs can
    // be corrected and OK pressed again.
    if (!m_manager.Calculate()) {
        Refresh();
        return;
    }
    Refresh();
    CLocalSiteNameDialog dialog(this);
    const int answer = dialog.DoModal();
    // Any other answer counts as cancelling: the pairs and the calculation stay, and no system is
    // made.
    if (answer != CLocalSiteNameDialog::kSaveId && answer != CLocalSiteNameDialog::kSaveCurrentId) {
        return;
    }
    if (!m_manager.CreateCoordinateSystem(dialog.GetName(),
                                          answer == CLocalSiteNameDialog::kSaveCurrentId)) {
        // The pairs, the transform and the window stay for another try.
        (void)CMessage::Error(LoadResString(kRefusedText), this).Show();
        return;
    }
    m_manager.Clear();
    CloseLater();
}

// Called by the pair dialog with its two points. The list is rebuilt at once, and the manager
// decides whether the residuals still stand.
bool CLocalSiteView::OnAddPair(const QString& name, const tPoint3& from, const tPoint3& to)
{
    m_manager.AddPair(tControlPair::Make(from, to), name);
    Refresh();
    return true;
}

bool CLocalSiteView::OnEditPair(int index,
                                const QString& name,
                                const tPoint3& from,
                                const tPoint3& to)
{
    m_manager.SetPair(index, tControlPair::Make(from, to), name);
    Refresh();
    return true;
}

bool CLocalSiteView::OnDialogClosed()
{
    ShowFrame(true);
    Refresh();
    return true;
}

void CLocalSiteView::OnSelectionChanged(tSelection* /*selection*/)
{
    if (m_selection == nullptr || !m_parts) {
        return;
    }
    const CtPosition* point = m_selection->GetSelectedPoint();
    if (point == nullptr || !point->IsSet()) {
        return;
    }
    // The dialogs work on a copy, so the point they receive does not depend on the selection
    // staying unchanged while they handle it.
    const CtPosition copy = *point;
    for (CLocalSiteVectorDialog* dialog : {m_parts->addDialog.data(), m_parts->editDialog.data()}) {
        if (dialog != nullptr && dialog->IsSetUp()) {
            dialog->OnSelectedPoint(copy);
        }
    }
}

// The view is the context object of the queued call, so Qt drops the call if the view is destroyed
// before it runs.
void CLocalSiteView::CloseLater()
{
    // The frame, and the button that was clicked with it, go after the click.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (tViewWindows* manager = GetWindowManager()) {
                (void)manager->Close(GetKind());
            }
        },
        Qt::QueuedConnection);
}

void RegisterLocalSiteWindows(
    tViewWindows& windows,
    const std::function<void(int kind, std::function<std::unique_ptr<QDialog>()>)>& registerDialog,
    std::function<CLocalSiteManager*()> manager,
    std::function<CSelectionManager*()> selection)
{
    // Each factory captures this pointer by value, which keeps the parts alive after this function
    // returns.
    auto parts = std::make_shared<tLocalSiteParts>();
    parts->manager = std::move(manager);
    parts->selection = std::move(selection);
    tViewWindows* shown = &windows;
    for (const int kind : {CLocalSiteManager::kAddVectorKind, CLocalSiteManager::kEditVectorKind}) {
        // The factory notes the dialog in its slot before handing over ownership. The slot is a
        // QPointer, so it turns null when the dialog is deleted. The map state is fetched through
        // a function, not captured now, because it may differ by the time a dialog opens.
        registerDialog(kind, [parts, shown, kind]() -> std::unique_ptr<QDialog> {
            auto dialog =
                std::make_unique<CLocalSiteVectorDialog>(shown, [] { return GetMapState(); });
            (kind == CLocalSiteManager::kAddVectorKind ? parts->addDialog : parts->editDialog) =
                dialog.get();
            return dialog;
        });
    }
    windows.RegisterView(kLocalSiteKind.kind, [parts]() -> std::unique_ptr<CVelmorView> {
        // The manager is looked up each time a view is made. Without one no view is created;
        // otherwise the view keeps a reference, so the manager must outlive it.
        CLocalSiteManager* site = parts->manager ? parts->manager() : nullptr;
        if (site == nullptr) {
            return nullptr;
        }
        return std::make_unique<CLocalSiteView>(
            *site, parts->selection ? parts->selection() : nullptr, parts);
    });
}
