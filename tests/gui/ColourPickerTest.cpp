/*
 * Drives two dialogs through their real child widgets and checks what a user would see: geometry,
 * focus, grabbed pixels, results, beeps and message boxes. The picker tests build a dialog around
 * a starting colour, call Create, then press swatches, while a subclass counts the change
 * notifications. The site name tests need an opened store that already holds one local site, and
 * click a save button once for each case in a table. Beeps and message boxes are recorded, so a
 * question is answered by the test instead of waiting for a user.
 */
#include "comui/coord/CoordSysStore.h"
#include "comui/coord/CoordinateSystem.h"
#include "gui/ColourPickerDialog.h"
#include "gui/ColourSwatchButton.h"
#include "gui/LocalSiteNameDialog.h"
#include "platform/kernel/Services.h"
#include "platform/user/MessageBeep.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/Grabs.h"
#include "support/SettingsTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

/// A picker that counts the colour changes.
class tCountingPicker final : public CColourPickerDialog
{
public:
    // A frame width of 0 keeps the dialog's own frame size, and the height is then ignored.
    tCountingPicker(const tColor& current, int frameWidth = 0, int frameHeight = 0)
        : CColourPickerDialog(nullptr, 720, QStringLiteral("Road"), current)
    {
        // Resizing has to come before Create, since the tests expect the swatches to be laid out
        // from this size once Create returns. The frame control already exists when the base
        // constructor is done.
        if (frameWidth > 0) {
            GetDlgItem(kFrameId)->setFixedSize(frameWidth, frameHeight);
        }
    }
    int changes = 0;

protected:
    void OnColourChanged() override { ++changes; }
};

using ColourPicker = SettingsTest;

// The mask drops the alpha byte, so results compare directly with plain 0xRRGGBB numbers.
QRgb PixelOf(QWidget& widget, int x, int y)
{
    return widget.grab().toImage().pixel(x, y) & 0xFFFFFFU;
}

TEST_F(ColourPicker, SwatchesFollowTheFrameAndTheTable)
{
    // The numbers give whole swatches: 8 columns in 2 rows inside a 1-pixel border, so (162 - 2) /
    // 8 = 20 wide and (42 - 2) / 2 = 20 high. Swatch 9 is column 1 of row 1, at 1 + 20 = 21 both
    // ways; swatch 15 is column 7, at 1 + 7 * 20 = 141.
    tCountingPicker picker(tColor(1, 2, 3), 162, 42);
    ASSERT_TRUE(picker.Create());
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("Road"));
    EXPECT_EQ(picker.GetSelectedIndex(), 0);  // no swatch has the colour
    ASSERT_NE(picker.GetSwatch(15), nullptr);
    EXPECT_EQ(picker.GetSwatch(0)->geometry(), QRect(1, 1, 20, 20));
    EXPECT_EQ(picker.GetSwatch(9)->geometry(), QRect(21, 21, 20, 20));
    EXPECT_EQ(picker.GetSwatch(15)->geometry(), QRect(141, 21, 20, 20));
    EXPECT_EQ(picker.GetSwatch(3)->objectName(), QStringLiteral("11003"));
    EXPECT_EQ(picker.focusWidget(), picker.GetSwatch(0));

    // The swatch table, and white for a number outside it.
    EXPECT_EQ(CColourPickerDialog::GetPaletteColour(0), tColor(0, 0, 0));
    EXPECT_EQ(CColourPickerDialog::GetPaletteColour(1), tColor(0x80, 0x80, 0x80));
    EXPECT_EQ(CColourPickerDialog::GetPaletteColour(7), tColor(0x80, 0, 0x80));
    EXPECT_EQ(CColourPickerDialog::GetPaletteColour(10), tColor(0xFF, 0, 0));
    EXPECT_EQ(CColourPickerDialog::GetPaletteColour(15), tColor(0xFF, 0, 0xFF));
    EXPECT_EQ(CColourPickerDialog::GetPaletteColour(16), tColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(CColourPickerDialog::GetPaletteColour(-1), tColor(0xFF, 0xFF, 0xFF));

    // A colour on the table preselects its swatch.
    tCountingPicker red(tColor(0xFF, 0, 0));
    ASSERT_TRUE(red.Create());
    EXPECT_EQ(red.GetSelectedIndex(), 10);
    EXPECT_EQ(red.focusWidget(), red.GetSwatch(10));
}

