/*
 * Draws through a print port and its device context and checks the result pixel by pixel. The page
 * fixture makes an image's painter the context's target, so drawing passes from port to context to
 * painter to image, where a test reads it back. Reading ends and restarts the painter, so the
 * tests do it after the port's End(), not between Begin() and End(). The later tests check scale
 * and picture mapping on bitmap or bare contexts, and finally the geometry of a PDF printer.
 */
#include "graphics/paint/Bitmap.h"
#include "mapview/MemoryPort.h"
#include "mapview/PrintPort.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/ColorRef.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/PrinterPage.h"
#include "support/TestEnv.h"

#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTransform>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The alpha byte counts in the comparisons: pixel() on an RGB32 image answers with 0xFF there, so
// a colour without it would match nothing.
constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kRed = 0xFFFF0000u;

/// A page of 300 × 200 pixels at 600 pixels per inch, painted on an image so
/// that its pixels can be read: the same painter path as a printer's.
class PageTest : public ::testing::Test
{
public:
    // Takes the painter away from the context while all members still exist. After this body they
    // go in reverse order: port, context, painter, image.
    ~PageTest() override { m_dc.SetPainterTarget(nullptr, {}); }

protected:
    PageTest()
    {
        // A new QImage holds uninitialised memory, so the page must be filled before a test can
        // expect white where nothing was drawn.
        m_image.fill(kWhite);
        m_dc.SetTechnology(plat::kDtRasPrinter);
        // In order: printable size, pixels per inch across and down, paper size, and the printable
        // area's offset from the paper's top left. The margins are even: 20 + 300 + 20 = 340 and
        // 30 + 200 + 30 = 260.
        m_dc.SetPainterTarget(&m_painter,
                              {QSize(300, 200), 600, 600, QSize(340, 260), QPoint(20, 30)});
    }
    // Ends the painter so that the image can be read, then begins it again so that the test can go
    // on drawing. QPainter::begin() resets pen, brush, clip and transform, so painter state does
    // not survive a call.
    QRgb Pixel(int x, int y)
    {
        m_painter.end();
        const QRgb pixel = m_image.pixel(x, y);
        m_painter.begin(&m_image);
        return pixel;
    }
    QImage Image()
    {
        m_painter.end();
        // A deep copy, so a test can wipe and redraw m_image and still compare with the earlier
        // picture.
        QImage copy = m_image.copy();
        m_painter.begin(&m_image);
        return copy;
    }

    // The order of these members matters: the painter begins on the image, and the port is built
    // on the context.
    QImage m_image{300, 200, QImage::Format_RGB32};
    QPainter m_painter{&m_image};
    plat::DeviceContext m_dc;
    tPrintPort m_port{&m_dc};
};

