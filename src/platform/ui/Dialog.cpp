/*
 * Builds a dialog's controls from the lines of a template and turns their signals into pairs of
 * control id and notification code, which Notify hands to a registered handler or a default
 * action. Opening the dialog, modal or not, first runs OnInitDialog, which fills the controls
 * through a DataExchange. An OK click without a handler of its own reads them back and ends the
 * dialog only if that succeeds. m_built gates the notifications, so that none is delivered while
 * controls are being made or destroyed, and m_ended tells the opening calls that EndDialog has
 * already run.
 */
#include "platform/ui/Dialog.h"

#include "platform/kernel/Thread.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Help.h"
#include "platform/user/Messages.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>

namespace plat::ui {

namespace {

/// A drop-down list that tells when its list closes (the close-up).
class DropList final : public QComboBox
{
public:
    DropList(QWidget* parent, std::function<void()> closeUp)
        : QComboBox(parent)
        , m_closeUp(std::move(closeUp))
    {}

    void hidePopup() override
    {
        // The list closes first, so the callback finds it gone. It runs whether or not an item was
        // picked.
        QComboBox::hidePopup();
        if (m_closeUp) {
            m_closeUp();
        }
    }

    /// No more close-ups: the dialog goes.
    void Detach() { m_closeUp = nullptr; }

private:
    std::function<void()> m_closeUp;
};

}  // namespace

Dialog::Dialog(DialogTemplate dialogTemplate, QWidget* parent, const ControlMaker& maker)
    : Window<QDialog>(parent)
    , m_template(std::move(dialogTemplate))
{
    // Build reads m_template, since the constructor's parameter has been moved from by now.
    Build(maker);
    if (m_template.helpContext != 0) {
        SetHelpId(*this, m_template.helpContext);
    }
}

Dialog::~Dialog()
{
    // The controls go with the widget base, after this part of the dialog:
    // what they signal while they go must not reach it.
    m_built = false;
    for (const auto& [id, control] : m_controls) {
        QObject::disconnect(control, nullptr, this, nullptr);
        // The close-up is a plain callback, not a connection, so disconnect does not reach it.
        // DropList has no Q_OBJECT, hence dynamic_cast: qobject_cast could not tell it from
        // another combo box.
        if (auto* const list = dynamic_cast<DropList*>(control)) {
            list->Detach();
        }
    }
}

void Dialog::Build(const ControlMaker& maker)
{
    setWindowTitle(m_template.caption);
    // The dialog owns its layout and controls as their Qt parent, which the
    // analyzer cannot see.
    // NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
    auto* const grid = new QGridLayout(this);
    QButtonGroup* group = nullptr;
    for (const DialogControl& line : m_template.controls) {
        QWidget* control = nullptr;
        switch (line.kind) {
        case ControlKind::Label: {
            // The maker is asked for labels and edits only. If it returns null or a widget of
            // another class, a plain one takes its place.
            auto* label = maker ? qobject_cast<QLabel*>(maker(line, this)) : nullptr;
            if (label == nullptr) {
                label = new QLabel(this);
            }
            label->setText(line.text);
            control = label;
            break;
        }
        case ControlKind::Edit: {
            auto* edit = maker ? qobject_cast<QLineEdit*>(maker(line, this)) : nullptr;
            if (edit == nullptr) {
                edit = new QLineEdit(this);
            }
            // The text is set before the signal is connected, so the initial text causes no
            // EN_CHANGE.
            edit->setText(line.text);
            connect(edit, &QLineEdit::textChanged, this,
                    [this, id = line.id] { Notify(id, EN_CHANGE); });
            // QLineEdit has no signal for gaining focus; eventFilter turns the focus events into
            // EN_SETFOCUS and EN_KILLFOCUS.
            edit->installEventFilter(this);
            control = edit;
            break;
        }
        case ControlKind::Button:
        case ControlKind::DefaultButton: {
            auto* const button = new QPushButton(line.text, this);
            // Enter always presses the default button, wherever the focus is.
            button->setAutoDefault(false);
            button->setDefault(line.kind == ControlKind::DefaultButton);
            connect(button, &QPushButton::clicked, this,
                    [this, id = line.id] { Notify(id, BN_CLICKED); });
            control = button;
            break;
        }
        case ControlKind::CheckBox: {
            auto* const box = new QCheckBox(line.text, this);
            // The clicked signal comes from the user or from click(), not from setChecked, so
            // filling the dialog through CheckDlgButton causes no BN_CLICKED.
            connect(box, &QCheckBox::clicked, this,
                    [this, id = line.id] { Notify(id, BN_CLICKED); });
            control = box;
            break;
        }
        case ControlKind::RadioButton: {
            auto* const radio = new QRadioButton(line.text, this);
            // A new group starts at a marked line or at the first radio button after another kind
            // of control. Four buttons in a row with the first and third marked make two groups of
            // two.
            if (line.groupStart || group == nullptr) {
                group = new QButtonGroup(this);
            }
            group->addButton(radio);
            // Stored per button, so that the id of any member leads to the whole group.
            m_radioGroups[line.id] = group;
            connect(radio, &QRadioButton::clicked, this,
                    [this, id = line.id] { Notify(id, BN_CLICKED); });
            control = radio;
            break;
        }
        case ControlKind::ComboList:
        case ControlKind::ComboBox: {
            auto* const combo =
                new DropList(this, [this, id = line.id] { Notify(id, CBN_CLOSEUP); });
            combo->setEditable(line.kind == ControlKind::ComboBox);
            // Unlike a button's click, this also fires when code changes the selection, so filling
            // the dialog can cause CBN_SELCHANGE. The list box below behaves the same way.
            connect(combo, &QComboBox::currentIndexChanged, this,
                    [this, id = line.id] { Notify(id, CBN_SELCHANGE); });
            if (line.kind == ControlKind::ComboBox) {
                // Typed text is the edit's, not a new item of the list.
                combo->setInsertPolicy(QComboBox::NoInsert);
                connect(combo, &QComboBox::editTextChanged, this,
                        [this, id = line.id] { Notify(id, CBN_EDITCHANGE); });
            }
            combo->installEventFilter(this);
            control = combo;
            break;
        }
        case ControlKind::ListBox: {
            auto* const list = new QListWidget(this);
            connect(list, &QListWidget::currentRowChanged, this,
                    [this, id = line.id] { Notify(id, LBN_SELCHANGE); });
            connect(list, &QListWidget::itemDoubleClicked, this,
                    [this, id = line.id] { Notify(id, LBN_DBLCLK); });
            control = list;
            break;
        }
        case ControlKind::Report:
            control = MakeReport(line.id);
            break;
        case ControlKind::Tab:
            // Neither the tabs nor the page host are connected to Notify, so a page change gives
            // no notification here.
            control = new QTabWidget(this);
            break;
        case ControlKind::PageHost:
            control = new QStackedWidget(this);
            break;
        }
        // A radio group ends at the first control that is not a radio button.
        if (line.kind != ControlKind::RadioButton) {
            group = nullptr;
        }
        control->setObjectName(QString::number(line.id));
        grid->addWidget(control, line.row, line.column, 1, line.columnSpan);
        if (line.id != 0) {  // static texts share id 0 and are not looked up
            // If an id is repeated, lookups find the last control made with it.
            m_controls[line.id] = control;
        }
    }
    // Up to here Notify drops what the controls signal. A derived class is not constructed yet, so
    // its OnControlNotify could not be reached anyway.
    m_built = true;
    // NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)
}

// Sets up a tree widget as a flat table: no expanders, rows of one height, and one whole row
// selected at a time.
QWidget* Dialog::MakeReport(int id)
{
    auto* const report = new QTreeWidget(this);
    report->setRootIsDecorated(false);
    report->setItemsExpandable(false);
    report->setUniformRowHeights(true);
    report->setAllColumnsShowFocus(true);
    report->setSelectionMode(QAbstractItemView::SingleSelection);
    report->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The selected row stays marked while another control has the focus.
    QPalette palette = report->palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    }
    report->setPalette(palette);
    connect(report, &QTreeWidget::itemSelectionChanged, this, [this, id, report] {
        // Clearing the selection raises this signal too; only a change that leaves a row selected
        // is reported.
        if (!report->selectedItems().isEmpty()) {
            Notify(id, LVN_ITEMCHANGED);
        }
    });
    connect(report, &QTreeWidget::itemClicked, this, [this, id] { Notify(id, NM_CLICK); });
    connect(report, &QTreeWidget::itemDoubleClicked, this, [this, id] { Notify(id, NM_DBLCLK); });
    return report;
}

