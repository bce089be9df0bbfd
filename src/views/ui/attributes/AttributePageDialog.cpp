/*
 * Keeps a two-column report of attributes and values in step with one editor per row, and carries
 * the editors' values back into the shown list. Show makes the editors in the order of the list's
 * nodes, so one number serves as report row, editor index and node index. Clicks, keyboard moves
 * and the step buttons all go through SelectRow, where the editor list may refuse to leave the
 * current row. The editors share the controls of a single value page, which must therefore be set
 * before Show can build anything. StoreValues copies the results into the list by index and picks
 * the call by the kind of the stored value.
 */
#include "views/ui/attributes/AttributePageDialog.h"

#include "comui/ui/SingleSelReport.h"
#include "core/files/ShellOpenDocument.h"
#include "core/formats/DisplayFormats.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "data/features/DictionaryAttribute.h"
#include "data/features/DictionaryValue.h"
#include "gui/AttributeValuePage.h"
#include "gui/FileDialogs.h"
#include "views/attributes/Latin1Text.h"
#include "views/ui/attributes/AttributeEditorList.h"
#include "views/ui/attributes/AttributeEditors.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Strings of the page.
constexpr int kRequiredEmpty = 5610;
constexpr int kPathTooLong = 5612;
constexpr int kAttributeTitle = 5770;
constexpr int kValueTitle = 5777;

/// Calls back when the widget it watches changes size.
class tResizeWatcher final : public QObject
{
public:
    // The watcher is a child of the widget it watches, so Qt deletes it with that widget if nobody
    // does so earlier.
    tResizeWatcher(QWidget* watched, std::function<void()> resized)
        : QObject(watched)
        , m_resized(std::move(resized))
    {
        watched->installEventFilter(this);
    }

private:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            m_resized();
        }
        // False passes the event on, so the widget still handles its own resize after the
        // callback.
        return false;
    }

    std::function<void()> m_resized;
};

// Tells Step which rows to pass over. MakeEditor also builds a menu editor for attributes of kind
// kNone, so those count too when they have no items. No editor at all gives false, which makes
// Step stop.
bool IsItemlessMenu(tAttributeEditor* editor)
{
    auto* const menu = editor != nullptr ? editor->As<tMenuEditor>() : nullptr;
    return menu != nullptr && menu->GetItemCount() == 0;
}

}  // namespace

CAttributePageDialog::CAttributePageDialog(plat::ui::DialogTemplate dialogTemplate,
                                           QWidget* parent,
                                           tDisplayFormats& formats,
                                           tLocalClock clock)
    : Dialog(std::move(dialogTemplate), parent)
    , m_formats(formats)
    , m_clock(std::move(clock))
    , m_report(std::make_unique<CSingleSelReport>(GetItem<QTreeWidget>(kReport)))
{
    using namespace plat::ui;
    // Integer division gives both columns the same width: a space of 301 gives 150 and 150.
    const int half = m_report->GetColumnSpace() / 2;
    m_report->InsertColumn(0, LoadResString(kAttributeTitle), half);
    m_report->InsertColumn(1, LoadResString(kValueTitle), half);
    m_editorList = std::make_unique<tAttributeEditorList>(*this, m_editors, *m_report);
    // The two columns share the report's width as it changes.
    if (QTreeWidget* const report = m_report->GetControl()) {
        // The viewport is watched rather than the report itself, and the callback captures this
        // page, so the destructor has to remove the watcher.
        m_columnWatcher = new tResizeWatcher(report->viewport(), [this] { SetColumnWidths(2); });
    }
    // A click on another row is decided before the report moves its
    // selection: a refusal shows its one message and leaves the old row.
    m_report->SetClickGuard([this](int row) {
        // SelectRow returns nothing, so the guard compares rows afterwards: it allows the click
        // only if the clicked row has really become current.
        SelectRow(row);
        return GetCurrentRow() == row;
    });
    // A selection moved by the keyboard is answered once the report has
    // finished moving it: a refusal then puts it back for good.
    OnNotify(kReport, LVN_ITEMCHANGED, [this] {
        // The timer fires from the event loop, after the report's own handling has returned. The
        // selected row is read then and not when the change is announced, so several quick changes
        // all settle on the last row. With this page as context the call is dropped if the page is
        // gone.
        QTimer::singleShot(0, this, [this] { SelectRow(m_report->GetSelectedRow()); });
    });
    OnNotify(kReport, NM_CLICK, [this] { SelectRow(m_report->GetSelectedRow()); });
    OnNotify(kReport, NM_DBLCLK, [this] { m_editorList->FocusCurrent(); });
    OnNotify(kNextRow, BN_CLICKED, [this] { NextRow(); });
    OnNotify(kPreviousRow, BN_CLICKED, [this] { PreviousRow(); });
}

