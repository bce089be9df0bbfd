#pragma once

#include <QAbstractButton>

class CSymbolPickDialog;
class tBitmap;

/// One owner-drawn symbol of the symbol picker (id 1000 + symbol number): the
/// symbol 4 pixels in from the corner, framed while it is the picker's
/// choice, a dotted outline while it has the focus. Pressing it chooses it.
class CSymbolButton final : public QAbstractButton
{
public:
    /// The symbol is shared and never changes; both outlive the button.
    CSymbolButton(const tBitmap* bitmap, int id, CSymbolPickDialog& dialog, QWidget* parent);

    [[nodiscard]] int GetId() const { return m_id; }
    [[nodiscard]] const tBitmap* GetBitmap() const { return m_bitmap; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    const tBitmap* m_bitmap;
    int m_id;
    CSymbolPickDialog& m_dialog;
};