TEST_F(PageTest, ThePageAnswersItsGeometryAndKeepsNothingToRead)
{
    EXPECT_EQ(m_dc.GetDeviceCaps(plat::kCapTechnology), plat::kDtRasPrinter);
    EXPECT_EQ(m_dc.GetDeviceCaps(plat::kCapHorzRes), 300);
    EXPECT_EQ(m_dc.GetDeviceCaps(plat::kCapVertRes), 200);
    EXPECT_EQ(m_dc.GetDeviceCaps(plat::kCapLogPixelsX), 600);
    EXPECT_EQ(m_dc.GetDeviceCaps(plat::kCapPhysicalHeight), 260);
    // The vertical offset is counted from the bottom of the paper: 260 - 30 = 230.
    EXPECT_EQ(m_port.GetPhysicalOffset(), QPointF(20, 230));
    // Scale is relative to 96 pixels per inch: 600 / 96 = 6.25.
    EXPECT_DOUBLE_EQ(m_port.GetPrintScale().x, 6.25);
    EXPECT_DOUBLE_EQ(m_port.GetPrintScale().y, 6.25);

    // SetPixel answers with the colour it was given although the page cannot be read; that the
    // pixel really landed is checked on the image.
    EXPECT_EQ(m_dc.SetPixel(5, 6, plat::MakeColorRef(255, 0, 0)), plat::MakeColorRef(255, 0, 0));
    EXPECT_EQ(m_dc.GetPixel(5, 6), plat::kInvalidColor);
    EXPECT_EQ(Pixel(5, 6), kRed);

    // Only copies reach a page, and nothing comes back from one.
    tBitmap source;
    ASSERT_TRUE(source.Attach(plat::CreateCompatibleBitmap(2, 2)));
    source.GetHandle()->image.fill(kRed);
    plat::DeviceContext memory;
    (void)memory.SelectBitmap(source.GetHandle());
    EXPECT_TRUE(plat::StretchBlt(m_dc, 40, 50, 8, 8, memory, 0, 0, 2, 2, plat::kSrcCopy));
    // An AND would need the pixels already on the page, so it is refused, as is the page as a
    // source below.
    EXPECT_FALSE(plat::BitBlt(m_dc, 0, 0, 2, 2, memory, 0, 0, plat::kSrcAnd));
    EXPECT_FALSE(plat::BitBlt(memory, 0, 0, 2, 2, m_dc, 0, 0, plat::kSrcCopy));
    (void)memory.SelectBitmap(plat::CreateMonochromeBitmap(1, 1));
    // Two pixels stretched to eight cover x 40 to 47 and y 50 to 57, so 48 and 39 are the first
    // columns outside.
    EXPECT_EQ(Pixel(40, 50), kRed);
    EXPECT_EQ(Pixel(47, 57), kRed);
    EXPECT_EQ(Pixel(48, 57), kWhite);
    EXPECT_EQ(Pixel(39, 50), kWhite);
}

TEST_F(PageTest, ThePrintAreaClipsAndAllZeroUnclips)
{
    m_dc.SetTextColor(plat::MakeColorRef(255, 0, 0));
    m_port.Begin();
    // Right and bottom are exclusive: the fill of the whole page survives at x 100 to 149 and y 50
    // to 79.
    m_port.SetPrintArea({100, 50, 150, 80});
    m_port.FillRectangle(0, 0, 300, 200);
    m_port.End();
    EXPECT_EQ(Pixel(100, 50), kRed);
    EXPECT_EQ(Pixel(149, 79), kRed);
    EXPECT_EQ(Pixel(150, 79), kWhite);
    EXPECT_EQ(Pixel(99, 60), kWhite);
    EXPECT_EQ(Pixel(120, 80), kWhite);

    m_port.Begin();
    // Four zeros mean no clip, not an empty one. The square filled next lies outside the earlier
    // area, so it would be missing if that clip were still in force.
    m_port.SetPrintArea({0, 0, 0, 0});
    EXPECT_FALSE(m_port.GetClipRegion().has_value());
    m_port.FillRectangle(200, 150, 210, 160);
    m_port.End();
    EXPECT_EQ(Pixel(200, 150), kRed);
}

TEST_F(PageTest, FillRectangleFillsInTheTextColourWithoutOutline)
{
    m_dc.SetTextColor(plat::MakeColorRef(255, 0, 0));
    m_port.Begin();
    (void)m_dc.SelectPen(plat::CreatePen(plat::kPsSolid, 3, plat::MakeColorRef(0, 0, 255)));
    // The wide blue pen selected above must leave no trace: an outline would turn (10, 10) blue or
    // spill over to (9, 9).
    m_port.FillRectangle(10, 10, 20, 20);
    m_port.FillRectangle(30, 30, 30, 40);  // empty: nothing
    m_port.End();
    EXPECT_EQ(Pixel(10, 10), kRed);
    EXPECT_EQ(Pixel(19, 19), kRed);
    EXPECT_EQ(Pixel(20, 20), kWhite);
    EXPECT_EQ(Pixel(9, 9), kWhite);
    EXPECT_EQ(Pixel(30, 35), kWhite);
}

