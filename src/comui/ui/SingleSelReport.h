#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTreeWidget>

#include <functional>

/// A report list with one selected row at most, over a dialog's report
/// control: columns, rows of texts, the selection, and redrawing held off
/// while rows are rebuilt.
///
/// A click on another row first asks the click guard, before the control
/// moves its selection: a guard that refuses (the page could not leave its
/// row, and has said so) swallows the press and its release, so the old row
/// stays selected. Keyboard moves are not asked; the owner answers them from
/// the selection change. User-interface thread.
class CSingleSelReport : public QObject
{
public:
    /// Answers whether a click may move to the row.
    using ClickGuard = std::function<bool(int row)>;

    explicit CSingleSelReport(QTreeWidget* report);
    ~CSingleSelReport() override;

    [[nodiscard]] QTreeWidget* GetControl() const { return m_report; }

    void InsertColumn(int column, const QString& title, int width);
    void SetColumnWidth(int column, int width);
    /// Appends a row with the text of its first column; answers its index.
    int InsertItem(const QString& text);
    void SetItemText(int row, int column, const QString& text);
    [[nodiscard]] QString GetItemText(int row, int column) const;
    [[nodiscard]] int GetItemCount() const;
    void DeleteAllItems();
    /// Redrawing off while rows are rebuilt, on again afterwards.
    void SetRedraw(bool on);

    /// The selected row; -1 for none.
    [[nodiscard]] int GetSelectedRow() const;
    /// Selects the row (and makes it current and seen); -1 clears.
    void SelectRow(int row);
    /// The client width less the vertical scroll bar's width.
    [[nodiscard]] int GetColumnSpace() const;

    void SetClickGuard(ClickGuard guard) { m_guard = std::move(guard); }

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPointer<QTreeWidget> m_report;
    ClickGuard m_guard;
    bool m_swallowing = false;
};