int Dialog::DoModal()
{
    AssertUiThread();
    m_ended = false;
    setResult(0);
    // EndDialog may be called inside OnInitDialog. Its result is then returned without entering
    // exec(), which would reset the result and wait for an end that has already happened. A plain
    // refusal counts as Cancel.
    if (!OnInitDialog() || m_ended) {
        return m_ended ? result() : IDC_CANCEL;
    }
    return exec();
}

bool Dialog::Create()
{
    AssertUiThread();
    m_ended = false;
    setModal(false);
    // False means that the dialog was not shown, because OnInitDialog refused or ended it. On
    // success the call returns while the dialog is still open.
    if (!OnInitDialog() || m_ended) {
        return false;
    }
    show();
    return true;
}

void Dialog::EndDialog(int result)
{
    // Covers an end before exec() has started, when done() has no loop to stop.
    m_ended = true;
    done(result);
}

QWidget* Dialog::GetDlgItem(int id) const
{
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

int Dialog::GetDlgCtrlId(const QWidget* control) const
{
    for (const auto& [id, widget] : m_controls) {
        if (widget == control) {
            return id;
        }
    }
    // Zero can mean "not found" because Build keeps id 0 out of the table.
    return 0;
}

std::vector<int> Dialog::GetRadioGroup(int id) const
{
    std::vector<int> ids;
    const auto found = m_radioGroups.find(id);
    if (found == m_radioGroups.end()) {
        return ids;
    }
    // Walks the template, not the map, because DataExchange's Radio uses the position in this list
    // as the value. In a group 10, 11, 12, asking with 11 also gives 10, 11, 12.
    for (const DialogControl& line : m_template.controls) {
        const auto member = m_radioGroups.find(line.id);
        if (member != m_radioGroups.end() && member->second == found->second) {
            ids.push_back(line.id);
        }
    }
    return ids;
}

QString Dialog::GetDlgItemText(int id) const
{
    QWidget* const control = GetDlgItem(id);
    if (auto* const edit = qobject_cast<QLineEdit*>(control)) {
        return edit->text();
    }
    if (auto* const label = qobject_cast<QLabel*>(control)) {
        return label->text();
    }
    if (auto* const button = qobject_cast<QAbstractButton*>(control)) {
        return button->text();
    }
    if (auto* const combo = qobject_cast<QComboBox*>(control)) {
        return combo->currentText();
    }
    // An unknown id and a control without a text of its own both give an empty string, the same as
    // an empty edit.
    return {};
}

void Dialog::SetDlgItemText(int id, const QString& text)
{
    // A combo box that is not editable is left as it is, although GetDlgItemText reads its current
    // item; its text changes by selecting another item.
    QWidget* const control = GetDlgItem(id);
    if (auto* const edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
    } else if (auto* const label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* const button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    } else if (auto* const combo = qobject_cast<QComboBox*>(control);
               combo && combo->isEditable()) {
        combo->setEditText(text);
    }
}

void Dialog::CheckDlgButton(int id, bool checked)
{
    auto* const button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    if (button == nullptr) {
        return;
    }
    const auto group = m_radioGroups.find(id);
    if (!checked && group != m_radioGroups.end()) {
        // An exclusive group refuses to clear its checked button.
        group->second->setExclusive(false);
        button->setChecked(false);
        group->second->setExclusive(true);
        return;
    }
    button->setChecked(checked);
}

bool Dialog::IsDlgButtonChecked(int id) const
{
    const auto* const button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    return button != nullptr && button->isChecked();
}

void Dialog::EnableDlgItem(int id, bool enable)
{
    if (QWidget* const control = GetDlgItem(id)) {
        control->setEnabled(enable);
    }
}

void Dialog::GotoDlgCtrl(int id)
{
    QWidget* const control = GetDlgItem(id);
    if (control == nullptr) {
        return;
    }
    control->setFocus(Qt::OtherFocusReason);
    if (auto* const edit = qobject_cast<QLineEdit*>(control)) {
        // With the text selected, the next key typed replaces the entry that was refused.
        edit->selectAll();
    }
}

void Dialog::OnNotify(int id, unsigned notification, NotifyHandler handler)
{
    // There is one handler per pair of id and code. One set for a click on IDC_OK or IDC_CANCEL
    // runs instead of OnOK or OnCancel, so it has to end the dialog itself.
    m_handlers[{id, notification}] = std::move(handler);
}

void Dialog::PostToSelf(unsigned message, quintptr wParam, qintptr lParam)
{
    (void)PostMessage(this, message, wParam, lParam);
}

bool Dialog::UpdateData(bool save)
{
    AssertUiThread();
    // A new exchange for each call, so an earlier failure does not block this one.
    DataExchange exchange(*this, save);
    DoDataExchange(exchange);
    return !exchange.Failed();
}

// An override that adds items to a combo or list box must do so before it calls this, because
// ComboIndex and ListIndex select nothing while the control is empty.
bool Dialog::OnInitDialog()
{
    (void)UpdateData(false);
    return true;
}

void Dialog::OnOK()
{
    // When a control fails, the dialog stays open, but variables exchanged before that control
    // already hold their new values.
    if (UpdateData(true)) {
        EndDialog(IDC_OK);
    }
}

void Dialog::OnCancel()
{
    EndDialog(IDC_CANCEL);
}

void Dialog::DoDataExchange(DataExchange&) {}

void Dialog::OnControlNotify(int, unsigned) {}

void Dialog::accept()
{
    // Goes through Notify instead of QDialog::accept, so a handler or a failed validation can keep
    // the dialog open. EndDialog closes through done(), which does not call back here.
    Notify(IDC_OK, BN_CLICKED);
}

void Dialog::reject()
{
    // Escape and the close box are the Cancel command.
    Notify(IDC_CANCEL, BN_CLICKED);
}

void Dialog::Notify(int id, unsigned notification)
{
    if (!m_built) {
        return;
    }
    // The virtual hook sees the notification before any handler and cannot stop it.
    OnControlNotify(id, notification);
    const bool click = notification == BN_CLICKED;
    m_clickDepth += click ? 1 : 0;
    // The guard lowers the count on an early return or an exception as well. It writes to the
    // dialog after the handler has returned, so a handler must not delete the dialog directly;
    // deleteLater() is the way. A click raised inside a click handler takes the depth from 1 to 2
    // and back.
    const auto leave = qScopeGuard([this, click] { m_clickDepth -= click ? 1 : 0; });
    const auto found = m_handlers.find({id, notification});
    if (found != m_handlers.end()) {
        // A copy: the handler may replace itself or end the dialog.
        const NotifyHandler handler = found->second;
        handler();
        return;
    }
    // These defaults apply only when no handler was registered. A help button id of 0 means that
    // the dialog has none besides IDC_HELP.
    if (notification == BN_CLICKED && id == IDC_OK) {
        OnOK();
    } else if (notification == BN_CLICKED && id == IDC_CANCEL) {
        OnCancel();
    } else if (notification == BN_CLICKED
               && (id == IDC_HELP || (m_helpButton != 0 && id == m_helpButton))) {
        // The page of the dialog's help id (the contents without one).
        ShowHelp(FindHelpId(this));
    }
}

bool Dialog::eventFilter(QObject* watched, QEvent* event)
{
    auto* const widget = qobject_cast<QWidget*>(watched);
    // Zero stands for a watched object that is not in the control table; its focus changes are not
    // reported.
    const int id = widget != nullptr ? GetDlgCtrlId(widget) : 0;
    const bool isEdit = qobject_cast<QLineEdit*>(widget) != nullptr;
    const bool isCombo = qobject_cast<QComboBox*>(widget) != nullptr;
    if (id != 0 && (isEdit || isCombo)) {
        if (event->type() == QEvent::FocusIn) {
            Notify(id, isEdit ? EN_SETFOCUS : CBN_SETFOCUS);
        } else if (event->type() == QEvent::FocusOut
                   // A popup (a combo box's own list, a context menu) leaves
                   // the control its focus.
                   && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            Notify(id, isEdit ? EN_KILLFOCUS : CBN_KILLFOCUS);
        }
    }
    // The event is only observed and then passed on. A filter runs ahead of the control, so a
    // focus handler is called before the control itself has processed the event.
    return Window<QDialog>::eventFilter(watched, event);
}

}  // namespace plat::ui