TEST_F(ColourPicker, AFrameTooSmallStillGetsSwatchesOfOnePixel)
{
    // Inside the border 4 x 1 pixels remain, which divide to 0 for 8 columns and 2 rows, so the
    // size is held at 1. The last swatch then lies at x = 1 + 7 = 8, beyond the 6-pixel frame.
    tCountingPicker picker(tColor(), 6, 3);
    ASSERT_TRUE(picker.Create());
    EXPECT_EQ(picker.GetSwatch(0)->size(), QSize(1, 1));
    EXPECT_EQ(picker.GetSwatch(15)->geometry(), QRect(8, 2, 1, 1));
}

TEST_F(ColourPicker, APressChoosesMovesTheFocusAndTellsOnce)
{
    // Braces are needed: with parentheses this line would declare a function instead of a picker.
    tCountingPicker picker{tColor()};
    ASSERT_TRUE(picker.Create());
    CColourSwatchButton* const swatch = picker.GetSwatch(5);
    QTest::mouseClick(swatch, Qt::LeftButton);
    EXPECT_EQ(picker.GetSelectedIndex(), 5);
    EXPECT_EQ(picker.focusWidget(), swatch);
    // A count of exactly 1 also shows that the preselection made by Create is not reported as a
    // change.
    EXPECT_EQ(picker.changes, 1);
    QTest::mouseClick(swatch, Qt::LeftButton);
    EXPECT_EQ(picker.changes, 1);  // the same swatch: no change

    // The space key presses the focused swatch too.
    picker.GetSwatch(12)->setFocus();
    QTest::keyClick(picker.GetSwatch(12), Qt::Key_Space);
    EXPECT_EQ(picker.GetSelectedIndex(), 12);
    // Only one more than before, so moving the focus and pressing the key together report a single
    // change.
    EXPECT_EQ(picker.changes, 2);
}

TEST_F(ColourPicker, SwatchesDrawTheirColourFocusAndChoice)
{
    tCountingPicker picker(tColor(0xFF, 0, 0));
    ASSERT_TRUE(picker.Create());
    // A widget reports focus only while its window is active, and the focus outline checked below
    // depends on that.
    picker.activateWindow();
    QApplication::setActiveWindow(&picker);
    CColourSwatchButton& chosen = *picker.GetSwatch(10);  // red, chosen, focused
    CColourSwatchButton& plain = *picker.GetSwatch(6);    // navy
    ASSERT_EQ(chosen.size(), QSize(24, 24));
    ASSERT_TRUE(chosen.hasFocus());
    const QRgb text = picker.palette().color(QPalette::ButtonText).rgb() & 0xFFFFFFU;
    const QRgb face = picker.palette().color(QPalette::Button).rgb() & 0xFFFFFFU;
    // If both colours were equal, the pixel checks below could not tell a frame or outline from
    // the background.
    ASSERT_NE(text, face);

    // Swatches are 24 pixels square here, so (12, 12) lies well inside the colour area; the checks
    // at smaller x walk outwards through the frame to the edge.
    EXPECT_EQ(PixelOf(plain, 12, 12), 0x000080U);
    EXPECT_EQ(PixelOf(plain, 5, 12), text);  // the colour area's frame
    EXPECT_EQ(PixelOf(plain, 3, 12), face);
    EXPECT_EQ(PixelOf(plain, 1, 1), face);  // no focus outline
    EXPECT_EQ(PixelOf(plain, 0, 0), face);

    EXPECT_EQ(PixelOf(chosen, 12, 12), 0xFF0000U);
    EXPECT_EQ(PixelOf(chosen, 5, 12), text);
    EXPECT_EQ(PixelOf(chosen, 4, 12), face);  // the heavier frame: face, then text twice
    EXPECT_EQ(PixelOf(chosen, 3, 12), text);
    EXPECT_EQ(PixelOf(chosen, 2, 12), text);
    EXPECT_EQ(PixelOf(chosen, 1, 1), text);  // the dotted focus outline
    // The outline runs one pixel inside the edge and sets every other pixel: (1, 1) and (1, 3) are
    // drawn, (2, 1) is left out.
    EXPECT_EQ(PixelOf(chosen, 2, 1), face);
    EXPECT_EQ(PixelOf(chosen, 1, 3), text);
    EXPECT_EQ(PixelOf(chosen, 0, 0), face);
    (void)SaveGrab(picker, QStringLiteral("colour-picker"));
}