CAttributePageDialog::~CAttributePageDialog()
{
    // The editors go before the report they write to.
    m_report->SetClickGuard(nullptr);
    // The watcher's callback uses this page and its report, so it goes before they do. Deleting it
    // also takes it out of the viewport's children, so it is not deleted twice. It is null if
    // there was no report control, which delete accepts.
    delete m_columnWatcher;
    // The editor list was built on m_editors and goes first, while the vector it refers to still
    // holds its editors.
    m_editorList.reset();
    m_editors.clear();
}

void CAttributePageDialog::Show(tAttributeValueList* list)
{
    m_list = list;
    m_editorList->Clear();
    HideEditorControls();
    // MakeEditor uses the value page without a check, so a missing page ends here just like a
    // missing or empty list.
    if (m_list == nullptr || m_list->GetCount() == 0 || m_valuePage == nullptr) {
        EnableDlgItem(kPreviousRow, false);
        EnableDlgItem(kNextRow, false);
        return;
    }
    for (std::int32_t i = 0; i < m_list->GetCount(); ++i) {
        // Adding in node order is what lets CheckRequired and StoreValues pair editor i with node
        // i.
        m_editorList->AddEditor(MakeEditor(m_list->GetNode(i)));
    }
    m_editorList->RebuildRows();
}

// The controls are shared by the editors of all rows, so whatever the last editor left visible is
// hidden here. The caption is only emptied. Controls that the page lacks are passed over.
void CAttributePageDialog::HideEditorControls()
{
    if (m_valuePage == nullptr) {
        return;
    }
    for (const int id :
         {CAttributeValuePage::kList, CAttributeValuePage::kCombo, CAttributeValuePage::kMenuValues,
          CAttributeValuePage::kText, CAttributeValuePage::kBrowse, CAttributeValuePage::kOpen}) {
        if (QWidget* const control = m_valuePage->GetDlgItem(id)) {
            control->hide();
        }
    }
    if (auto* const caption = m_valuePage->GetItem<QLabel>(CAttributeValuePage::kCaption)) {
        caption->clear();
    }
}

