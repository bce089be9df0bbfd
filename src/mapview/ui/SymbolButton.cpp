/*
 * Paints a picker button from two states looked up at paint time: the keyboard focus from Qt and
 * the current choice from the dialog. A press hands the symbol number to the dialog's
 * SelectSymbol, which records it and moves the focus; the focus handlers and the dialog then ask
 * for the repaint. The button keeps no chosen flag of its own, so the dialog must change its index
 * before a button is redrawn.
 */
#include "mapview/ui/SymbolButton.h"

#include "graphics/paint/Bitmap.h"
#include "mapview/ui/OwnerDraw.h"
#include "mapview/ui/SymbolPickDialog.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/SysColors.h"

#include <QPainter>

namespace {

constexpr plat::ColorRef kChoiceGreen = plat::MakeColorRef(0, 170, 0);

}  // namespace

CSymbolButton::CSymbolButton(const tBitmap* bitmap,
                             int id,
                             CSymbolPickDialog& dialog,
                             QWidget* parent)
    : QAbstractButton(parent)
    , m_bitmap(bitmap)
    , m_id(id)
    , m_dialog(dialog)
{
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QString::number(id));
    // Pressing a symbol chooses it.
    connect(this, &QAbstractButton::pressed, this,
            [this] { m_dialog.SelectSymbol(m_id - CSymbolPickDialog::kFirstButtonId); });
}

void CSymbolButton::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    update();
}

void CSymbolButton::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    update();
}

void CSymbolButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const plat::ColorRef background = plat::GetSysColor(plat::kColorButtonFace);
    const plat::ColorRef text = plat::GetSysColor(plat::kColorWindowText);
    const bool focus = hasFocus();
    // Ids and symbol numbers differ by kFirstButtonId: with index 3 the button with id 1003 is the
    // chosen one.
    const bool chosen = m_id == CSymbolPickDialog::kFirstButtonId + m_dialog.GetSelectedIndex();
    DrawThroughContext(
        painter, rect(), background, [&](plat::DeviceContext& dc, const plat::RECT& r) {
            FillSolidRect(dc, r, background);
            // On a 24-pixel button q runs from 3 to 21, so the 16-pixel symbol at 4 to 20 leaves
            // one pixel free on each side for the frame drawn on q.
            const plat::RECT q{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
            if (m_bitmap != nullptr && m_bitmap->GetHandle()) {
                // Symbols never change: the copy reads the shared picture as
                // it is, whatever other threads draw with it.
                plat::DeviceContext source;
                (void)source.SelectBitmap(m_bitmap->GetHandle());
                (void)plat::BitBlt(dc, q.left + 1, q.top + 1, 16, 16, source, 0, 0, plat::kSrcCopy);
            }
            // The frame shows in green when the window text is pure white; otherwise it takes the
            // background colour and blends in.
            FrameSolidRect(dc, q,
                           text == plat::MakeColorRef(255, 255, 255) ? kChoiceGreen : background);
            if (focus) {
                DrawDottedFrame(dc, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, text);
            }
            if (chosen) {
                FrameSolidRect(dc, {q.left - 1, q.top - 1, q.right + 1, q.bottom + 1}, text);
            }
        });
}
