/*
 * Prints one map through the real page layout dialog and compares the PDF with positions worked
 * out from the layout the dialog used. A handler armed before the print command types the title,
 * presses OK and copies the transform, template, scale ratio and extents into tAtOk. After the
 * command returns, the PDF is read twice: as an image for lines, blocks and city marks, and as
 * words for texts. Pixel, PointsX and PointsY turn page metres into the units of each reading.
 */
#include "AppTestSupport.h"
#include "MapWindowSize.h"
#include "PrintedPageSupport.h"
#include "core/files/FileLocations.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/UnitsSettings.h"
#include "mapview/layout/NiceNumbers.h"
#include "mapview/layout/PlotLayout.h"
#include "mapview/ui/MapView.h"
#include "mapview/ui/PageLayoutDialog.h"
#include "platform/kernel/Services.h"
#include "platform/ui/Printer.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"
#include "support/MexicoSurvey.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

// The program prints the shapelib "mexico" sample in UTM zone 14 north
// through Print Layout and the page layout dialog, on our A4 portrait
// template with a picture libUEMF wrote beside it, to a PDF file. poppler
// reads the PDF back: pdftoppm's page at 100 dots an inch is checked within
// a pixel of the template, pdftotext's words within 0.5 mm of their points.
// On an X server of its own (xvfb-run); the offscreen platform skips it.

