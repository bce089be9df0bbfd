#pragma once

#include <QComboBox>
#include <QPointer>
#include <QStyledItemDelegate>

class QComboBox;
class QPainter;

/// The owner-drawn drop-down list of line widths: entries without text,
/// entry i a solid line of width i + 1 in the window-text colour, 10 pixels
/// high. It draws the entries of the list it is attached to, the list's
/// popup and the selected entry in the closed box. User-interface thread.
class CLineWidthComboBox final : public QStyledItemDelegate
{
public:
    static constexpr int kItemHeight = 10;

    explicit CLineWidthComboBox(QObject* parent = nullptr);
    ~CLineWidthComboBox() override;

    /// Draws the entries of a drop-down list of the dialog from now on.
    void Attach(QComboBox* combo);
    [[nodiscard]] QComboBox* GetCombo() const { return m_combo; }
    [[nodiscard]] bool IsAttached() const { return m_combo != nullptr; }

    /// Sets the count and appends that many empty entries.
    void Fill(int count);
    [[nodiscard]] int GetCount() const { return m_count; }

    /// Draws entry i into the rectangle: with the focus a focus outline, the
    /// rectangle shrunk by 1 pixel in the highlight colour and the line in
    /// the highlight-text colour; otherwise the background colour; then the
    /// line of width i + 1 across the middle, i + 2 pixels in from each end.
    static void DrawItem(QPainter& painter, int entry, const QRect& rect, bool focus);
    [[nodiscard]] static int MeasureItem() { return kItemHeight; }

    void paint(QPainter* painter,
               const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const override;

protected:
    /// The closed box: its frame, then the selected entry.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QComboBox> m_combo;
    int m_count = 0;
};