// Chooses the editor class by the attribute's value kind and starts it with the node's value.
// Several editors receive the same combo box or label, so the controls belong to the page and not
// to one editor. The value page must not be null.
std::unique_ptr<tAttributeEditor> CAttributePageDialog::MakeEditor(const tAttributeValueNode& node)
{
    const tDictionaryAttribute& attribute = *node.attribute;
    const tAttributeValue& value = node.value;
    const QString name = FromLatin1Bytes(attribute.GetName());
    CAttributeValuePage& page = *m_valuePage;
    auto* const label = page.GetItem<QLabel>(CAttributeValuePage::kCaption);
    auto* const combo = page.GetItem<QComboBox>(CAttributeValuePage::kCombo);
    // Worked out once, when the editor is made. That is why a change of the read-only or editable
    // setting needs a new Show to reach the editors.
    const bool editable =
        m_editable && !m_readOnly && (attribute.GetFlags() & tDictionaryAttribute::kEntryFlag) != 0;
    const QString nullText = CtNumberField().GetUnsetText();

    const std::int32_t type = attribute.GetValueKind();
    if (type == tRVXAttributeDefRecord::kNone || type == tRVXAttributeDefRecord::kMenu) {
        std::vector<QString> items;
        // Stops at the end of the chain or at the stated count, whichever comes first: a count of
        // 3 with 5 linked values gives 3 items.
        for (const tDictionaryValue* item = attribute.GetFirstValue();
             item != nullptr && static_cast<int>(items.size()) < attribute.GetValueCount();
             item = item->GetNext()) {
            items.push_back(FromLatin1Bytes(item->GetName()));
        }
        int selected = -1;
        const std::int32_t first = tAttributeValueList::GetFirstItem(attribute);
        // The value holds a menu item number, while the editor wants an index from 0. With a first
        // item of 12 and a value of 14 the index is 2. It stays -1 when either number is negative
        // or the attribute is of kind kNone.
        if (type == tRVXAttributeDefRecord::kMenu && first >= 0 && value.GetMenuItem() >= 0) {
            selected = value.GetMenuItem() - first;
        }
        // An attribute of kind kNone is shown through the same editor but is never editable,
        // whatever its flags say.
        return std::make_unique<tMenuEditor>(
            name, label, page.GetItem<QListWidget>(CAttributeValuePage::kList), std::move(items),
            nullText, selected, type == tRVXAttributeDefRecord::kMenu && editable);
    }
    switch (type) {
    case tRVXAttributeDefRecord::kNumber:
        // The number is read only if the value really holds one; otherwise the editor starts
        // unset. Times and dates below follow the same rule with a default CtTime or CtDate.
        return std::make_unique<tNumericEditor>(
            name, label, combo, node.history, editable, tAttributeValueList::GetDecimals(attribute),
            value.GetKind() == tAttributeValue::kNumber ? value.GetNumber() : kUnset,
            attribute.GetMinimum(), attribute.GetMaximum());
    case tRVXAttributeDefRecord::kText:
        // File names use the shared combo with the browse and open buttons; other texts use the
        // line edit with a combo of their own. StoreValues has to ask for both classes because of
        // this split.
        if (attribute.IsFileName()) {
            return std::make_unique<tFileNameEditor>(
                name, label, combo, page.GetItem<QPushButton>(CAttributeValuePage::kBrowse),
                page.GetItem<QPushButton>(CAttributeValuePage::kOpen), node.history, editable,
                FromLatin1Bytes(value.GetText()), attribute.GetLength());
        }
        return std::make_unique<tTextEditor>(
            name, label, page.GetItem<QComboBox>(CAttributeValuePage::kMenuValues),
            page.GetItem<QLineEdit>(CAttributeValuePage::kText), node.history, editable,
            FromLatin1Bytes(value.GetText()), attribute.GetLength());
    case tRVXAttributeDefRecord::kTime:
        return std::make_unique<tTimeEditor>(
            name, label, combo, node.history, editable, m_formats.CreateTimeField(),
            value.GetKind() == tAttributeValue::kTime ? value.GetTime() : CtTime(), m_clock);
    // Every kind not handled above ends here and gets a date editor.
    default:
        return std::make_unique<tDateEditor>(
            name, label, combo, node.history, editable, m_formats.CreateDateField(),
            value.GetKind() == tAttributeValue::kDate ? value.GetDate() : CtDate(), m_clock);
    }
}

void CAttributePageDialog::Reshow(bool select)
{
    // Read before Show, which leaves no row current.
    const int row = GetCurrentRow();
    Show(m_list);
    m_report->SelectRow(row);
    if (select) {
        SelectRow(row);
    }
}

void CAttributePageDialog::Refresh()
{
    Reshow(true);
    FocusEditor();
}

void CAttributePageDialog::FocusEditor()
{
    tAttributeEditor* const editor = GetCurrentEditor();
    // The page's settings are checked again beside the editor's own, because they may have changed
    // since the editor was made.
    if (m_editable && !m_readOnly && editor != nullptr && editor->IsEditable()) {
        editor->SetFocus();
    } else if (m_report->GetControl() != nullptr) {
        m_report->GetControl()->setFocus(Qt::OtherFocusReason);
    }
}

// Having no current editor counts as valid. A set result from Validate is the message to show. The
// row's text is written only after acceptance, so a refused text does not reach the report from
// here.
bool CAttributePageDialog::ValidateCurrent()
{
    tAttributeEditor* const editor = GetCurrentEditor();
    if (editor == nullptr) {
        return true;
    }
    const tOptionalString failure = editor->Validate();
    if (failure.IsSet()) {
        CMessage::Error(failure.GetText(), this).Show();
        FocusEditor();
        return false;
    }
    m_editorList->WriteRowText(GetCurrentRow());
    m_report->SelectRow(GetCurrentRow());
    return true;
}

