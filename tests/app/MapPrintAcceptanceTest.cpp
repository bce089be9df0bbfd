#include "AppTestSupport.h"
#include "Cs2cs.h"
#include "MapWindowSize.h"
#include "PrintedPageSupport.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/ui/MapView.h"
#include "platform/kernel/Services.h"
#include "platform/ui/Printer.h"
#include "resources/ResourceIds.h"
#include "support/Waits.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

// The program on the shapelib "mexico" sample in UTM zone 14 north: Ctrl+P
// with the Map active reaches the print dialog and prints the map as the
// window shows it, fitted to the page, to a PDF; poppler turns the page into
// a picture, on which the cities lie where the fit puts them. File > Print
// Preview shows that page. On an X server of its own (xvfb-run); the
// offscreen platform skips it.

namespace {

class MapPrintAcceptance : public velmor::test::MexicoPrintTest
{};

TEST_F(MapPrintAcceptance, CtrlPPrintsTheMapAsShownAndThePreviewShowsIt)
{
    ASSERT_TRUE(StartOnFile(m_app, m_path, CtCoordinateSystem::FromEpsg(32614)));
    QPrinter& printer = plat::Services::Get<plat::ui::Printer>().Get();
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    const QString pdf = velmor::test::OutputFolder() + QStringLiteral("/map-print-utm14n.pdf");
    QFile::remove(pdf);
    // Where no printer is installed the print dialog offers the file it
    // names; a printer of the machine is turned to the file here.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);

    CVelmorFrameWnd* frame = m_app->GetMainFrame();
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame, velmor::test::kWindowWait));
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_MAP));
    CMapView* view = m_app->GetWindowManager()->FindView<CMapView>();
    ASSERT_NE(view, nullptr);
    SetMapClientSize(*view, QSize(600, 450));
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_FULL_EXTENT));
    QCoreApplication::processEvents();

    // Ctrl+P, as the user presses it in the Map window.
    bool dialogShown = false;
    WhenModal<QPrintDialog>([&dialogShown](QPrintDialog& dialog) {
        dialogShown = true;
        dialog.accept();
    });
    QAction* print = frame->FindAction(cmd::ID_FILE_PRINT);
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    view->GetMapWindow().setFocus();
    QTest::keyClick(&view->GetMapWindow(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(dialogShown);
    ASSERT_GT(QFileInfo(pdf).size(), 0);
    // The sample's places beyond the zone are told of as the file opens;
    // the print itself tells nothing.
    for (const auto& box : m_boxes.Boxes()) {
        EXPECT_FALSE(box.text.contains(QStringLiteral("printed"))) << box.text.toStdString();
    }

    // The page as pixels at 100 dots an inch, kept in the build tree.
    const QString stem = velmor::test::OutputFolder() + QStringLiteral("/map-print-utm14n");
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                    QStringLiteral("-singlefile"), pdf, stem});
    ASSERT_TRUE(pdftoppm.waitForFinished(60000));
    const QImage page(stem + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull()) << "pdftoppm (poppler-utils) did not run";

    // Where the fit puts a model point: the window's extents at its
    // proportions, centred in the printable area (sheet metres from the
    // lower-left corner).
    const tExtents shown = view->GetArtistView().GetViewExtents();
    const QSize client = view->GetMapWindow().GetClientSize();
    const QRectF sheet = printer.pageLayout().fullRect(QPageLayout::Millimeter);
    const QRectF paint = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    const double aspect = static_cast<double>(client.width()) / client.height();
    double width = paint.width() * 0.001;
    double height = width / aspect;
    if (height > paint.height() * 0.001) {
        height = paint.height() * 0.001;
        width = height * aspect;
    }
    const QPointF centre((paint.left() + paint.width() / 2.0) * 0.001,
                         (sheet.height() - paint.top() - paint.height() / 2.0) * 0.001);
    const double pixelsPerMetre = 100.0 / 0.0254;
    const auto pixelOf = [&](const QPointF& model) {
        const double x =
            centre.x() + (model.x() - shown.Centre().x()) * width / (shown.x2 - shown.x1);
        const double y =
            centre.y() + (model.y() - shown.Centre().y()) * height / (shown.y2 - shown.y1);
        return QPointF(x * pixelsPerMetre, page.height() - y * pixelsPerMetre);
    };
    const auto inked = [&page](const QPointF& at) {
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const QPoint p(static_cast<int>(std::lround(at.x())) + dx,
                               static_cast<int>(std::lround(at.y())) + dy);
                if (page.rect().contains(p) && qGray(page.pixel(p)) < 160) {
                    return true;
                }
            }
        }
        return false;
    };
    std::vector<QPointF> cities;
    for (const velmor::test::tMexicoFeature& feature : m_features) {
        // The program leaves off places beyond half a zone's width.
        const QPointF at = feature.points.front();
        if (feature.layer == QStringLiteral("cities") && at.x() >= -105.0 && at.x() <= -93.0) {
            cities.push_back(at);
        }
    }
    const std::vector<QPointF> grid = velmor::test::ProjectWithCs2cs(cities);
    ASSERT_EQ(grid.size(), cities.size()) << "cs2cs (proj-bin) did not run";
    int inside = 0;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        if (!shown.ContainsPoint(grid[i].x(), grid[i].y())) {
            continue;
        }
        EXPECT_TRUE(inked(pixelOf(grid[i]))) << "city " << i;
        ++inside;
    }
    EXPECT_GE(inside, 20);
    // Outside the fitted map the sheet is blank: the corners of the page.
    EXPECT_GT(qGray(page.pixel(2, 2)), 250);
    EXPECT_GT(qGray(page.pixel(page.width() - 3, page.height() - 3)), 250);

    // File > Print Preview shows the same page; its picture is kept beside
    // the PDF.
    bool previewed = false;
    WhenModal<QDialog>([&previewed](QDialog& preview) {
        previewed = true;
        auto* pages = preview.findChild<QPrintPreviewWidget*>();
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(pages->pageCount(), 1);
        QCoreApplication::processEvents();
        const QString folder = qEnvironmentVariable("VELMOR_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            (void)preview.grab().save(folder + QStringLiteral("/map-print-preview.png"));
        }
        preview.reject();
    });
    QAction* previewAction = frame->FindAction(cmd::ID_FILE_PRINT_PREVIEW);
    ASSERT_NE(previewAction, nullptr);
    ASSERT_TRUE(IsEnabled(*frame, cmd::ID_FILE_PRINT_PREVIEW));
    previewAction->trigger();
    EXPECT_TRUE(previewed);
}

}  // namespace