namespace {

constexpr double kSheetHeight = 0.297;
constexpr double kDpi = 100.0;
constexpr double kPointsPerMetre = 72.0 / 0.0254;
// About 1.417 points, the tolerance of the text checks, since a metre is 72 / 0.0254, or about
// 2834.6, points.
constexpr double kHalfMillimetre = 0.0005 * kPointsPerMetre;

/// Page metres (y up) in pixels of pdftoppm's page (y down).
QPointF Pixel(double x, double y)
{
    // The flip uses the A4 height, so (0.095, 0.025) gives x = 374.0 and y = 0.272 / 0.0254 * 100
    // = 1070.9; the fraction is left for the caller to round.
    return {x / 0.0254 * kDpi, (kSheetHeight - y) / 0.0254 * kDpi};
}
/// Page metres (y up) in pdftotext's points (y down).
double PointsX(double x)
{
    return x * kPointsPerMetre;
}
double PointsY(double y)
{
    return (kSheetHeight - y) * kPointsPerMetre;
}

struct tWord
{
    QString text;
    QRectF box;  // points, y down
};

/// The words of the page from pdftotext -bbox.
std::vector<tWord> ReadWords(const QString& pdf)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0) {
        return {};
    }
    std::vector<tWord> words;
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"([-\\d.]+)\" yMax=\"([-\\d.]+)\">"
        "([^<]*)</word>"));
    const QString html = QString::fromUtf8(tool.readAllStandardOutput());
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.push_back({m.captured(5).replace(QStringLiteral("&amp;"), QStringLiteral("&")),
                         QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

/// The first word with that text.
const tWord* FindWord(const std::vector<tWord>& words, const QString& text)
{
    // The match is exact and case-sensitive, so "Mexico" does not find "mexico.rvx". The result
    // points into the caller's vector and holds only while that is unchanged.
    for (const tWord& w : words) {
        if (w.text == text) {
            return &w;
        }
    }
    return nullptr;
}

/// What the page layout dialog had when OK was pressed.
struct tAtOk
{
    tMatrix toPage;
    tPlotLayout::tTemplate layoutTemplate;
    double ratio = 0.0;
    tExtents plotExtents{1};
    // Stays false when the handler never ran or left early, so the one assertion on it also
    // catches a dialog that never opened.
    bool ok = false;
};

class PageLayoutAcceptance : public velmor::test::MexicoPrintTest
{
protected:
    /// libUEMF's shapes sample as "Picture.WMF" in the folder; false where
    /// the writer was not built.
    [[nodiscard]] static bool WritePicture(const QString& folder)
    {
#ifdef VELMOR_UEMF_SAMPLES
        const QString samples = velmor::test::MakeTempDir(QStringLiteral("uemf"));
        QProcess writer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // For the child process alone: a leak found in the sample writer would otherwise turn its
        // exit code nonzero and lose the picture.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        writer.setProcessEnvironment(environment);
        writer.start(QStringLiteral(VELMOR_UEMF_SAMPLES), {samples});
        return writer.waitForFinished(60000) && writer.exitCode() == 0
               && QFile::copy(samples + QStringLiteral("/shapes.wmf"),
                              folder + QStringLiteral("/Picture.WMF"));
#else
        (void)folder;
        return false;
#endif
    }
};

TEST_F(PageLayoutAcceptance, TheDialogPrintsTheItemsOfOurA4Template)
{
    ASSERT_TRUE(StartOnFile(m_app, m_path, CtCoordinateSystem::FromEpsg(32614)));
    tCommonSettings& settings = GetCommonSettings();
    settings.GetUnitsSettings().SetCoordinateUnits(0);
    settings.GetUnitsSettings().SetDistanceUnits(0);
    QPrinter& printer = plat::Services::Get<plat::ui::Printer>().Get();
    // The sheet has to be A4 portrait, since kSheetHeight is what Pixel and PointsY flip y with.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);

    // Our template with a picture beside it, named in another case.
    const QString configuration = settings.GetFileLocations().GetConfigurationDirectory();
    QFile layoutFile(configuration + QStringLiteral("/210X297 A4 portrait.wdd"));
    ASSERT_TRUE(layoutFile.exists());
    const bool picture = WritePicture(configuration);
    if (picture) {
        ASSERT_TRUE(layoutFile.open(QIODevice::Append));
        // The leading line break keeps the section header off a last line without one. The extents
        // are page metres and come back in the ink check below.
        layoutFile.write("\n[PWMF]\nFilename=picture.wmf\nExtents=(0.095,0.025,0.125,0.034)\n");
        layoutFile.close();
    } else {
        // Marks the test failed but lets it run on, so the other items are still checked; the ink
        // check of the picture is skipped.
        ADD_FAILURE() << "no libUEMF picture: the sample writer was not built (libuemf-dev)";
    }

    CVelmorFrameWnd* frame = m_app->GetMainFrame();
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_MAP));
    CMapView* view = m_app->GetWindowManager()->FindView<CMapView>();
    ASSERT_NE(view, nullptr);
    SetMapClientSize(*view, QSize(600, 800));
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_FULL_EXTENT));
    QCoreApplication::processEvents();

    const QString out = velmor::test::OutputFolder();
    const QString pdf = out + QStringLiteral("/page-layout-utm14n.pdf");
    // A PDF left by an earlier run would otherwise satisfy the size check even if this print wrote
    // nothing.
    QFile::remove(pdf);
    // Stays in force until the end of the test and redirects the print to the file. It holds pdf
    // by reference, which is declared first and so outlives it.
    const CMapView::PrinterChooserScope chooser([&pdf](QPrinter& chosen, QWidget*) {
        chosen.setOutputFormat(QPrinter::PdfFormat);
        chosen.setOutputFileName(pdf);
        return true;
    });
    const QString title = QStringLiteral("Roads and cities of Mexico");
    tAtOk atOk;
    WhenModal<CPageLayoutDialog>([&](CPageLayoutDialog& dialog) {
        EXPECT_TRUE(dialog.grab().save(out + QStringLiteral("/page-layout-dialog-xvfb.png")));
        dialog.SetDlgItemText(CPageLayoutDialog::kTitleEdit, title);
        auto* ok = dialog.GetItem<QPushButton>(plat::ui::IDC_OK);
        ASSERT_NE(ok, nullptr);
        // click() runs the OK handling before it returns, so the layout read next is the one OK
        // left, while the dialog object still exists.
        ok->click();
        tPlotLayout& layout = dialog.GetLayout();
        tExtents frameOnPage(1);
        atOk.ok = layout.GetMapToPageTransform(atOk.toPage, frameOnPage);
        atOk.layoutTemplate = layout.GetTemplate();
        atOk.ratio = layout.GetScaleRatio();
        atOk.plotExtents = layout.GetPlotExtents();
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_PRINT_LAYOUT));
    ASSERT_TRUE(atOk.ok);
    ASSERT_GT(QFileInfo(pdf).size(), 0);
    const tPlotLayout::tTemplate& t = atOk.layoutTemplate;

    // The page at 100 dots an inch, kept in the build tree.
    const QImage page =
        velmor::test::RenderPdfPage(pdf, out + QStringLiteral("/page-layout-utm14n"));
    ASSERT_FALSE(page.isNull()) << "pdftoppm (poppler-utils) did not run";
    // Looks at a square of 2 * within + 1 pixels a side, 3 by 3 for within = 1, where a pixel is
    // 0.254 mm. One pixel darker than gray is enough, and places off the page count as blank.
    const auto inked = [&page](const QPointF& at, int within, int gray) {
        for (int dy = -within; dy <= within; ++dy) {
            for (int dx = -within; dx <= within; ++dx) {
                const QPoint p(static_cast<int>(std::lround(at.x())) + dx,
                               static_cast<int>(std::lround(at.y())) + dy);
                if (page.rect().contains(p) && qGray(page.pixel(p)) < gray) {
                    return true;
                }
            }
        }
        return false;
    };
    const auto dark = [&](double x, double y) {
        return inked(Pixel(x, y), 1, 128);
    };

    // Border 1, border 2 and the map frame: each edge at its middle.
    for (const tExtents* box : {&t.border1, &t.border2, &t.bestFit}) {
        const double cx = (box->x1 + box->x2) / 2;
        const double cy = (box->y1 + box->y2) / 2;
        EXPECT_TRUE(dark(box->x1, cy)) << "left edge at " << box->x1;
        EXPECT_TRUE(dark(box->x2, cy)) << "right edge at " << box->x2;
        EXPECT_TRUE(dark(cx, box->y1)) << "bottom edge at " << box->y1;
        EXPECT_TRUE(dark(cx, box->y2)) << "top edge at " << box->y2;
    }
    // The arrow's shaft, from its tip (five eighths up the box) down.
    const tExtents& arrow = t.northArrowBox;
    const double arrowX = (arrow.x1 + arrow.x2) / 2;
    const double tip = arrow.y1 + (arrow.y2 - arrow.y1) * 5 / 8;
    // Stops half a millimetre short of the tip: in a box 16 mm high the tip is 10 mm up and 1 to 9
    // mm are checked.
    for (int mm = 1; arrow.y1 + mm * 0.001 < tip - 0.0005; ++mm) {
        EXPECT_TRUE(dark(arrowX, arrow.y1 + mm * 0.001)) << "shaft " << mm << " mm up";
    }
    // Without this a line through the whole box would pass too; 2 mm is well beyond the one pixel
    // of tolerance.
    EXPECT_FALSE(dark(arrowX, tip + 0.002)) << "above the tip";
    // The bar: blocks alternate between the upper and the lower band.
    const tExtents& bar = t.scaleBox;
    // One centimetre of paper is taken to the ground, turned into a nice interval and brought back
    // to paper. At a ratio of 1e-7 the request is 100,000 m, and an interval of 100,000 makes
    // blocks of 0.01 m.
    const double onPage = nice_numbers::NiceScaleBarInterval(0.01 / atOk.ratio, 0) * atOk.ratio;
    // Truncation keeps whole blocks only, and start centres them: 0.075 m with blocks of 0.01 m
    // holds 7 and leaves 2.5 mm at each end.
    const int segments = static_cast<int>((bar.x2 - bar.x1) / onPage);
    ASSERT_GE(segments, 4);
    const double start = bar.x1 + ((bar.x2 - bar.x1) - segments * onPage) / 2;
    const double h = bar.y2 - bar.y1;
    const double upper = bar.y1 + h * (3.0 / 8 + 1.0 / 2) / 2;  // between q and mid
    const double lower = bar.y1 + h * (1.0 / 4 + 3.0 / 8) / 2;  // between low and q
    for (int i = 0; i < segments; ++i) {
        const double x = start + (i + 0.5) * onPage;
        // No tolerance here: a neighbouring pixel could belong to the other band, and the blank
        // places are checked as strictly as the inked ones.
        EXPECT_EQ(inked(Pixel(x, upper), 0, 128), i % 2 == 0) << "segment " << i;
        EXPECT_EQ(inked(Pixel(x, lower), 0, 128), i % 2 != 0) << "segment " << i;
    }
    // Ink in the picture's and the logo's boxes.
    const auto inkIn = [&page](const QPointF& a, const QPointF& b) {
        int count = 0;
        // The flip of y can put a below b, so the corners are sorted first. Pixels are read
        // without a bounds check, so the box must lie on the page.
        for (int y = static_cast<int>(std::min(a.y(), b.y())); y <= std::max(a.y(), b.y()); ++y) {
            for (int x = static_cast<int>(std::min(a.x(), b.x())); x <= std::max(a.x(), b.x());
                 ++x) {
                count += qGray(page.pixel(x, y)) < 200 ? 1 : 0;
            }
        }
        return count;
    };
    if (picture) {
        EXPECT_GT(inkIn(Pixel(0.095, 0.025), Pixel(0.125, 0.034)), 50);
    }
    const tExtents& logo = t.logoBox;
    const double logoHeight = (logo.y2 - logo.y1) * 1.6;
    EXPECT_GT(
        inkIn(Pixel(logo.x1, logo.y2 - logoHeight), Pixel(logo.x1 + logoHeight * 4.3, logo.y2)),
        20);
    // The cities where the transform puts PROJ's projection of them.
    std::vector<QPointF> places;
    for (const velmor::test::tMexicoFeature& feature : m_features) {
        // Points are still longitude and latitude here; the limits are six degrees either side of
        // zone 14's central meridian, 99 degrees west.
        if (feature.layer == QStringLiteral("cities") && feature.points.front().x() > -105.0
            && feature.points.front().x() < -93.0) {
            places.push_back(feature.points.front());
        }
    }
    // PROJ serves as a separate reference, so an error in the program's own projection cannot
    // cancel out.
    const std::vector<QPointF> grid = velmor::test::ProjectWithCs2cs(places);
    ASSERT_EQ(grid.size(), places.size()) << "cs2cs (proj-bin) did not run";
    tExtents inner = atOk.plotExtents;
    inner.Normalize(0);
    // Shrinks the extents by 3 mm of paper in ground units, 30,000 m at a ratio of 1e-7, so that
    // ink of the frame cannot pass for a city.
    inner.Inflate(-0.003 / atOk.ratio);
    int cities = 0;
    for (const QPointF& city : grid) {
        if (inner.ContainsPoint(city.x(), city.y())) {
            const QPointF onSheet = atOk.toPage.TransformPoint(city.x(), city.y());
            EXPECT_TRUE(inked(Pixel(onSheet.x(), onSheet.y()), 1, 96))
                << "city at " << city.x() << ", " << city.y();
            ++cities;
        }
    }
    EXPECT_GE(cities, 10);

    // The texts within 0.5 mm of their points.
    const std::vector<tWord> words = ReadWords(pdf);
    ASSERT_FALSE(words.empty()) << "pdftotext (poppler-utils) did not run";
    QRectF titleBox;
    for (const QString& part : title.split(u' ')) {
        const tWord* w = FindWord(words, part);
        ASSERT_NE(w, nullptr) << part.toStdString();
        titleBox |= w->box;
    }
    EXPECT_NEAR(titleBox.center().x(), PointsX((t.titleBox.x1 + t.titleBox.x2) / 2),
                kHalfMillimetre);
    EXPECT_NEAR(titleBox.top(), PointsY(t.titleBox.y2), kHalfMillimetre);
    const tWord* north = FindWord(words, QStringLiteral("N"));
    ASSERT_NE(north, nullptr);
    EXPECT_NEAR(north->box.center().x(), PointsX(arrowX), kHalfMillimetre);
    EXPECT_NEAR(north->box.top(), PointsY(arrow.y2), kHalfMillimetre);
    EXPECT_LT(north->box.bottom(), PointsY(tip));
    const double mid = bar.y1 + h / 2;
    const double end = start + segments * onPage;
    const tWord* zero = nullptr;
    const tWord* total = nullptr;
    for (const tWord& w : words) {
        // The band of 1.5 mm either way is wider than the final tolerance, so a label slightly out
        // of place is found and fails with its distance shown. The total is the rightmost word of
        // the line, whatever it says.
        if (std::abs(w.box.bottom() - PointsY(mid)) < 3.0 * kHalfMillimetre) {
            if (w.text == QStringLiteral("0") && zero == nullptr) {
                zero = &w;
            }
            if (total == nullptr || w.box.right() > total->box.right()) {
                total = &w;
            }
        }
    }
    ASSERT_NE(zero, nullptr);
    ASSERT_NE(total, nullptr);
    EXPECT_NEAR(zero->box.left(), PointsX(start), kHalfMillimetre);
    EXPECT_NEAR(zero->box.bottom(), PointsY(mid), kHalfMillimetre);
    EXPECT_NEAR(total->box.right(), PointsX(end), kHalfMillimetre);
    const tWord* file = FindWord(words, QStringLiteral("mexico.rvx"));
    ASSERT_NE(file, nullptr);
    EXPECT_NEAR(file->box.left(), PointsX(t.fileValueAt.x()), kHalfMillimetre);
    EXPECT_NEAR(file->box.top(), PointsY(t.fileValueAt.y()), kHalfMillimetre);
    // The date: the words of its line from its point on, the first at it.
    const tWord* date = nullptr;
    QString dateText;
    for (const tWord& w : words) {
        // The window runs 50 mm to the right of the point; within it the leftmost word is the one
        // measured, in whatever order the words come.
        if (std::abs(w.box.top() - PointsY(t.dateValueAt.y())) < kHalfMillimetre
            && w.box.left() > PointsX(t.dateValueAt.x()) - kHalfMillimetre
            && w.box.left() < PointsX(t.dateValueAt.x() + 0.05)) {
            if (date == nullptr || w.box.left() < date->box.left()) {
                date = &w;
            }
            dateText += w.text + u' ';
        }
    }
    ASSERT_NE(date, nullptr);
    EXPECT_NEAR(date->box.left(), PointsX(t.dateValueAt.x()), kHalfMillimetre);
    EXPECT_TRUE(dateText.contains(QString::number(QDate::currentDate().year()).right(2)))
        << dateText.toStdString();
}

}  // namespace