/// A store that has the local site "North field".
class LocalSiteName : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        QString error;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no case runs against a
        // store that did not open.
        ASSERT_TRUE(m_store.Open(error, velmor::test::MakeTempDir())) << error.toStdString();
        LocalSiteParameters p;
        p.translationX = 10.0;
        p.translationY = 20.0;
        p.rotation = 0.0;
        p.scale = 1.0;
        p.originX = 5800000.0;
        p.originY = 400000.0;
        CtCoordinateSystem site;
        ASSERT_TRUE(m_store.CreateLocalSite(site, CtCoordinateSystem::Utm(33, true), p,
                                            QStringLiteral("North field")));
    }

    CtCoordSysStore m_store;
    // Declared after the store so that it is destroyed first, while the store it refers to still
    // exists.
    plat::ServiceScope<CtCoordSysStore> m_scope{m_store};
};

TEST_F(LocalSiteName, ConfirmingChecksTheName)
{
    struct Case
    {
        const char* name;
        const char* text;
        // Id of the button to click, which is also the dialog's expected result when it ends.
        int button;
        int answer;  // to the question; 0: none asked
        bool ends;
        int beeps;
    };
    // The second case differs from the stored name in letter case only and must still count as
    // existing. Between them, the two existing-name cases cover both answers and both save
    // buttons.
    const Case cases[] = {
        {"empty", "", CLocalSiteNameDialog::kSaveId, 0, false, 1},
        {"existing, No", "north field", CLocalSiteNameDialog::kSaveId, plat::IDNO, false, 0},
        {"existing, Yes", "North field", CLocalSiteNameDialog::kSaveCurrentId, plat::IDYES, true,
         0},
        {"new", "South field", CLocalSiteNameDialog::kSaveId, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh recorders for each case start the counts at zero.
        plat::BeepRecorder beeps;
        plat::MessageBoxRecorder boxes;
        if (c.answer != 0) {
            // The answer must be set before the click, because click() runs the handler at once
            // and the question comes up inside it.
            boxes.Answer(c.answer);
        }
        CLocalSiteNameDialog dialog(nullptr);
        ASSERT_TRUE(dialog.Create());
        dialog.SetDlgItemText(CLocalSiteNameDialog::kNameId, QString::fromUtf8(c.text));
        dialog.GetItem<QAbstractButton>(c.button)->click();
        EXPECT_EQ(beeps.Count(), c.beeps);
        EXPECT_EQ(boxes.Boxes().size(), c.answer != 0 ? 1U : 0U);
        // The count check above does not stop the test when it fails, so the emptiness test keeps
        // the index below valid.
        if (c.answer != 0 && !boxes.Boxes().empty()) {
            EXPECT_EQ(boxes.Boxes()[0].text,
                      QStringLiteral("A local site of this name already exists.\n"
                                     "Do you want to go on?"));
            // Only the button set is compared; icon and other flags in the type are masked out.
            EXPECT_EQ(boxes.Boxes()[0].type & plat::MB_TYPEMASK, plat::MB_YESNO);
        }
        if (c.ends) {
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.result(), c.button);
            EXPECT_EQ(dialog.GetName(), QString::fromUtf8(c.text));
        } else {
            EXPECT_TRUE(dialog.isVisible());
            // After a refusal the focus must be on the name field, ready for another try.
            EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(CLocalSiteNameDialog::kNameId));
        }
    }
}

}  // namespace
