/*
 * Edits a point style through a private clone, so that Cancel needs no undo. The picker writes a
 * new symbol number into the clone and paintEvent draws the clone's symbol, while the check box is
 * read only in OnOK. OnOK then compares clone and original and writes back two values if they
 * differ. The dialog's result therefore tells the caller whether the style changed, not just which
 * button was pressed.
 */
#include "mapview/ui/SymbolStyleDialog.h"

#include "core/messages/ResString.h"
#include "graphics/paint/Bitmap.h"
#include "mapview/symbology/NamedPointFeature.h"
#include "mapview/symbology/SymbolSet.h"
#include "mapview/ui/OwnerDraw.h"
#include "mapview/ui/SymbolPickDialog.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/SysColors.h"
#include "resources/ResourceIds.h"

#include <QPainter>

namespace {

plat::ui::DialogTemplate MakeTemplate(unsigned helpId)
{
    using plat::ui::ControlKind;
    // Text 0 means no resource string: the label gets its text in OnInitDialog, and the preview
    // frame stays empty for the symbol painted over it.
    auto line = [](int id, ControlKind kind, int text, int row, int column, int span = 1) {
        return plat::ui::DialogControl{
            id, kind, text != 0 ? LoadResString(text) : QString(), row, column, span, false};
    };
    plat::ui::DialogTemplate made{CSymbolStyleDialog::kTemplateId, QString(), helpId, {}};
    made.controls = {
        line(CSymbolStyleDialog::kLabel, ControlKind::Label, 0, 0, 0, 3),
        line(CSymbolStyleDialog::kPreviewFrame, ControlKind::Label, 0, 1, 0),
        line(CSymbolStyleDialog::kChooseButton, ControlKind::Button, 30206, 1, 1),
        line(CSymbolStyleDialog::kShownCheck, ControlKind::CheckBox, 30207, 2, 0, 3),
        line(plat::ui::IDC_OK, ControlKind::DefaultButton, str::kButtonOk, 3, 0),
        line(plat::ui::IDC_CANCEL, ControlKind::Button, 9415, 3, 1),
        line(CSymbolPickDialog::kHelpButton, ControlKind::Button, 9416, 3, 2),
    };
    return made;
}

// Turns the base-class pointer from Clone into an owning pointer to a point style, without a
// moment in which nobody or two owners hold the object.
std::unique_ptr<tNamedPointFeature> PointClone(const tNamedPointFeature& style)
{
    std::unique_ptr<tNamedFeature> copy = style.Clone();
    // The cast comes before the release: if it fails, copy still owns the clone and frees it on
    // return.
    auto* const point = dynamic_cast<tNamedPointFeature*>(copy.get());
    if (point == nullptr) {
        // A clone of another class is replaced by a plain copy of the point style, so the result
        // is never null and m_clone can be used without a check.
        return std::make_unique<tNamedPointFeature>(style);
    }
    (void)copy.release();
    return std::unique_ptr<tNamedPointFeature>(point);
}

}  // namespace

CSymbolStyleDialog::CSymbolStyleDialog(QWidget* parent,
                                       tNamedPointFeature& style,
                                       const tSymbolSet& symbolSet,
                                       const QString& caption,
                                       const QString& label,
                                       unsigned helpId)
    : plat::ui::Dialog(MakeTemplate(helpId), parent)
    , m_caption(caption)
    , m_label(label)
    , m_style(style)
    , m_symbolSet(symbolSet)
    , m_clone(PointClone(style))
{
    // The frame has no text to give it a size; 24 by 24 leaves room for the 16-pixel symbol with 4
    // pixels around it.
    if (QWidget* const frame = GetDlgItem(kPreviewFrame)) {
        frame->setMinimumSize(24, 24);
    }
    OnNotify(kChooseButton, plat::ui::BN_CLICKED, [this] { ChooseSymbol(); });
    SetHelpButton(CSymbolPickDialog::kHelpButton);
}

CSymbolStyleDialog::~CSymbolStyleDialog() = default;

bool CSymbolStyleDialog::OnInitDialog()
{
    if (!plat::ui::Dialog::OnInitDialog()) {
        return false;
    }
    setWindowTitle(m_caption);
    CheckDlgButton(kShownCheck, m_clone->GetVisible() != 0);
    SetDlgItemText(kLabel, m_label);
    // Without symbol bitmaps there is nothing to pick, but the shown flag can still be edited.
    EnableDlgItem(kChooseButton, m_symbolSet.GetSymbolBitmaps() != nullptr);
    return true;
}

void CSymbolStyleDialog::ChooseSymbol()
{
    // The picker starts at the clone's number, not the original's, so opening it a second time
    // shows the choice made the first time.
    CSymbolPickDialog picker(this, m_clone->GetName(), m_symbolSet.GetSymbolBitmaps(),
                             m_clone->GetSymbolNumber());
    if (picker.DoModal() == plat::ui::IDC_OK) {
        // OK without a new choice writes the same number back, which OnOK does not count as a
        // change. After Cancel the clone keeps its number.
        m_clone->SetSymbolNumber(picker.GetSelectedIndex());
        repaint();
    }
}

void CSymbolStyleDialog::OnOK()
{
    // The check box has to reach the clone before the comparison, or a change of the flag alone
    // would be lost.
    m_clone->SetVisible(IsDlgButtonChecked(kShownCheck) ? 1 : 0);
    // The style's own comparison leaves the shown flag out; a change of the
    // flag alone is a change too.
    if (m_style.IsEqual(*m_clone) && m_style.GetVisible() == m_clone->GetVisible()) {
        EndDialog(plat::ui::IDC_CANCEL);
        return;
    }
    // Past this point something differs. The caller's object is updated in place, so references to
    // it stay valid.
    m_style.SetVisible(m_clone->GetVisible());
    m_style.SetSymbolNumber(m_clone->GetSymbolNumber());
    EndDialog(plat::ui::IDC_OK);
}

void CSymbolStyleDialog::paintEvent(QPaintEvent* event)
{
    plat::ui::Dialog::paintEvent(event);
    const QWidget* const frame = GetDlgItem(kPreviewFrame);
    const tBitmap* const symbol = m_symbolSet.GetFeatureSymbol(*m_clone);
    // A style without a symbol, or a bitmap without a handle, leaves the empty frame showing.
    if (frame == nullptr || symbol == nullptr || !symbol->GetHandle()) {
        return;
    }
    const QRect r = frame->geometry();
    // The centre by the exclusive right and bottom edges, as the frame's
    // rectangle gives them.
    const int x = (r.left() + r.left() + r.width()) / 2 - 8;
    // For a frame at top 40 and 24 high this is (40 + 40 + 24) / 2 - 8 = 44, so the symbol covers
    // 44 to 60, 4 pixels from either edge. QRect's own bottom() would be one less than the
    // exclusive edge.
    const int y = (r.top() + r.top() + r.height()) / 2 - 8;
    QPainter painter(this);
    DrawThroughContext(painter, QRect(x, y, 16, 16), plat::GetSysColor(plat::kColorButtonFace),
                       [symbol](plat::DeviceContext& dc, const plat::RECT&) {
                           plat::DeviceContext source;
                           (void)source.SelectBitmap(symbol->GetHandle());
                           (void)plat::BitBlt(dc, 0, 0, 16, 16, source, 0, 0, plat::kSrcCopy);
                       });
}
