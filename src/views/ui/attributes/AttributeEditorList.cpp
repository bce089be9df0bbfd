/*
 * Pairs each attribute editor with the report row of the same index and shows one editor at a
 * time. Move is the gate between them: the editor being left must validate before it is hidden and
 * its text is copied to its row. AddEditor and Clear change the shared editor vector, and
 * RebuildRows makes the rows match it again.
 */
#include "views/ui/attributes/AttributeEditorList.h"

#include "comui/ui/SingleSelReport.h"
#include "core/messages/Message.h"
#include "views/ui/attributes/AttributeEditors.h"

#include <QTreeWidget>

tAttributeEditorList::tAttributeEditorList(QWidget& page,
                                           tEditors& editors,
                                           CSingleSelReport& report)
    : m_page(page)
    , m_editors(editors)
    , m_report(report)
{
    RebuildRows();
    if (!m_editors.empty()) {
        (void)Move(0, false);
    }
    if (m_report.GetControl() != nullptr) {
        m_report.GetControl()->show();
    }
}

bool tAttributeEditorList::Move(int row, bool quiet)
{
    if (row == m_current) {
        return false;
    }
    if (tAttributeEditor* const current = GetCurrentEditor()) {
        const tOptionalString failure = current->Validate();
        if (failure.IsSet()) {
            if (!quiet) {
                CMessage::Error(failure.GetText(), &m_page).Show();
            }
            // The move is refused: m_current is unchanged, so selection and focus go back to the
            // failing editor, even when `quiet` kept the message away. The result true tells the
            // caller so.
            m_report.SelectRow(m_current);
            current->SetFocus();
            return true;
        }
        current->Hide();
        WriteRowText(m_current);
    }
    // A row out of range leaves no editor current, so Move(-1, quiet) validates and closes the
    // open one.
    m_current = row >= 0 && row < static_cast<int>(m_editors.size()) ? row : -1;
    if (m_current != -1) {
        m_report.SelectRow(m_current);
        GetCurrentEditor()->Show();
    }
    return false;
}

tAttributeEditor* tAttributeEditorList::GetCurrentEditor() const
{
    if (m_current < 0 || m_current >= static_cast<int>(m_editors.size())) {
        return nullptr;
    }
    return m_editors[static_cast<std::size_t>(m_current)].get();
}

void tAttributeEditorList::FocusCurrent()
{
    if (tAttributeEditor* const current = GetCurrentEditor()) {
        current->SetFocus();
    }
}

void tAttributeEditorList::WriteRowText(int row)
{
    if (row >= 0 && row < static_cast<int>(m_editors.size())) {
        m_report.SetItemText(row, 1, m_editors[static_cast<std::size_t>(row)]->GetText());
    }
}

void tAttributeEditorList::RebuildRows()
{
    m_report.SetRedraw(false);
    m_report.DeleteAllItems();
    for (const std::unique_ptr<tAttributeEditor>& editor : m_editors) {
        const int row = m_report.InsertItem(editor->GetName());
        m_report.SetItemText(row, 1, editor->GetText());
    }
    m_report.SetRedraw(true);
}

void tAttributeEditorList::AddEditor(std::unique_ptr<tAttributeEditor> editor)
{
    // Adds no row; the report shows the editor only after RebuildRows.
    m_editors.push_back(std::move(editor));
}

void tAttributeEditorList::Clear()
{
    // Hidden without validation, and before the vector destroys it.
    if (tAttributeEditor* const current = GetCurrentEditor()) {
        current->Hide();
    }
    m_editors.clear();
    m_current = -1;
    RebuildRows();
}