void CAttributePageDialog::SelectRow(int row)
{
    // A row of -1 or one past the end is ignored before m_quietMove is touched, so a pending quiet
    // move is not used up by it.
    if (row < 0 || row >= m_report->GetItemCount()) {
        return;
    }
    // The flag is taken and cleared together, so it silences one move at most. If row 2 is current
    // and a refused move leaves the report on row 3, the flag is set below and the next call is
    // quiet; if the report already stands on 2, it stays clear.
    const bool quiet = std::exchange(m_quietMove, false);
    const bool refused = m_editorList->Move(row, quiet);
    // A refusal puts the report back on the current row; when that change
    // comes back later, it must not show the message again.
    m_quietMove = refused && m_report->GetSelectedRow() != GetCurrentRow();
    UpdateStepButtons();
}

// With 5 editors, row 0 disables Previous and row 4 disables Next. A current row of -1 leaves Next
// enabled unless there are no editors, when 0 - 1 equals it.
void CAttributePageDialog::UpdateStepButtons()
{
    const int current = GetCurrentRow();
    EnableDlgItem(kPreviousRow, current > 0);
    EnableDlgItem(kNextRow, current != static_cast<int>(m_editors.size()) - 1);
}

// Moves one row at a time through SelectRow, so a refusal can stop it at any row. From row 0, with
// an itemless menu in row 1 and a number in row 2, Step(1) ends on row 2. If only itemless menus
// lie ahead, it ends on the last of them.
void CAttributePageDialog::Step(int direction)
{
    const int count = static_cast<int>(m_editors.size());
    int current = GetCurrentRow();
    while (current + direction >= 0 && current + direction < count) {
        SelectRow(current + direction);
        // The test for an unmoved row also ends the loop: after a refusal the same step would
        // otherwise be tried again without end when the current row is itself an itemless menu.
        if (GetCurrentRow() == current || !IsItemlessMenu(GetCurrentEditor())) {
            break;  // refused, or a row with a value to choose
        }
        current = GetCurrentRow();
    }
    FocusEditor();
}

void CAttributePageDialog::NextRow()
{
    Step(1);
}

void CAttributePageDialog::PreviousRow()
{
    Step(-1);
}

bool CAttributePageDialog::CheckRequired()
{
    if (m_list == nullptr) {
        return true;
    }
    // Bounded by both counts, so a list whose length has changed since Show is never read past its
    // end.
    for (std::size_t i = 0; i < m_editors.size() && static_cast<int>(i) < m_list->GetCount(); ++i) {
        const tDictionaryAttribute& attribute = *m_list->GetNode(static_cast<int>(i)).attribute;
        const std::uint8_t flags = attribute.GetFlags();
        // An attribute is required only if it takes entries, may not be empty and has a value
        // kind; kNone rows offer nothing to fill in.
        if (m_editors[i]->IsEmpty() && (flags & tDictionaryAttribute::kMayBeEmptyFlag) == 0
            && (flags & tDictionaryAttribute::kEntryFlag) != 0
            && attribute.GetValueKind() != tRVXAttributeDefRecord::kNone) {
            CMessage::Error(LoadResString(kRequiredEmpty), parentWidget()).Show();
            // Leaving the present row can be refused, so ValidateCurrent should have succeeded
            // before this check is run.
            SelectRow(static_cast<int>(i));
            FocusEditor();
            return false;
        }
    }
    return true;
}

