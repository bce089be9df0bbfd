#include "ProgramStrings.h"
#include "Styles.h"
#include "graphics/paint/Bitmap.h"
#include "mapview/symbology/SymbolSet.h"
#include "mapview/ui/CirclePreviewPainter.h"
#include "mapview/ui/LineStylePickerDialog.h"
#include "mapview/ui/LineWidthComboBox.h"
#include "mapview/ui/PrecisionStylePickerDialog.h"
#include "mapview/ui/StylePreviewPainter.h"
#include "mapview/ui/SymbolSetPreviews.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiBitmap.h"
#include "platform/gdi/SysColors.h"
#include "platform/user/MessageBoxRecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr plat::ColorRef kRed = plat::MakeColorRef(255, 0, 0);

plat::ColorRef Window()
{
    return plat::GetSysColor(plat::kColorWindow);
}

plat::ColorRef At(const QImage& image, int x, int y)
{
    return plat::QRgbToColorRef(image.pixel(x, y));
}

/// Paints a preview into a fresh image of the size through a device context.
QImage PaintPreview(QSize size, plat::RECT rect, int width, bool joined)
{
    const plat::BitmapHandle bitmap = plat::CreateCompatibleBitmap(size.width(), size.height());
    bitmap->image.fill(Qt::black);
    plat::DeviceContext dc;
    (void)dc.SelectBitmap(bitmap);
    tStylePreviewPainter painter(dc);
    painter.Paint(tColor(255, 0, 0), width, joined, rect);
    return bitmap->image;
}

TEST(StylePreviewPainter, GridPointsTakeTheProductBeforeTheDivision)
{
    struct Case
    {
        plat::RECT rect;
        int gx;
        int gy;
        plat::POINT expected;
    };
    const Case cases[] = {
        {{9, 2, 55, 15}, 3, 3, {11, 4}},    {{9, 2, 55, 15}, 8, 8, {16, 8}},
        {{9, 2, 55, 15}, 14, 11, {22, 11}}, {{9, 2, 55, 15}, 21, 9, {29, 9}},
        {{9, 2, 55, 15}, 28, 6, {35, 7}},   {{9, 2, 55, 15}, 35, 7, {42, 8}},
        {{9, 2, 55, 15}, 40, 9, {47, 9}},   {{9, 2, 55, 15}, 44, 14, {51, 14}},
        {{0, 0, 10, 10}, 47, 14, {9, 9}},  // 470 / 48 = 9, not 10 × (47 / 48) = 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tStylePreviewPainter::GridPoint(c.rect, c.gx, c.gy), c.expected);
    }
}

TEST(StylePreviewPainter, WidthThreeRowJoinedAndNot)
{
    // A list row's preview: 48 × 15 from 8 pixels in, shrunk by 1 on every
    // side: the grid points are (11, 4), (16, 8), ..., (51, 14).
    const QImage joined = PaintPreview({64, 18}, {8, 1, 56, 16}, 3, true);
    const QImage dots = PaintPreview({64, 18}, {8, 1, 56, 16}, 3, false);
    // The cleared rectangle, and what lies outside it untouched.
    EXPECT_EQ(At(joined, 8, 1), Window());
    EXPECT_EQ(At(joined, 55, 15), Window());
    EXPECT_EQ(At(joined, 7, 1), plat::MakeColorRef(0, 0, 0));
    EXPECT_EQ(At(joined, 56, 15), plat::MakeColorRef(0, 0, 0));
    for (const plat::POINT p :
         {plat::POINT{11, 4}, plat::POINT{16, 8}, plat::POINT{29, 9}, plat::POINT{47, 9}}) {
        EXPECT_EQ(At(joined, p.x, p.y), kRed) << p.x << "," << p.y;
        EXPECT_EQ(At(dots, p.x, p.y), kRed) << p.x << "," << p.y;
        // A dot of diameter 3: one pixel either side.
        EXPECT_EQ(At(dots, p.x - 1, p.y), kRed);
        EXPECT_EQ(At(dots, p.x + 1, p.y), kRed);
        EXPECT_EQ(At(dots, p.x - 2, p.y), Window());
    }
    // Between the first two points the line runs; the dots leave a gap.
    EXPECT_EQ(At(joined, 13, 6), kRed);
    EXPECT_EQ(At(dots, 13, 6), Window());
    // A wide pen across a flat stretch: (29, 9) to (35, 7).
    EXPECT_EQ(At(joined, 32, 7), kRed);
    EXPECT_EQ(At(joined, 32, 8), kRed);
    EXPECT_EQ(At(joined, 32, 10), Window());
}

