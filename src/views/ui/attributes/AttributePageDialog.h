#pragma once

#include "gui/AttributePageHost.h"
#include "platform/ui/Dialog.h"
#include "views/attributes/AttributeValueList.h"

#include <QString>

#include <memory>
#include <vector>

class CAttributeValuePage;
class CSingleSelReport;
class tAttributeEditor;
class tAttributeEditorList;
class tDisplayFormats;

/// The attribute page of the Edit Feature and Enter Attributes windows: a
/// report of the shown value list (attribute, value) and one editor per
/// row, whose controls lie on the value page that the derived page sets.
/// Leaving a row validates its editor; a refusal shows its message once and
/// keeps the row. The page refers to the list; the view owns it.
///
/// Controls of the derived page's template: the report 1000, previous row
/// 106 and next row 107. User-interface thread.
class CAttributePageDialog
    : public plat::ui::Dialog
    , public tAttributePageHost
{
public:
    static constexpr int kReport = 1000;
    static constexpr int kPreviousRow = 106;
    static constexpr int kNextRow = 107;

    /// The fields of dates and times come from the display formats; the
    /// clock gives today and now.
    CAttributePageDialog(plat::ui::DialogTemplate dialogTemplate,
                         QWidget* parent,
                         tDisplayFormats& formats,
                         tLocalClock clock = GetProgramLocalClock());
    ~CAttributePageDialog() override;

    /// Shows the list (null: none), one editor per node; no row is current
    /// afterwards.
    void Show(tAttributeValueList* list);
    /// Shows the same list again and returns to the current row; with
    /// select, selects it as a user would.
    void Reshow(bool select);

    /// Reshow (true), then FocusEditor.
    virtual void Refresh();
    /// The current row's editor takes the focus when it may be edited;
    /// otherwise the report does.
    virtual void FocusEditor();
    /// Validates the current editor: false (its message shown, the row kept)
    /// when it refuses its text.
    [[nodiscard]] virtual bool ValidateCurrent();
    /// Both take effect at the next Show.
    virtual void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    virtual void SetEditable(bool editable) { m_editable = editable; }
    /// Makes a row current as a user's choice would; a refusal shows one
    /// message and keeps the old row.
    virtual void SelectRow(int row);

    /// The first required entry attribute left empty: message 5610, its row
    /// current, false. True when there is none.
    [[nodiscard]] bool CheckRequired();
    /// The editors' values into the list's values and row histories. It
    /// validates nothing: ValidateCurrent and CheckRequired come first.
    void StoreValues();
    /// Validates the current editor without a message and writes its row.
    void RefreshCurrentRow();
    /// The next (previous) row, over rows of menus without items.
    void NextRow();
    void PreviousRow();

    void OpenAttributeFile() override;
    [[nodiscard]] bool BrowseAttributeFile() override;

    [[nodiscard]] int GetCurrentRow() const;
    [[nodiscard]] tAttributeEditor* GetCurrentEditor() const;
    [[nodiscard]] const std::vector<std::unique_ptr<tAttributeEditor>>& GetEditors() const
    {
        return m_editors;
    }
    [[nodiscard]] CSingleSelReport& GetReport() const { return *m_report; }
    [[nodiscard]] CAttributeValuePage* GetValuePage() const { return m_valuePage; }

protected:
    /// The value page that carries the editors' controls; set by the
    /// derived page before the first Show.
    void SetValuePage(CAttributeValuePage* page) { m_valuePage = page; }
    /// Asks for a file to name: false when the user gave none.
    [[nodiscard]] virtual bool AskForFile(QString& path);

private:
    [[nodiscard]] std::unique_ptr<tAttributeEditor> MakeEditor(const tAttributeValueNode& node);
    void HideEditorControls();
    void UpdateStepButtons();
    void Step(int direction);
    void SetColumnWidths(int less);

    tDisplayFormats& m_formats;
    tLocalClock m_clock;
    std::unique_ptr<CSingleSelReport> m_report;
    std::vector<std::unique_ptr<tAttributeEditor>> m_editors;
    std::unique_ptr<tAttributeEditorList> m_editorList;
    tAttributeValueList* m_list = nullptr;  // the view's
    CAttributeValuePage* m_valuePage = nullptr;
    QObject* m_columnWatcher = nullptr;  // a child of the report's viewport
    bool m_readOnly = false;
    bool m_editable = true;
    bool m_quietMove = false;
};
