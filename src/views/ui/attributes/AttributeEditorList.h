#pragma once

#include <memory>
#include <vector>

class CSingleSelReport;
class QWidget;
class tAttributeEditor;

/// The rows of an attribute page: one report row per editor (its name and
/// value text) and the current row, whose editor alone is shown. Leaving a
/// row validates its editor; a refusal keeps the row.
class tAttributeEditorList
{
public:
    using tEditors = std::vector<std::unique_ptr<tAttributeEditor>>;

    /// One row per editor; the first becomes current when there is one.
    /// `page` owns the editors and the messages shown.
    tAttributeEditorList(QWidget& page, tEditors& editors, CSingleSelReport& report);

    /// Makes the row current: true when the current editor refused its text
    /// (then, unless quiet, its message was shown, the report is back on the
    /// current row and its editor has the focus). -1 leaves no row current.
    [[nodiscard]] bool Move(int row, bool quiet);

    [[nodiscard]] int GetCurrent() const { return m_current; }
    /// Null without a current row.
    [[nodiscard]] tAttributeEditor* GetCurrentEditor() const;
    void FocusCurrent();
    /// The row's value column from its editor.
    void WriteRowText(int row);
    /// All rows made again from the editors.
    void RebuildRows();
    void AddEditor(std::unique_ptr<tAttributeEditor> editor);
    /// Hides the current editor, destroys all, no row current, no rows.
    void Clear();

private:
    QWidget& m_page;
    tEditors& m_editors;
    CSingleSelReport& m_report;
    int m_current = -1;
};