/// Wrapped text against the lines it should make, drawn one by one.
TEST_F(PageTest, WrappedTextKeepsSpacesInsideALineAndDropsThemAtABreak)
{
    // With kDtCalcRect the text is measured, not drawn. The rectangle starts at zero, so its right
    // and bottom are the width and height.
    auto measure = [&](const QString& text) {
        plat::RECT rect{};
        (void)m_dc.DrawText(text, rect, plat::kDtSingleLine | plat::kDtCalcRect);
        return rect;
    };
    const plat::RECT fits = measure(QStringLiteral("aa  bb"));
    const int height = fits.bottom - fits.top;
    ASSERT_GT(height, 0);
    // Makes sure the limit used below has room for "aa  bb" but not for the next word; otherwise
    // the cases would not force a break.
    ASSERT_LT(fits.right + 1, measure(QStringLiteral("aa  bb cc")).right);
    // The limit is a width, added to the left edge at 10. A limit of one pixel is narrower than a
    // letter, yet a line still takes one letter, so the wrapping moves on. The last case ends in a
    // space, which must not make a third line.
    const struct
    {
        QString text;
        int limit;
        std::vector<QString> lines;
    } cases[] = {
        {QStringLiteral("aa  bb   cc"),
         fits.right + 1,
         {QStringLiteral("aa  bb"), QStringLiteral("cc")}},
        {QStringLiteral("abc"), 1, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {QStringLiteral("aa  bb cc "),
         fits.right + 1,
         {QStringLiteral("aa  bb"), QStringLiteral("cc")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        m_image.fill(kWhite);
        m_port.Begin();
        m_port.DrawWrappedText(c.text, 10, 20, 10 + c.limit);
        m_port.End();
        const QImage wrapped = Image();
        m_image.fill(kWhite);
        int y = 20;
        for (const QString& line : c.lines) {
            // The rectangle is empty and gives just the starting corner, so kDtNoClip is needed
            // for the text to show.
            plat::RECT at{10, y, 10, y};
            (void)m_dc.DrawText(line, at, plat::kDtSingleLine | plat::kDtNoClip);
            y += measure(line).bottom;
        }
        EXPECT_EQ(wrapped, Image());
        // Two blank pages would be equal too, so the wrapped page must also differ from an empty
        // one.
        QImage blank(wrapped.size(), wrapped.format());
        blank.fill(kWhite);
        EXPECT_NE(wrapped, blank);
    }
    m_port.Begin();
    m_port.DrawWrappedText(QString(), 0, 0, 100);  // nothing, no endless loop
    m_port.End();
}

TEST(PrintPort, PicturesAreMappedOntoTheirRectangle)
{
    // The first case scales by 200 / 100 = 2 across and 200 / 50 = 4 down. Keeping the aspect
    // takes the smaller factor for both and stays at the top left, without centring. In the third
    // case min(4, 1) = 1, and the frame's own origin (50, 10) is subtracted. A frame without width
    // gives scale 0 instead of a division by zero.
    const struct
    {
        QRect frame;
        plat::RECT rect;
        bool keepAspect;
        QTransform expected;
    } cases[] = {
        {{0, 0, 100, 50}, {10, 20, 210, 220}, false, QTransform(2, 0, 0, 4, 10, 20)},
        {{0, 0, 100, 50}, {10, 20, 210, 220}, true, QTransform(2, 0, 0, 2, 10, 20)},
        {{50, 10, 100, 100}, {0, 0, 400, 100}, true, QTransform(1, 0, 0, 1, -50, -10)},
        {{0, 0, 0, 10}, {5, 6, 50, 60}, false, QTransform(0, 0, 0, 0, 5, 6)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MetafileMapping(c.frame, c.rect, c.keepAspect), c.expected);
    }

    struct tRecordingPicture final : tMetafilePicture
    {
        [[nodiscard]] QRect GetFrame() const override { return {0, 0, 10, 10}; }
        bool Play(plat::DeviceContext&, const QTransform& mapping) const override
        {
            played = mapping;
            return true;
        }
        // Mutable because Play() is const but has to leave the mapping for the test.
        mutable QTransform played;
    } picture;
    tBitmap bitmap;
    ASSERT_TRUE(bitmap.Attach(plat::CreateCompatibleBitmap(10, 10)));
    plat::DeviceContext dc;
    (void)dc.SelectBitmap(bitmap.GetHandle());
    tPrintPort port(&dc);
    port.Begin();
    EXPECT_TRUE(port.PlayMetafileInRect(picture, 0, 0, 30, 20, true));
    port.End();
    // A 10 by 10 frame in 30 by 20 allows 3 across and 2 down; with the aspect kept, 2 is used for
    // both.
    EXPECT_EQ(picture.played, QTransform(2, 0, 0, 2, 0, 0));
}

// GetPrintScale() accepts either kind of port and returns an empty optional for the memory port,
// so a caller has to test the result before using it.
TEST(PrintPort, OnlyAPrintPortHasAPrintScale)
{
    tBitmap bitmap;
    ASSERT_TRUE(bitmap.Attach(plat::CreateCompatibleBitmap(4, 4)));
    tMemoryPort memory(bitmap);
    EXPECT_FALSE(GetPrintScale(memory).has_value());

    plat::DeviceContext dc;
    tPrintPort print(&dc);
    ASSERT_TRUE(GetPrintScale(print).has_value());
    EXPECT_DOUBLE_EQ(GetPrintScale(print)->x, 1.0);  // a bitmap's 96 pixels per inch
    const tFontMetrics metrics = print.GetFontMetrics();
    EXPECT_FALSE(metrics.faceName.isEmpty());
    EXPECT_EQ(metrics.angle, 0.0);
    EXPECT_EQ(metrics.height, metrics.ascent + metrics.descent);
}

/// A PDF printer: A4 at 600 pixels per inch with 10 mm margins.
TEST(PrintPort, APdfPrinterGivesItsPaperAndPrintableArea)
{
    const QString path = velmor::test::MakeTempDir() + QStringLiteral("/page.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setResolution(600);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    QPainter painter(&printer);
    ASSERT_TRUE(painter.isActive());
    {
        plat::ui::PrinterPage page(printer, painter);
        tPrintPort port(&page.GetDC());
        // Qt keeps A4 as 595 × 842 points and the margins as 28 points:
        // at 600 pixels per inch 4958 × 7017 pixels and 233.
        EXPECT_EQ(page.GetDC().GetDeviceCaps(plat::kCapPhysicalWidth), 4958);
        EXPECT_EQ(page.GetDC().GetDeviceCaps(plat::kCapPhysicalHeight), 7017);
        // A point is 1/72 inch, so 28 points are 28 × 600 / 72 = 233.3 pixels, rounded to 233; the
        // vertical offset again counts from the bottom edge.
        EXPECT_EQ(port.GetPhysicalOffset(), QPointF(233, 7017 - 233));
        EXPECT_DOUBLE_EQ(port.GetPrintScale().x, 6.25);
        EXPECT_EQ(page.GetDC().GetDeviceCaps(plat::kCapHorzRes), 4958 - 2 * 233);
        page.GetDC().SetTextColor(plat::MakeColorRef(0, 0, 128));
        port.Begin();
        port.SetPrintArea({100, 100, 2000, 1000});
        port.FillRectangle(0, 0, 4000, 4000);
        port.DrawWrappedText(QStringLiteral("A line of text on the page"), 100, 1200, 2000);
        port.End();
    }
    // Ending the painter completes the PDF, so the file's size is checked after this, once the
    // page and port are gone.
    ASSERT_TRUE(painter.end());
    EXPECT_GT(QFileInfo(path).size(), 500);
}

}  // namespace