TEST(StylePreviewPainter, WidthSixShrinksByThree)
{
    // (0, 0, 48, 15) shrunk by 3 is (3, 3, 45, 12): the first point is
    // (5, 4), its dot of diameter 6 fills (2, 1) to (7, 7) without the right
    // and bottom edges.
    const QImage dots = PaintPreview({48, 15}, {0, 0, 48, 15}, 6, false);
    EXPECT_EQ(At(dots, 5, 4), kRed);
    EXPECT_EQ(At(dots, 6, 4), kRed);
    EXPECT_EQ(At(dots, 2, 4), kRed);
    EXPECT_EQ(At(dots, 5, 5), kRed);
    EXPECT_EQ(At(dots, 7, 4), Window());
    // Unshrunk the point would be (3, 3) and its dot reach (0, 0).
    EXPECT_EQ(At(dots, 1, 0), Window());
    EXPECT_EQ(At(dots, 0, 3), Window());
}

/// Runs a modal dialog; `act` runs once it shows and must end it.
int RunModal(plat::ui::Dialog& dialog, const std::function<void()>& act)
{
    QTimer::singleShot(0, &dialog, act);
    return dialog.DoModal();
}

QImage Preview(CStylePickerDialog& dialog)
{
    dialog.RepaintPreview();
    return dialog.GetDlgItem(CStylePickerDialog::kPreviewId)->grab().toImage();
}

class StylePickers : public ProgramStringsTest
{};

TEST_F(StylePickers, LinePickerRepaintsItsPreviewOnEveryChange)
{
    const tColor red = CColourPickerDialog::GetPaletteColour(1);
    CLineStylePickerDialog dialog(nullptr, QStringLiteral("Roads"), red, true, 3);
    int selection = 0;
    const int result = RunModal(dialog, [&] {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Roads"));
        EXPECT_EQ(dialog.GetHelpContext(), 46U);
        QWidget* const preview = dialog.GetDlgItem(CStylePickerDialog::kPreviewId);
        ASSERT_EQ(preview->size(), QSize(96, 30));
        auto* const combo = dialog.GetItem<QComboBox>(CStylePickerDialog::kWidthId);
        ASSERT_EQ(combo->count(), 6);
        EXPECT_EQ(combo->currentIndex(), 2);
        const plat::ColorRef colour = red.ToColorRef();
        // Width 3 over (0, 0, 96, 30) shrunk by 1: the first point (6, 6),
        // the fourth (21, 9) at (42, 16).
        QImage image = Preview(dialog);
        EXPECT_EQ(At(image, 6, 6), colour);
        EXPECT_EQ(At(image, 42, 16), colour);
        EXPECT_EQ(At(image, 0, 0), Window());
        // The sixth width: wider at once.
        EXPECT_NE(At(image, 42, 19), colour);
        combo->setCurrentIndex(5);
        image = dialog.GetDlgItem(CStylePickerDialog::kPreviewId)->grab().toImage();
        EXPECT_EQ(At(image, 42, 19), colour);
        // Not joined: dots only, the middle of the first stretch is clear.
        const QPoint between(9, 9);
        EXPECT_EQ(At(image, between.x(), between.y()), colour);
        dialog.GetItem<QCheckBox>(CStylePickerDialog::kCheckId)->click();
        EXPECT_FALSE(dialog.IsChecked());
        image = dialog.GetDlgItem(CStylePickerDialog::kPreviewId)->grab().toImage();
        EXPECT_EQ(At(image, 11, 10), Window());
        // The third entry, then OK.
        combo->setCurrentIndex(2);
        selection = dialog.GetSelection();
        dialog.GetItem<QPushButton>(plat::ui::IDC_OK)->click();
    });
    EXPECT_EQ(result, plat::ui::IDC_OK);
    EXPECT_EQ(selection, 3);
    EXPECT_EQ(dialog.GetSelection(), 3);
    EXPECT_FALSE(dialog.IsChecked());
    EXPECT_EQ(CColourPickerDialog::GetPaletteColour(dialog.GetSelectedIndex()), red);
}

TEST_F(StylePickers, AColourOutsideThePaletteComesBackAsSwatchZero)
{
    CLineStylePickerDialog dialog(nullptr, QString(), tColor(1, 2, 3), false, 1);
    const int result =
        RunModal(dialog, [&] { dialog.GetItem<QPushButton>(plat::ui::IDC_OK)->click(); });
    EXPECT_EQ(result, plat::ui::IDC_OK);
    EXPECT_EQ(dialog.GetSelectedIndex(), 0);
    EXPECT_EQ(CColourPickerDialog::GetPaletteColour(dialog.GetSelectedIndex()),
              CColourPickerDialog::GetPaletteColour(0));
}

TEST_F(StylePickers, WidthsOutsideTheListOpenOnTheNearest)
{
    struct Case
    {
        int width;
        int entry;
    };
    for (const Case c : {Case{0, 0}, Case{-4, 0}, Case{7, 5}, Case{1000, 5}, Case{4, 3}}) {
        SCOPED_TRACE(c.width);
        CLineStylePickerDialog dialog(nullptr, QString(), tColor(), true, c.width);
        EXPECT_EQ(dialog.GetSelection(), c.entry + 1);
        const int result = RunModal(dialog, [&] {
            EXPECT_EQ(dialog.GetItem<QComboBox>(CStylePickerDialog::kWidthId)->currentIndex(),
                      c.entry);
            dialog.GetItem<QPushButton>(plat::ui::IDC_OK)->click();
        });
        EXPECT_EQ(result, plat::ui::IDC_OK);
        EXPECT_EQ(dialog.GetSelection(), c.entry + 1);
    }
}

