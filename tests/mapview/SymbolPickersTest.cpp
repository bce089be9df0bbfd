/*
 * Runs the symbol picker and the symbol style dialog modally and checks their layout, selection,
 * result codes and painted pixels. A test builds a dialog and hands RunModal a lambda that works
 * inside the modal loop and ends it by clicking OK or Cancel; the checks after that look at what
 * the closed dialog and the style hold. The bitmaps come from the file that VELMOR_BUILT_SYMBOLS
 * names, and SetUp fails when it is unset. The style dialog's fixture builds on the picker's and
 * adds a symbol set of its own, read from the same file.
 */
#include "ProgramStrings.h"
#include "Styles.h"
#include "graphics/paint/Bitmap.h"
#include "mapview/symbology/SymbolBitmaps.h"
#include "mapview/symbology/SymbolSet.h"
#include "mapview/ui/SymbolButton.h"
#include "mapview/ui/SymbolPickDialog.h"
#include "mapview/ui/SymbolStyleDialog.h"
#include "platform/gdi/SysColors.h"
#include "platform/user/MessageBoxRecorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Converts the pixel to a ColorRef, so that grabbed pictures compare directly with GetSysColor
// values. The point must lie inside the image.
plat::ColorRef At(const QImage& image, int x, int y)
{
    return plat::QRgbToColorRef(image.pixel(x, y));
}

// Queues the action before DoModal blocks, so it runs once the dialog's own event loop turns. The
// action has to close the dialog itself, as DoModal returns only then.
int RunModal(plat::ui::Dialog& dialog, const std::function<void()>& act)
{
    // The dialog is the timer's context object: Qt drops the call if the dialog is destroyed
    // first.
    QTimer::singleShot(0, &dialog, act);
    return dialog.DoModal();
}

class SymbolPickers : public ProgramStringsTest
{
protected:
    void SetUp() override
    {
        ProgramStringsTest::SetUp();
        const QString path = qEnvironmentVariable("VELMOR_BUILT_SYMBOLS");
        ASSERT_FALSE(path.isEmpty());
        m_bitmaps = std::make_unique<tSymbolBitmaps>(path);
        // The button tests need bitmaps 1 to 100, one for each of the buttons 0 to 99.
        ASSERT_EQ(m_bitmaps->GetCount(), 100);
    }

    /// Whether the button shows the chosen symbol's frame: Q (the button
    /// shrunk by 3) grown by 1, in the text colour.
    static bool Framed(CSymbolButton& button)
    {
        // On a button of 24 pixels, shrinking by 3 leaves pixels 3 to 20 and growing by 1 gives 2
        // to 21. So x = 2 and x = 21 are the left and right sides and y = 2 the top, each probed
        // at 12, near its middle.
        const QImage image = button.grab().toImage();
        const plat::ColorRef text = plat::GetSysColor(plat::kColorWindowText);
        return At(image, 2, 12) == text && At(image, 21, 12) == text && At(image, 12, 2) == text;
    }

    // Dialogs get this as a raw pointer. A test's local dialogs are destroyed before the fixture's
    // members, so the bitmaps outlive them.
    std::unique_ptr<tSymbolBitmaps> m_bitmaps;
    plat::MessageBoxRecorder m_boxes;  // a symbol file that is not there says so
};

