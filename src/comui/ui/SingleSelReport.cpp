/*
 * Puts an interface of row and column numbers over a QTreeWidget, whose top-level items are the
 * rows. The event filter sees a press before the tree acts on it, so the guard can still keep the
 * old selection. A refusal sets m_swallowing, which holds back the mouse moves and the release
 * that follow. SelectRow goes straight to the tree and does not ask the guard.
 */
#include "comui/ui/SingleSelReport.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>

CSingleSelReport::CSingleSelReport(QTreeWidget* report)
    : m_report(report)
{
    if (m_report != nullptr) {
        m_report->viewport()->installEventFilter(this);
    }
}

CSingleSelReport::~CSingleSelReport()
{
    if (m_report != nullptr) {
        m_report->viewport()->removeEventFilter(this);
    }
}

void CSingleSelReport::InsertColumn(int column, const QString& title, int width)
{
    // Columns may come in any order: the count grows to hold this one and never shrinks, so column
    // 3 in a tree of two gives four.
    const int count = std::max(m_report->columnCount(), column + 1);
    m_report->setColumnCount(count);
    QTreeWidgetItem* header = m_report->headerItem();
    header->setText(column, title);
    m_report->setColumnWidth(column, width);
}

void CSingleSelReport::SetColumnWidth(int column, int width)
{
    m_report->setColumnWidth(column, width);
}

int CSingleSelReport::InsertItem(const QString& text)
{
    auto* const item = new QTreeWidgetItem(m_report);
    item->setText(0, text);
    // Asked after the text is set, as a sorting tree may not keep the row last.
    return m_report->indexOfTopLevelItem(item);
}

void CSingleSelReport::SetItemText(int row, int column, const QString& text)
{
    if (QTreeWidgetItem* const item = m_report->topLevelItem(row)) {
        item->setText(column, text);
    }
}

QString CSingleSelReport::GetItemText(int row, int column) const
{
    const QTreeWidgetItem* const item = m_report->topLevelItem(row);
    return item != nullptr ? item->text(column) : QString();
}

int CSingleSelReport::GetItemCount() const
{
    return m_report->topLevelItemCount();
}

void CSingleSelReport::DeleteAllItems()
{
    m_report->clear();
}

void CSingleSelReport::SetRedraw(bool on)
{
    m_report->setUpdatesEnabled(on);
}

int CSingleSelReport::GetSelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = m_report->selectedItems();
    return selected.isEmpty() ? -1 : m_report->indexOfTopLevelItem(selected.front());
}

void CSingleSelReport::SelectRow(int row)
{
    QTreeWidgetItem* const item = m_report->topLevelItem(row);
    if (item == nullptr) {
        m_report->clearSelection();
        return;
    }
    m_report->setCurrentItem(item);
    item->setSelected(true);
    m_report->scrollToItem(item);
}

int CSingleSelReport::GetColumnSpace() const
{
    // A visible bar has already taken its width from the viewport; a hidden one is subtracted in
    // advance. With a 15 pixel bar, a viewport of 300 gives 285, and still 285 once the bar shows.
    const int bar = m_report->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_report);
    return m_report->viewport()->width() - (m_report->verticalScrollBar()->isVisible() ? 0 : bar);
}

bool CSingleSelReport::eventFilter(QObject* watched, QEvent* event)
{
    if (m_report == nullptr || watched != m_report->viewport()) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // A new press starts afresh, in case the release of a refused one never arrived.
        m_swallowing = false;
        const auto* const mouse = static_cast<QMouseEvent*>(event);
        QTreeWidgetItem* const item = m_report->itemAt(mouse->position().toPoint());
        const int row = item != nullptr ? m_report->indexOfTopLevelItem(item) : -1;
        // Empty space and child items give -1, and the selected row is no move, so none of them
        // ask. Calling an unset std::function would throw, hence the test of m_guard.
        if (row >= 0 && row != GetSelectedRow() && m_guard && !m_guard(row)) {
            m_swallowing = true;
            return true;
        }
        break;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (m_swallowing) {
            if (event->type() == QEvent::MouseButtonRelease) {
                m_swallowing = false;
            }
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