TEST_F(StylePickers, PrecisionCircleKeepsItsRadius)
{
    const tColor blue = CColourPickerDialog::GetPaletteColour(9);
    CPrecisionStylePickerDialog dialog(nullptr, QStringLiteral("Circles"), blue, true, 1);
    const int result = RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetHelpContext(), 51U);
        QWidget* const preview = dialog.GetDlgItem(CStylePickerDialog::kPreviewId);
        // Grid point (21, 8) of (0, 0, 96, 30) is (42, 16); radius 7.
        QImage image = Preview(dialog);
        const plat::ColorRef colour = blue.ToColorRef();
        EXPECT_EQ(At(image, 42, 9), colour);
        EXPECT_EQ(At(image, 35, 16), colour);
        EXPECT_EQ(At(image, 42, 16), Window());
        EXPECT_EQ(At(image, 42, 7), Window());
        // A larger control moves the centre, not the radius: (84, 32).
        preview->setFixedSize(192, 60);
        image = Preview(dialog);
        ASSERT_EQ(image.size(), QSize(192, 60));
        EXPECT_EQ(At(image, 84, 25), colour);
        EXPECT_EQ(At(image, 77, 32), colour);
        EXPECT_EQ(At(image, 84, 23), Window());
        dialog.GetItem<QCheckBox>(CStylePickerDialog::kCheckId)->click();
        dialog.GetItem<QPushButton>(plat::ui::IDC_OK)->click();
    });
    EXPECT_EQ(result, plat::ui::IDC_OK);
    EXPECT_FALSE(dialog.IsChecked());
    EXPECT_EQ(dialog.GetSelection(), 1);
}

TEST_F(StylePickers, WidthEntriesDrawTheirLine)
{
    const QRect row(0, 0, 60, 10);
    QImage image(60, 10, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        CLineWidthComboBox::DrawItem(painter, 2, row, false);
    }
    const plat::ColorRef text = plat::GetSysColor(plat::kColorWindowText);
    // Entry 2: width 3 from x = 4 to 56 across the middle row 5, its round
    // ends one pixel beyond.
    EXPECT_EQ(At(image, 3, 5), text);
    EXPECT_EQ(At(image, 56, 5), text);
    EXPECT_EQ(At(image, 2, 5), Window());
    EXPECT_EQ(At(image, 57, 5), Window());
    EXPECT_EQ(At(image, 30, 4), text);
    EXPECT_EQ(At(image, 30, 6), text);
    EXPECT_EQ(At(image, 30, 3), Window());
    EXPECT_EQ(At(image, 30, 7), Window());
    {
        QPainter painter(&image);
        CLineWidthComboBox::DrawItem(painter, 0, row, true);
    }
    EXPECT_EQ(At(image, 30, 5), plat::GetSysColor(plat::kColorHighlightText));
    EXPECT_EQ(At(image, 30, 2), plat::GetSysColor(plat::kColorHighlight));
    EXPECT_EQ(At(image, 0, 0), text);  // the focus outline
}

}  // namespace

namespace {

TEST(SymbolSetPreviews, LineRowsAndSymbolRows)
{
    plat::MessageBoxRecorder boxes;  // no symbol file here
    const tSymbolSet symbols(nullptr);
    tSymbolSetPreviews previews(symbols);
    EXPECT_FALSE(previews.HasSymbolBitmaps());

    // A list row's icon: the line's preview over its 48 × 15 grid, shrunk
    // by 1 for width 3, so the first point is (3, 3).
    const auto road = Line("Road");
    road->SetColour(tColor(255, 0, 0));
    road->SetLineWidth(3);
    QImage image(48, 16, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        previews.DrawPreview(painter, image.rect(), *road);
    }
    EXPECT_EQ(At(image, 3, 3), kRed);
    EXPECT_EQ(At(image, 0, 0), Window());
    EXPECT_EQ(At(image, 0, 15), plat::MakeColorRef(0, 0, 0));  // below the 15 rows

    // A point style: its symbol (here the fallback picture of a style
    // without a symbol file) on a square of the window colour 16 pixels in.
    const auto pole = Point("Pole", 5);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        previews.DrawPreview(painter, image.rect(), *pole);
    }
    EXPECT_EQ(At(image, 15, 8), plat::MakeColorRef(0, 0, 0));
    EXPECT_EQ(At(image, 32, 8), plat::MakeColorRef(0, 0, 0));
    const QImage& fallback = symbols.GetFeatureSymbol(*pole)->GetHandle()->image;
    for (const QPoint p : {QPoint(8, 8), QPoint(0, 0), QPoint(15, 15)}) {
        const QRgb source = fallback.pixel(p);
        const plat::ColorRef expected =
            source == qRgb(255, 255, 255) ? Window() : plat::QRgbToColorRef(source);
        EXPECT_EQ(At(image, 16 + p.x(), p.y()), expected);
    }
}

}  // namespace