TEST_F(SymbolPickers, HundredButtonsInTenRowsWithTheChoiceFramed)
{
    CSymbolPickDialog dialog(nullptr, QStringLiteral("Pole"), m_bitmaps.get(), 5);
    const int result = RunModal(dialog, [&] {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Pole"));
        EXPECT_EQ(dialog.GetHelpContext(), 45U);
        for (int n = 0; n < 100; ++n) {
            CSymbolButton* const button = dialog.GetButton(n);
            ASSERT_NE(button, nullptr) << n;
            EXPECT_EQ(button->GetId(), 1000 + n);
            // Ten to a row at a pitch of 25, which leaves 1 pixel between buttons. Button 42 is
            // column 2 of row 4, at (2 * 25 + 4, 4 * 25 + 4) = (54, 104).
            EXPECT_EQ(button->geometry(), QRect((n % 10) * 25 + 4, (n / 10) * 25 + 4, 24, 24));
            // Buttons count from 0 and bitmaps from 1, so button 0 carries bitmap 1 and button 99
            // bitmap 100.
            EXPECT_EQ(button->GetBitmap(), m_bitmaps->GetBitmap(n + 1));
        }
        EXPECT_EQ(dialog.GetButton(99)->pos(), QPoint(229, 229));
        EXPECT_EQ(dialog.GetButton(100), nullptr);
        // OK, Cancel and help on the row below, Cancel centred.
        auto* const ok = dialog.GetItem<QPushButton>(plat::ui::IDC_OK);
        auto* const cancel = dialog.GetItem<QPushButton>(plat::ui::IDC_CANCEL);
        // The width is read from the button, not fixed. With w = 75, Cancel would start at 133 -
        // 37 = 96, OK at 96 - 75 - 8 = 13 and help at 96 + 75 + 8 = 179; 133 is half the dialog's
        // width of 266.
        const int w = ok->width();
        EXPECT_EQ(cancel->pos(), QPoint(133 - w / 2, 266));
        EXPECT_EQ(ok->pos(), QPoint(133 - w / 2 - w - 8, 266));
        EXPECT_EQ(dialog.GetDlgItem(CSymbolPickDialog::kHelpButton)->pos(),
                  QPoint(133 - w / 2 + w + 8, 266));
        EXPECT_EQ(dialog.width(), 266);

        EXPECT_TRUE(Framed(*dialog.GetButton(5)));
        EXPECT_FALSE(Framed(*dialog.GetButton(6)));
        // The symbol 4 pixels in, opaque: its pixels as the bitmap holds them.
        const QImage button = dialog.GetButton(6)->grab().toImage();
        // Bitmap 7 belongs to button 6, which is not framed here. Symbol pixel (8, 8) lands on
        // button pixel (12, 12).
        const QImage& symbol = m_bitmaps->GetBitmap(7)->GetHandle()->image;
        EXPECT_EQ(At(button, 4 + 8, 4 + 8), plat::QRgbToColorRef(symbol.pixel(8, 8)));
        EXPECT_EQ(At(button, 4, 4), plat::QRgbToColorRef(symbol.pixel(0, 0)));

        // Pressing another symbol chooses it.
        dialog.GetButton(42)->click();
        // One click has to move the index, the focus and the frame together, and take the frame
        // off button 5.
        EXPECT_EQ(dialog.GetSelectedIndex(), 42);
        EXPECT_EQ(dialog.focusWidget(), dialog.GetButton(42));
        EXPECT_TRUE(Framed(*dialog.GetButton(42)));
        EXPECT_FALSE(Framed(*dialog.GetButton(5)));
        ok->click();
    });
    EXPECT_EQ(result, plat::ui::IDC_OK);
    EXPECT_EQ(dialog.GetSelectedIndex(), 42);
}

TEST_F(SymbolPickers, NumbersOutsideTheButtonsFrameNothingAndMoveNoFocus)
{
    // 100 is the first number past the last button and -1 the last one before the first; 150 and
    // -7 lie further out.
    for (const int number : {100, 150, -1, -7}) {
        SCOPED_TRACE(number);
        CSymbolPickDialog dialog(nullptr, QString(), m_bitmaps.get(), number);
        const int result = RunModal(dialog, [&] {
            // Steps of 11 walk the diagonal 0, 11, 22 up to 99, which meets each row and each
            // column once.
            for (int n = 0; n < 100; n += 11) {
                EXPECT_FALSE(Framed(*dialog.GetButton(n))) << n;
            }
            // A choice made from such a start must still work, though no button was framed before
            // it.
            dialog.SelectSymbol(3);
            EXPECT_EQ(dialog.GetSelectedIndex(), 3);
            EXPECT_EQ(dialog.focusWidget(), dialog.GetButton(3));
            dialog.GetItem<QPushButton>(plat::ui::IDC_CANCEL)->click();
        });
        EXPECT_EQ(result, plat::ui::IDC_CANCEL);
    }
}

