#pragma once

#include "platform/ui/Dialog.h"

#include <QListWidget>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>
#include <vector>

class CLayerStyleTable;
class tLayerStyle;
class tStylePickers;
class tSymbolPreviews;

/// The list of the background layers dialog: one row per style entry with
/// an automatic check box; Space gives every selected row the new check of
/// the caret row. Its delegate draws each row: the check box, then, from
/// the row's left past the box, a point entry's symbol in a 16 by 16 square
/// at 24, a line or area entry's line in a 48 by 15 box at 8, the name at 58
/// and the source's kind ("DXF", "SHP", ...) at 158.
class CBackgroundLayerList : public QListWidget
{
public:
    static constexpr int kItemHeight = 18;
    /// The check box's width before the row's own drawing.
    static constexpr int kCheckWidth = 18;
    static constexpr int kSymbolLeft = 24;
    static constexpr int kLineLeft = 8;
    static constexpr int kNameLeft = 58;
    static constexpr int kKindLeft = 158;

    using Notify = std::function<void(unsigned notification)>;

    CBackgroundLayerList(const std::vector<tLayerStyle*>& entries,
                         tSymbolPreviews& previews,
                         QWidget* parent);
    ~CBackgroundLayerList() override;

    void SetNotify(Notify notify) { m_notify = std::move(notify); }
    void Fill();
    [[nodiscard]] bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    [[nodiscard]] std::vector<int> GetSelectedRows() const;
    /// The text drawn for a source kind; empty for 8, 9 and negative kinds.
    [[nodiscard]] static QString SourceKindText(int sourceKind);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    class tDelegate;

    void Send(unsigned notification) const;

    const std::vector<tLayerStyle*>& m_entries;
    Notify m_notify;
    bool m_filling = false;
};

/// The background layers dialog (template 2999): the layers of every
/// background with their check boxes and looks, how layers are shown (as
/// ticked, all, none) and whether backgrounds are drawn in one colour. It
/// edits a copy of the layer-style table; a changed entry is marked so.
class CBackgroundLayersDlg : public plat::ui::Dialog
{
public:
    static constexpr int kTemplateId = 2999;
    static constexpr int kListId = 3002;
    static constexpr int kFirstModeId = 3005;
    static constexpr int kFirstMonochromeId = 3008;
    static constexpr int kStyleId = 3012;

    CBackgroundLayersDlg(QWidget* parent,
                         CLayerStyleTable& table,
                         tSymbolPreviews& previews,
                         tStylePickers& pickers);
    ~CBackgroundLayersDlg() override;

    [[nodiscard]] CBackgroundLayerList* GetList() const { return m_list; }

    /// The checks into the entries (a changed one sets the mode to "as
    /// ticked"), then the style button follows the selection.
    void OnListSelChange();
    /// The picker of the first selected entry's kind, for every selected
    /// entry of the kinds it serves.
    void OnEditStyle();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(plat::ui::DataExchange& exchange) override;

private:
    /// Widths that no caption change moves.
    void HoldButtonWidths();
    void UpdateStyleButton();
    /// Every entry's visible flag from its row's check; true when one
    /// changed.
    bool TakeChecks();

    CLayerStyleTable& m_table;
    tSymbolPreviews& m_previews;
    tStylePickers& m_pickers;
    std::vector<tLayerStyle*> m_entries;     // the table's, in key order
    CBackgroundLayerList* m_list = nullptr;  // owned by the dialog
    int m_mode = 0;
    int m_monochrome = 0;
};

/// What the background layers command works on: the background manager.
class tLayerStyleHost
{
public:
    virtual ~tLayerStyleHost() = default;
    [[nodiscard]] virtual bool HasShownBackground() const = 0;
    /// A copy of the manager's layer-style table for the dialog to edit.
    [[nodiscard]] virtual std::unique_ptr<CLayerStyleTable> CopyLayerStyles() = 0;
    /// The edited copy's switches and changed entries into the backgrounds.
    virtual void ApplyLayerStyles(const CLayerStyleTable& edited) = 0;
};

/// Runs the dialog over a copy of the host's layer styles and applies the
/// copy on OK. False when the dialog was cancelled.
bool RunBackgroundLayersCommand(QWidget* parent,
                                tLayerStyleHost& host,
                                tSymbolPreviews& previews,
                                tStylePickers& pickers);