void CAttributePageDialog::StoreValues()
{
    if (m_list == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < m_editors.size() && static_cast<int>(i) < m_list->GetCount(); ++i) {
        const auto row = static_cast<std::int32_t>(i);
        tAttributeEditor& editor = *m_editors[i];
        // The kind of the stored value picks the call and As then confirms the editor's class. If
        // the two do not match, the node keeps its old value.
        switch (m_list->GetNode(row).value.GetKind()) {
        case tAttributeValue::kNumber:
            if (auto* const numeric = editor.As<tNumericEditor>()) {
                m_list->StoreNumber(row, numeric->GetNumber(), numeric->GetText());
            }
            break;
        case tAttributeValue::kText:
            if (auto* const text = editor.As<tTextEditor>()) {
                m_list->StoreText(row, text->GetText());
            } else if (auto* const file = editor.As<tFileNameEditor>()) {
                m_list->StoreText(row, file->GetText());
            }
            break;
        case tAttributeValue::kTime:
            if (auto* const time = editor.As<tTimeEditor>()) {
                m_list->StoreTimeOfDay(row, time->GetTimeOfDay(), time->GetText());
            }
            break;
        case tAttributeValue::kDate:
            if (auto* const date = editor.As<tDateEditor>()) {
                m_list->StoreDate(row, date->GetDate(), date->GetText());
            }
            break;
        case tAttributeValue::kMenuItem:
            if (auto* const menu = editor.As<tMenuEditor>()) {
                // This is the index from 0 that the editor works with, not the item number that
                // MakeEditor converted.
                m_list->StoreMenuIndex(row, menu->GetSelectedIndex());
            }
            break;
        default:
            break;
        }
    }
}

// Unlike ValidateCurrent, a refusal neither shows a message nor stops the work: the row is written
// and selected either way.
void CAttributePageDialog::RefreshCurrentRow()
{
    tAttributeEditor* const editor = GetCurrentEditor();
    if (editor == nullptr) {
        return;
    }
    (void)editor->Validate();
    m_editorList->WriteRowText(GetCurrentRow());
    m_report->SelectRow(GetCurrentRow());
}

void CAttributePageDialog::OpenAttributeFile()
{
    tAttributeEditor* const editor = GetCurrentEditor();
    auto* const file = editor != nullptr ? editor->As<tFileNameEditor>() : nullptr;
    if (file == nullptr) {
        return;
    }
    // The name as typed: a file-name editor takes any text.
    (void)file->Validate();
    (void)ShellOpenDocument(this, file->GetText());
}

// True only if a new path has gone into the editor and its row. A current row without a file-name
// editor, a cancelled dialog and a refused path all give false and change nothing.
bool CAttributePageDialog::BrowseAttributeFile()
{
    tAttributeEditor* const editor = GetCurrentEditor();
    auto* const file = editor != nullptr ? editor->As<tFileNameEditor>() : nullptr;
    if (file == nullptr) {
        return false;
    }
    QString path;
    if (!AskForFile(path)) {
        return false;
    }
    // A name longer than the attribute holds would be stored cut: refused,
    // the old text stays.
    if (path.size() > file->GetMaxLength() || !IsLatin1(path)) {
        // The same message serves for a path with characters outside Latin-1. Attribute text is
        // held as one byte per character, so the character count can be compared with the
        // attribute's length: with a length of 40, a path of 40 passes and one of 41 is refused.
        CMessage::Error(LoadResString(kPathTooLong), this).Show();
        return false;
    }
    (void)file->SetValueText(path);
    // The value is set first, so that the controls and the report row are both filled from the new
    // path.
    file->Fill();
    m_editorList->WriteRowText(GetCurrentRow());
    return true;
}

bool CAttributePageDialog::AskForFile(QString& path)
{
    tLarunFileOpenDialog dialog(this);
    if (dialog.DoModal() != QDialog::Accepted) {
        return false;
    }
    path = dialog.GetPathName();
    // An accepted dialog without a name counts as no answer, so callers never get true with an
    // empty path.
    return !path.isEmpty();
}

// The editor list alone holds the current row; the page keeps no copy that could fall out of step
// with it.
int CAttributePageDialog::GetCurrentRow() const
{
    return m_editorList->GetCurrent();
}

tAttributeEditor* CAttributePageDialog::GetCurrentEditor() const
{
    return m_editorList->GetCurrentEditor();
}

// Each column gives up `less` after the halving: a space of 300 with 2 gives 148 for each, leaving
// 4 free.
void CAttributePageDialog::SetColumnWidths(int less)
{
    const int half = m_report->GetColumnSpace() / 2 - less;
    m_report->SetColumnWidth(0, half);
    m_report->SetColumnWidth(1, half);
}