TEST_F(SymbolPickers, WithoutSymbolsOnlyTheButtonsShow)
{
    CSymbolPickDialog dialog(nullptr, QString(), nullptr, 2);
    // Declared before the dialog that points to it, so it is destroyed after that dialog.
    const tSymbolBitmaps missing(QStringLiteral("/nonexistent/symbols.bmp"));
    CSymbolPickDialog none(nullptr, QString(), &missing, 2);
    for (CSymbolPickDialog* const picker : {&dialog, &none}) {
        const int result = RunModal(*picker, [&] {
            EXPECT_EQ(picker->GetButton(0), nullptr);
            // The three are OK, Cancel and help, so no symbol button exists, not even a hidden
            // one.
            EXPECT_EQ(picker->findChildren<QAbstractButton*>().size(), 3);
            EXPECT_TRUE(picker->GetDlgItem(plat::ui::IDC_OK)->isVisible());
            EXPECT_TRUE(picker->GetDlgItem(plat::ui::IDC_CANCEL)->isVisible());
            EXPECT_TRUE(picker->GetDlgItem(CSymbolPickDialog::kHelpButton)->isVisible());
            picker->GetItem<QPushButton>(plat::ui::IDC_OK)->click();
        });
        EXPECT_EQ(result, plat::ui::IDC_OK);
        // The number passed in comes back unchanged although no button stands for it.
        EXPECT_EQ(picker->GetSelectedIndex(), 2);
    }
    // One box over both dialogs: the file that cannot be found is reported once, and the null
    // pointer adds no box.
    EXPECT_EQ(m_boxes.Boxes().size(), 1U);
}

class SymbolStyleDialog : public SymbolPickers
{
protected:
    void SetUp() override
    {
        SymbolPickers::SetUp();
        // The set takes ownership of its bitmaps, so it gets a second copy of the file. Pixels can
        // still be compared with m_bitmaps, since both read the same path.
        m_set = std::make_unique<tSymbolSet>(
            std::make_unique<tSymbolBitmaps>(qEnvironmentVariable("VELMOR_BUILT_SYMBOLS")));
    }

    std::unique_ptr<tSymbolSet> m_set;
};

TEST_F(SymbolStyleDialog, OkWithoutAChangeEndsWithCancel)
{
    const auto style = Point("Waypoints", 7);
    CSymbolStyleDialog dialog(nullptr, *style, *m_set, QStringLiteral("Waypoint Style"),
                              QStringLiteral("Shown with:"), 49);
    const int result = RunModal(dialog, [&] {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Waypoint Style"));
        EXPECT_EQ(dialog.GetDlgItemText(CSymbolStyleDialog::kLabel), QStringLiteral("Shown with:"));
        EXPECT_TRUE(dialog.IsDlgButtonChecked(CSymbolStyleDialog::kShownCheck));
        EXPECT_TRUE(dialog.GetDlgItem(CSymbolStyleDialog::kChooseButton)->isEnabled());
        // The symbol (bitmap 8) centred on the frame.
        const QImage image = dialog.grab().toImage();
        const QRect frame = dialog.GetDlgItem(CSymbolStyleDialog::kPreviewFrame)->geometry();
        // Left plus right edge, halved, is the frame's middle; 8 is half of a symbol's 16 pixels.
        // A frame at left 20 and 50 wide gives (20 + 20 + 50) / 2 - 8 = 37.
        const QPoint corner((frame.left() + frame.left() + frame.width()) / 2 - 8,
                            (frame.top() + frame.top() + frame.height()) / 2 - 8);
        const QImage& symbol = m_bitmaps->GetBitmap(8)->GetHandle()->image;
        // Two opposite corners, the middle, and (3, 11), which lies off the diagonal and so can
        // tell swapped axes apart.
        for (const QPoint p : {QPoint(0, 0), QPoint(8, 8), QPoint(15, 15), QPoint(3, 11)}) {
            EXPECT_EQ(At(image, corner.x() + p.x(), corner.y() + p.y()),
                      plat::QRgbToColorRef(symbol.pixel(p)));
        }
        dialog.GetItem<QPushButton>(plat::ui::IDC_OK)->click();
    });
    // IDC_OK is kept for a style that really changed, so pressing OK on an untouched copy reports
    // Cancel.
    EXPECT_EQ(result, plat::ui::IDC_CANCEL);
    EXPECT_EQ(dialog.GetHelpContext(), 49U);
    EXPECT_EQ(style->GetVisible(), 1);
    EXPECT_EQ(style->GetSymbolNumber(), 7);
}

