/*
 * Lays out the symbol buttons by hand in place of the template's layout and keeps track of which
 * number is chosen. OnInitDialog makes one button per bitmap and files it in m_buttons; a press
 * comes back through SelectSymbol, which changes m_selectedIndex and then moves the focus. The
 * result is just the index left behind, and Cancel does not set it back, so a caller has to look
 * at how the dialog ended before using it.
 */
#include "mapview/ui/SymbolPickDialog.h"

#include "core/messages/ResString.h"
#include "mapview/symbology/SymbolBitmaps.h"
#include "mapview/ui/SymbolButton.h"
#include "resources/ResourceIds.h"

#include <QApplication>
#include <QLayout>
#include <QPushButton>

#include <algorithm>

namespace {

// One pixel: the dialog frame's border of the old system's metrics.
constexpr int kBorder = 1;

plat::ui::DialogTemplate MakeTemplate()
{
    using plat::ui::ControlKind;
    auto line = [](int id, ControlKind kind, int text, int column) {
        return plat::ui::DialogControl{id, kind, LoadResString(text), 0, column, 1, false};
    };
    plat::ui::DialogTemplate made{
        CSymbolPickDialog::kTemplateId, LoadResString(30200), CSymbolPickDialog::kHelpId, {}};
    made.controls = {
        line(plat::ui::IDC_OK, ControlKind::DefaultButton, str::kButtonOk, 0),
        line(plat::ui::IDC_CANCEL, ControlKind::Button, 9415, 1),
        line(CSymbolPickDialog::kHelpButton, ControlKind::Button, 9416, 2),
    };
    return made;
}

}  // namespace

CSymbolPickDialog::CSymbolPickDialog(QWidget* parent,
                                     const QString& caption,
                                     const tSymbolBitmaps* bitmaps,
                                     int selectedIndex)
    : plat::ui::Dialog(MakeTemplate(), parent)
    , m_caption(caption)
    , m_bitmaps(bitmaps)
    , m_selectedIndex(selectedIndex)
{
    SetHelpButton(kHelpButton);
}

CSymbolPickDialog::~CSymbolPickDialog() = default;

int CSymbolPickDialog::GetCount() const
{
    // A missing set counts as empty, and a set of more than 100 bitmaps is cut to the slots of
    // m_buttons, which keeps the indexing in range.
    return m_bitmaps != nullptr ? std::clamp(m_bitmaps->GetCount(), 0, kSlots) : 0;
}

CSymbolButton* CSymbolPickDialog::GetButton(int number) const
{
    if (number < 0 || number >= GetCount()) {
        return nullptr;
    }
    // Until OnInitDialog has filled the slot this is null, even for a number in range.
    return m_buttons[static_cast<std::size_t>(number)];
}

bool CSymbolPickDialog::OnInitDialog()
{
    if (!plat::ui::Dialog::OnInitDialog()) {
        return false;
    }
    setWindowTitle(m_caption);
    QApplication::setOverrideCursor(Qt::WaitCursor);

    // The grid places everything itself: the template's layout goes.
    delete layout();
    auto* const ok = GetItem<QPushButton>(plat::ui::IDC_OK);
    auto* const cancel = GetItem<QPushButton>(plat::ui::IDC_CANCEL);
    auto* const help = GetItem<QPushButton>(kHelpButton);
    // With the layout gone nothing sizes these buttons, and the positions below depend on the
    // width and height of OK.
    for (QPushButton* const button : {ok, cancel, help}) {
        button->resize(button->sizeHint());
    }
    const int w = ok->width();
    const int h = ok->height();
    // The tenth column and row end at 9 * 25 + 4 + 24 = 253, so the bottom buttons at 266 clear
    // the grid, and 9 pixels stay free under OK.
    setFixedSize(266, 274 + h + kBorder);

    const int count = GetCount();
    for (int n = 0; n < count; ++n) {
        auto* const button =
            new CSymbolButton(m_bitmaps->GetBitmap(n + 1), kFirstButtonId + n, *this, this);
        // Steps of 25 leave a one-pixel gap between 24-pixel buttons: n = 37 is column 7 of row 3,
        // at x 179 and y 79.
        button->setGeometry((n % 10) * 25 + 4, (n / 10) * 25 + 4, kButtonSize, kButtonSize);
        button->show();
        m_buttons[static_cast<std::size_t>(n)] = button;
    }

    // 133 is half the dialog's width. With w = 80, Cancel starts at 93, OK at 5 and help at 181,
    // with gaps of 8.
    cancel->move(133 - w / 2, 266);
    ok->move(133 - w / 2 - w - 8, 266);
    help->move(133 - w / 2 + w + 8, 266);
    QApplication::restoreOverrideCursor();
    return true;
}

void CSymbolPickDialog::SelectSymbol(int number)
{
    if (number == m_selectedIndex) {
        return;
    }
    const int old = m_selectedIndex;
    // Set before any focus change or update, because the buttons compare themselves with this
    // index when they paint.
    m_selectedIndex = number;
    // An old number from a file may lie outside the buttons: only a button
    // that exists takes the focus.
    if (CSymbolButton* const before = GetButton(old)) {
        before->setFocus(Qt::OtherFocusReason);
        before->update();
    }
    if (CSymbolButton* const chosen = GetButton(number)) {
        chosen->setFocus(Qt::MouseFocusReason);
        chosen->update();
    }
}