TEST_F(SymbolStyleDialog, TheCheckBoxAloneIsAChange)
{
    const auto style = Point("Points", 3);
    // Nothing in the dialog is asked to change this colour; it has to survive the write back on
    // OK.
    style->SetColourA(tColor(1, 2, 3));
    CSymbolStyleDialog dialog(nullptr, *style, *m_set, QString(), QString());
    const int result = RunModal(dialog, [&] {
        dialog.GetItem<QCheckBox>(CSymbolStyleDialog::kShownCheck)->click();
        dialog.GetItem<QPushButton>(plat::ui::IDC_OK)->click();
    });
    EXPECT_EQ(result, plat::ui::IDC_OK);
    EXPECT_EQ(style->GetVisible(), 0);
    EXPECT_EQ(style->GetSymbolNumber(), 3);
    EXPECT_EQ(style->GetColourA(), tColor(1, 2, 3));
}

TEST_F(SymbolStyleDialog, TheSymbolPickerChangesTheCopyUntilOk)
{
    const auto style = Point("Points", 3);
    CSymbolStyleDialog dialog(nullptr, *style, *m_set, QString(), QString());
    const int result = RunModal(dialog, [&] {
        // Queued before ChooseSymbol, which blocks in the picker's own modal loop. The inner
        // action therefore runs there, with the picker as the active modal widget, and closes it
        // so that ChooseSymbol can return.
        QTimer::singleShot(0, &dialog, [&] {
            auto* const picker =
                dynamic_cast<CSymbolPickDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(picker->windowTitle(), QStringLiteral("Points"));
            EXPECT_EQ(picker->GetSelectedIndex(), 3);
            picker->GetButton(12)->click();
            picker->GetItem<QPushButton>(plat::ui::IDC_OK)->click();
        });
        dialog.ChooseSymbol();
        // The picker's OK reaches only the dialog's copy: 12 there, still 3 in the style. The
        // style takes it over when the outer dialog ends with OK.
        EXPECT_EQ(dialog.GetClone().GetSymbolNumber(), 12);
        EXPECT_EQ(style->GetSymbolNumber(), 3);
        dialog.GetItem<QPushButton>(plat::ui::IDC_OK)->click();
    });
    EXPECT_EQ(result, plat::ui::IDC_OK);
    EXPECT_EQ(style->GetSymbolNumber(), 12);
    EXPECT_EQ(style->GetVisible(), 1);
}

TEST_F(SymbolStyleDialog, NoSymbolsObjectDisablesTheChoice)
{
    // A set built on a null pointer is valid to pass on; the dialog must notice that there is
    // nothing to choose from.
    const tSymbolSet empty(nullptr);
    const auto style = Point("Points", 3);
    CSymbolStyleDialog dialog(nullptr, *style, empty, QString(), QString());
    const int result = RunModal(dialog, [&] {
        EXPECT_FALSE(dialog.GetDlgItem(CSymbolStyleDialog::kChooseButton)->isEnabled());
        dialog.GetItem<QPushButton>(plat::ui::IDC_CANCEL)->click();
    });
    EXPECT_EQ(result, plat::ui::IDC_CANCEL);
}

}  // namespace
