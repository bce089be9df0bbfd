#include "AppTestSupport.h"
#include "Cs2cs.h"
#include "MapWindowSize.h"
#include "PrintedPageSupport.h"
#include "app/VelmorDoc.h"
#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/BackgroundList.h"
#include "backgrounds/BackgroundManager.h"
#include "backgrounds/webmap/FileSniffer.h"
#include "mapview/ArtistLayer.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/MapDrawnWatch.h"
#include "mapview/artists/ArtistManager.h"
#include "mapview/ui/ArtistViewWidget.h"
#include "mapview/ui/MapView.h"
#include "mapview/ui/PageLayoutDialog.h"
#include "platform/kernel/Services.h"
#include "platform/ui/Printer.h"
#include "resources/ResourceIds.h"
#include "support/Waits.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <tuple>

// The program on the shapelib "mexico" sample in UTM zone 14 north: Ctrl+P
// with the Map active reaches the print dialog and prints the map as the
// window shows it, fitted to the page, to a PDF; poppler turns the page into
// a picture, on which the cities lie where the fit puts them. File > Print
// Preview shows that page. Image backgrounds print with the map, their
// pixels where the window shows them. On an X server of its own
// (xvfb-run); the offscreen platform skips it.

namespace {

/// The page as pixels of the preview's scene, drawn as its view draws it,
/// `width` pixels wide.
QImage PreviewPicture(QDialog& preview, int width)
{
    auto* pages = preview.findChild<QPrintPreviewWidget*>();
    auto* graphics = pages != nullptr ? pages->findChild<QGraphicsView*>() : nullptr;
    QGraphicsScene* scene = graphics != nullptr ? graphics->scene() : nullptr;
    if (scene == nullptr) {
        ADD_FAILURE() << "no preview page";
        return {};
    }
    const QRectF page = scene->itemsBoundingRect();
    QImage picture(width, static_cast<int>(std::lround(width * page.height() / page.width())),
                   QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    scene->render(&painter, QRectF(picture.rect()), page);
    painter.end();
    return picture;
}

class MapPrintAcceptance : public velmor::test::MexicoPrintTest
{
protected:
    /// The program started on the data file in `system`, the printer's
    /// sheet A4 in `orientation`, the main window shown and the Map open
    /// at `client`: the Map's view; null when it did not open.
    CMapView* OpenMap(const CtCoordinateSystem& system,
                      QPageLayout::Orientation orientation,
                      const QSize& client)
    {
        if (!StartOnFile(m_app, m_path, system)) {
            ADD_FAILURE() << "the program did not start";
            return nullptr;
        }
        QPrinter& printer = plat::Services::Get<plat::ui::Printer>().Get();
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(orientation);
        CVelmorFrameWnd* frame = m_app->GetMainFrame();
        frame->show();
        EXPECT_TRUE(frame->RouteCommand(cmd::ID_MAP));
        CMapView* view = m_app->GetWindowManager()->FindView<CMapView>();
        if (view == nullptr) {
            ADD_FAILURE() << "no Map";
            return nullptr;
        }
        SetMapClientSize(*view, client);
        return view;
    }

    /// The document's backgrounds.
    [[nodiscard]] CBackgroundManager* Backgrounds() const
    {
        return dynamic_cast<CBackgroundManager*>(
            m_app->GetWindowManager()->GetDocument()->GetArtistManager().GetBackgrounds());
    }

    /// A world file of pixels of a metre whose upper-left pixel's corner
    /// lies at `corner` (metres).
    void WriteWorldFile(const QString& path, const QPointF& corner)
    {
        QFile world(path);
        ASSERT_TRUE(world.open(QIODevice::WriteOnly));
        world.write(QStringLiteral("1\n0\n0\n-1\n%1\n%2\n")
                        .arg(corner.x() + 0.5, 0, 'f', 1)
                        .arg(corner.y() - 0.5, 0, 'f', 1)
                        .toLatin1());
    }

    /// File > Print to `stem`.pdf: the page as pixels at 100 dots an
    /// inch, kept as `stem`.png; null when nothing was printed.
    QImage PrintedPage(const QString& stem)
    {
        const QString pdf = stem + QStringLiteral(".pdf");
        QFile::remove(pdf);
        const CMapView::PrinterChooserScope chooser([&pdf](QPrinter& chosen, QWidget*) {
            chosen.setOutputFormat(QPrinter::PdfFormat);
            chosen.setOutputFileName(pdf);
            return true;
        });
        EXPECT_TRUE(m_app->GetMainFrame()->RouteCommand(cmd::ID_FILE_PRINT));
        if (QFileInfo(pdf).size() == 0) {
            ADD_FAILURE() << "no PDF";
            return {};
        }
        QImage page = velmor::test::RenderPdfPage(pdf, stem);
        EXPECT_FALSE(page.isNull()) << "pdftoppm (poppler-utils) did not run";
        return page;
    }
};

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
    const QImage page = velmor::test::RenderPdfPage(pdf, velmor::test::OutputFolder()
                                                             + QStringLiteral("/map-print-utm14n"));
    ASSERT_FALSE(page.isNull()) << "pdftoppm (poppler-utils) did not run";

    // Where the fit puts a model point.
    const tExtents shown = view->GetArtistView().GetViewExtents();
    const velmor::test::tFittedPage fitted(printer, shown, view->GetMapWindow().GetClientSize(),
                                           100.0, page.height());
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
        EXPECT_TRUE(inked(fitted.PixelOf(grid[i]))) << "city " << i;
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

/// A shown background file of the kind in the system, its units metres
/// (0) or degrees (1), at the end of the list.
void AddBackground(CBackgroundEntryList& list,
                   const QString& path,
                   int kind,
                   int units,
                   const CtCoordinateSystem& system)
{
    auto entry = std::make_unique<CBackgroundEntry>(path, true, list.GetName());
    entry->kind = kind;
    entry->units = units;
    static_cast<void>(entry->SetCoordinateSystem(system));
    list.Append(std::move(entry));
}

/// The mean colour of the pixels of `image` in `area` (inside the image).
std::array<double, 3> MeanColour(const QImage& image, const QRect& area)
{
    std::array<double, 3> sum{};
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            sum[0] += qRed(c);
            sum[1] += qGreen(c);
            sum[2] += qBlue(c);
            ++count;
        }
    }
    for (double& channel : sum) {
        channel = count > 0 ? channel / count : -1.0;
    }
    return sum;
}

TEST_F(MapPrintAcceptance, ImageBackgroundsPrintWhereTheWindowShowsThem)
{
    // A TIFF, a JPEG and a BMP of one picture (157 x 151 pixels of a metre),
    // side by side in UTM 32 north by world files of their own, under a road
    // of the data.
    const QString fixtures = qEnvironmentVariable("VELMOR_SOURCE_DIR")
                             + QStringLiteral("/tests/fixtures/readers/image/georef/gdal/");
    struct tImage
    {
        const char* file;
        const char* worldFile;
        int kind;
        double west;
    };
    const std::array<tImage, 3> images = {
        {{"utm_rgb.tif", "utm_rgb.tfw", tFileSniffer::kTiff, 365000.0},
         {"utm_jpeg.jpg", "utm_jpeg.wld", tFileSniffer::kJpeg, 365200.0},
         {"utm_bmp.bmp", "utm_bmp.wld", tFileSniffer::kBmp, 365400.0}}};
    constexpr double kNorth = 5620000.0;
    constexpr int kColumns = 157;
    constexpr int kRows = 151;
    auto list = std::make_unique<CBackgroundEntryList>(CBackgroundList::ProgramListName());
    for (const tImage& image : images) {
        const QString path = m_folder + u'/' + QString::fromLatin1(image.file);
        ASSERT_TRUE(QFile::copy(fixtures + QString::fromLatin1(image.file), path));
        WriteWorldFile(m_folder + u'/' + QString::fromLatin1(image.worldFile),
                       QPointF(image.west, kNorth));
        AddBackground(*list, path, image.kind, 0, CtCoordinateSystem::Utm(32, true));
    }
    const QImage picture(fixtures + QStringLiteral("utm_bmp.bmp"));
    ASSERT_EQ(picture.size(), QSize(kColumns, kRows));
    m_path = m_folder + QStringLiteral("/road.rvx");
    ASSERT_TRUE(velmor::test::WriteMexicoSurvey(
        m_path, {{QStringLiteral("roads"),
                  QStringLiteral("Road"),
                  {QPointF(7.086985, 50.715423), QPointF(7.096470, 50.715579)}}}));

    CMapView* view =
        OpenMap(CtCoordinateSystem::Utm(32, true), QPageLayout::Landscape, QSize(600, 240));
    ASSERT_NE(view, nullptr);
    CBackgroundManager* backgrounds = Backgrounds();
    ASSERT_NE(backgrounds, nullptr);
    backgrounds->ApplyChanges(*list);
    ASSERT_EQ(backgrounds->GetLoaded().GetCount(), images.size());
    tExtents strip(1);
    strip.Set(364980.0, kNorth - kRows - 20.0, 365580.0, kNorth + 20.0);
    view->GetArtistView().ZoomToExtents(strip);
    QCoreApplication::processEvents();

    const QImage page =
        PrintedPage(velmor::test::OutputFolder() + QStringLiteral("/map-print-images"));
    ASSERT_FALSE(page.isNull());
    const velmor::test::tFittedPage fitted(
        plat::Services::Get<plat::ui::Printer>().Get(), view->GetArtistView().GetViewExtents(),
        view->GetMapWindow().GetClientSize(), 100.0, page.height());

    // Each image in a grid of cells clear of the road (across the middle):
    // every cell on the page in the mean colour of the picture's pixels
    // under it.
    constexpr int kCells = 4;
    for (const tImage& image : images) {
        for (int row = 0; row < kCells; ++row) {
            if (row == kCells / 2 || row == kCells / 2 - 1) {
                continue;
            }
            for (int column = 0; column < kCells; ++column) {
                const QRect cell(column * kColumns / kCells, row * kRows / kCells,
                                 kColumns / kCells, kRows / kCells);
                const QRect inner = cell.adjusted(3, 3, -3, -3);
                const QPointF a =
                    fitted.PixelOf(QPointF(image.west + inner.left(), kNorth - inner.top()));
                const QPointF b = fitted.PixelOf(
                    QPointF(image.west + inner.right() + 1, kNorth - inner.bottom() - 1));
                const QRect onPage(
                    QPoint(static_cast<int>(std::ceil(a.x())), static_cast<int>(std::ceil(a.y()))),
                    QPoint(static_cast<int>(std::floor(b.x())) - 1,
                           static_cast<int>(std::floor(b.y())) - 1));
                ASSERT_TRUE(page.rect().contains(onPage)) << image.file;
                const std::array<double, 3> printed = MeanColour(page, onPage);
                const std::array<double, 3> source = MeanColour(picture, inner);
                for (std::size_t channel = 0; channel < 3; ++channel) {
                    EXPECT_NEAR(printed[channel], source[channel], 24.0)
                        << image.file << " cell " << column << "," << row << " channel " << channel;
                }
            }
        }
    }
}

/// The page that File > Print Preview shows, drawn as its view draws it,
/// `width` pixels wide.
QImage PreviewedPage(CVelmorFrameWnd& frame, int width)
{
    QImage previewed;
    WhenModal<QDialog>([&previewed, width](QDialog& preview) {
        previewed = PreviewPicture(preview, width);
        preview.reject();
    });
    EXPECT_TRUE(frame.RouteCommand(cmd::ID_FILE_PRINT_PREVIEW));
    return previewed;
}

/// The Map's backgrounds erased and drawn again by their own threads in
/// each of the two orders of the two image backgrounds: one image's drawing
/// is asked for only once the other's has ended. `check` gets the Map's
/// pixel at `at` (map units) after each.
template <class Check>
void MapStacksLikeThePage(CMapView& view,
                          CBackgroundManager& backgrounds,
                          const QPointF& at,
                          Check check)
{
    tBufferedArtistView& artists = view.GetArtistView();
    velmor::test::MapDrawnWatch watch;
    ASSERT_GE(watch.WatchAll(artists), 2U);
    ASSERT_TRUE(watch.WaitUntilNoneOpen());
    const tExtents shown = artists.GetViewExtents();
    const QSize client = view.GetMapWindow().size();
    const QPoint pixel(
        static_cast<int>((at.x() - shown.x1) / (shown.x2 - shown.x1) * client.width()),
        static_cast<int>((shown.y2 - at.y()) / (shown.y2 - shown.y1) * client.height()));
    for (const bool firstDrawsFirst : {true, false}) {
        SCOPED_TRACE(firstDrawsFirst ? "the first image drawn first"
                                     : "the last image drawn first");
        // Nothing left pending, so that a paint meanwhile draws nothing.
        const QRect all(QPoint(0, 0), client);
        artists.MarkAllPending();
        artists.EraseBackground(all);
        artists.SubtractPending(all);
        ASSERT_TRUE(artists.GetPendingRect().isEmpty());
        watch.Clear();
        for (const std::size_t i : firstDrawsFirst ? std::array<std::size_t, 2>{0, 1}
                                                   : std::array<std::size_t, 2>{1, 0}) {
            tArtist* artist =
                static_cast<CBackgroundEntry&>(backgrounds.GetLoaded().At(i)).GetArtist();
            ASSERT_NE(artist, nullptr);
            tArtistLayer* layer = artists.FindLayer(artist);
            ASSERT_NE(layer, nullptr);
            artist->Draw(layer, layer->ClientWorldExtents(), false);
            ASSERT_TRUE(watch.WaitUntil([&] { return watch.HasFinished(layer); }));
        }
        QImage composed;
        view.GetMapWindow().GetSurface()->Paint(
            [&](const QImage& front) { composed = front.convertToFormat(QImage::Format_RGB32); });
        ASSERT_FALSE(composed.isNull());
        check(composed.pixel(pixel));
    }
}

TEST_F(MapPrintAcceptance, OverlappingImagesStackInListOrderOnThePageAndInThePreview)
{
    // Two images of one colour each in UTM 32 north, by world files of
    // their own: the blue one's upper-left quarter lies over the red one's
    // lower-right quarter.
    struct tImage
    {
        const char* name;
        QRgb colour;
        QPointF corner;  // upper-left, metres
    };
    const std::array<tImage, 2> images = {{{"red", qRgb(220, 30, 30), {365000.0, 5620000.0}},
                                           {"blue", qRgb(30, 30, 220), {365050.0, 5619950.0}}}};
    constexpr int kSide = 100;  // pixels of a metre
    for (const tImage& image : images) {
        QImage pixels(kSide, kSide, QImage::Format_RGB32);
        pixels.fill(image.colour);
        ASSERT_TRUE(pixels.save(
            m_folder + u'/' + QString::fromLatin1(image.name) + QStringLiteral(".bmp"), "BMP"));
        WriteWorldFile(m_folder + u'/' + QString::fromLatin1(image.name) + QStringLiteral(".wld"),
                       image.corner);
    }
    const QPointF overlap(365075.0, 5619925.0);
    const QPointF redAlone(365025.0, 5619975.0);
    const QPointF blueAlone(365125.0, 5619875.0);
    // The data lie beyond the images.
    m_path = m_folder + QStringLiteral("/road.rvx");
    ASSERT_TRUE(
        velmor::test::WriteMexicoSurvey(m_path, {{QStringLiteral("roads"),
                                                  QStringLiteral("Road"),
                                                  {QPointF(7.2, 50.75), QPointF(7.21, 50.75)}}}));

    const QSize client(400, 400);
    CMapView* view = OpenMap(CtCoordinateSystem::Utm(32, true), QPageLayout::Portrait, client);
    ASSERT_NE(view, nullptr);
    CVelmorFrameWnd* frame = m_app->GetMainFrame();
    CBackgroundManager* backgrounds = Backgrounds();
    ASSERT_NE(backgrounds, nullptr);
    const auto nearest = [&images](QRgb pixel) -> QString {
        for (const tImage& image : images) {
            if (std::abs(qRed(pixel) - qRed(image.colour)) < 40
                && std::abs(qGreen(pixel) - qGreen(image.colour)) < 40
                && std::abs(qBlue(pixel) - qBlue(image.colour)) < 40) {
                return QString::fromLatin1(image.name);
            }
        }
        return QStringLiteral("neither (#%1)").arg(pixel & 0xFFFFFFU, 6, 16, QLatin1Char('0'));
    };

    for (const bool redFirst : {true, false}) {
        SCOPED_TRACE(redFirst ? "red first in the list" : "blue first in the list");
        CBackgroundEntryList none(CBackgroundList::ProgramListName());
        backgrounds->ApplyChanges(none);
        auto list = std::make_unique<CBackgroundEntryList>(CBackgroundList::ProgramListName());
        for (const std::size_t i :
             redFirst ? std::array<std::size_t, 2>{0, 1} : std::array<std::size_t, 2>{1, 0}) {
            AddBackground(*list,
                          m_folder + u'/' + QString::fromLatin1(images[i].name)
                              + QStringLiteral(".bmp"),
                          tFileSniffer::kBmp, 0, CtCoordinateSystem::Utm(32, true));
        }
        backgrounds->ApplyChanges(*list);
        ASSERT_EQ(backgrounds->GetLoaded().GetCount(), 2U);
        tExtents shown(1);
        shown.Set(364990.0, 5619840.0, 365160.0, 5620010.0);
        view->GetArtistView().ZoomToExtents(shown);
        QCoreApplication::processEvents();

        // The first background of the list on top, on the Map whichever
        // image's thread draws first, on the page and in the preview alike.
        const QString top = QString::fromLatin1(images[redFirst ? 0 : 1].name);
        MapStacksLikeThePage(*view, *backgrounds, overlap, [&](QRgb pixel) {
            EXPECT_EQ(nearest(pixel).toStdString(), top.toStdString()) << "on the Map";
        });
        const tExtents extents = view->GetArtistView().GetViewExtents();
        const QString stem =
            velmor::test::OutputFolder() + QStringLiteral("/map-print-overlap-")
            + (redFirst ? QStringLiteral("red-first") : QStringLiteral("blue-first"));
        const QImage page = PrintedPage(stem);
        ASSERT_FALSE(page.isNull());
        const QPrinter& printer = plat::Services::Get<plat::ui::Printer>().Get();
        const velmor::test::tFittedPage fitted(printer, extents, client, 100.0, page.height());
        const auto onPage = [&fitted](const QImage& image, const QPointF& at, double scale) {
            return image.pixel((fitted.PixelOf(at) * scale).toPoint());
        };
        EXPECT_EQ(nearest(onPage(page, redAlone, 1.0)), QStringLiteral("red"));
        EXPECT_EQ(nearest(onPage(page, blueAlone, 1.0)), QStringLiteral("blue"));
        EXPECT_EQ(nearest(onPage(page, overlap, 1.0)), top) << "printed";
        const QImage previewed = PreviewedPage(*frame, page.width());
        ASSERT_FALSE(previewed.isNull());
        (void)previewed.save(stem + QStringLiteral("-preview.png"));
        const double scale = static_cast<double>(previewed.width()) / page.width();
        EXPECT_EQ(nearest(onPage(previewed, overlap, scale)), top) << "previewed";
    }

    // Grayscale, as the print dialog chooses it: the same page in grey, on
    // paper and in the preview.
    QPrinter& printer = plat::Services::Get<plat::ui::Printer>().Get();
    printer.setColorMode(QPrinter::GrayScale);
    const tExtents extents = view->GetArtistView().GetViewExtents();
    const QString stem = velmor::test::OutputFolder() + QStringLiteral("/map-print-grey");
    const QImage page = PrintedPage(stem);
    const QImage previewed = page.isNull() ? QImage() : PreviewedPage(*frame, page.width());
    printer.setColorMode(QPrinter::Color);
    ASSERT_FALSE(page.isNull());
    ASSERT_FALSE(previewed.isNull());
    (void)previewed.save(stem + QStringLiteral("-preview.png"));
    const velmor::test::tFittedPage fitted(printer, extents, client, 100.0, page.height());
    const double scale = static_cast<double>(previewed.width()) / page.width();
    for (const auto& [image, name, at] :
         {std::tuple{&page, "printed", redAlone}, std::tuple{&page, "printed", blueAlone},
          std::tuple{&previewed, "previewed", redAlone},
          std::tuple{&previewed, "previewed", blueAlone}}) {
        const double factor = image == &page ? 1.0 : scale;
        const QRgb pixel = image->pixel((fitted.PixelOf(at) * factor).toPoint());
        SCOPED_TRACE(QStringLiteral("%1 #%2")
                         .arg(QString::fromLatin1(name))
                         .arg(pixel & 0xFFFFFFU, 6, 16, QLatin1Char('0'))
                         .toStdString());
        EXPECT_LE(std::abs(qRed(pixel) - qGreen(pixel)), 3);
        EXPECT_LE(std::abs(qGreen(pixel) - qBlue(pixel)), 3);
        EXPECT_LT(qGray(pixel), 200) << "the image is there, in grey";
    }
}

TEST_F(MapPrintAcceptance, ThePreviewShowsThePageThatPrints)
{
    // Points, polygons and a drawing in WGS 84 and an image in UTM 32
    // north under a data file, printed through Page Layout at 1:150,000:
    // its Preview shows the page that its OK prints.
    const QString fixtures =
        qEnvironmentVariable("VELMOR_SOURCE_DIR") + QStringLiteral("/tests/fixtures/");
    for (const char* copy :
         {"backgrounds/shp/generated/ogr2ogr/pts.shp", "backgrounds/shp/generated/ogr2ogr/pts.shx",
          "backgrounds/shp/generated/ogr2ogr/pts.dbf",
          "backgrounds/shp/generated/ogr2ogr/polys.shp",
          "backgrounds/shp/generated/ogr2ogr/polys.shx",
          "backgrounds/shp/generated/ogr2ogr/polys.dbf", "readers/dxf/generated__shpdxf_lines.dxf",
          "readers/image/georef/gdal/utm_rgb.tif", "readers/image/georef/gdal/utm_rgb.tfw"}) {
        const QString name = QFileInfo(QString::fromLatin1(copy)).fileName();
        ASSERT_TRUE(QFile::copy(fixtures + QString::fromLatin1(copy), m_folder + u'/' + name));
    }
    auto list = std::make_unique<CBackgroundEntryList>(CBackgroundList::ProgramListName());
    constexpr int kDxf = 4;
    const std::array<std::pair<const char*, int>, 3> files = {
        {{"pts.shp", tFileSniffer::kShapefile},
         {"polys.shp", tFileSniffer::kShapefile},
         {"generated__shpdxf_lines.dxf", kDxf}}};
    for (const auto& [name, kind] : files) {
        AddBackground(*list, m_folder + u'/' + QString::fromLatin1(name), kind, 1,
                      CtCoordinateSystem::FromEpsg(4326));
    }
    AddBackground(*list, m_folder + QStringLiteral("/utm_rgb.tif"), tFileSniffer::kTiff, 0,
                  CtCoordinateSystem::Utm(32, true));
    m_path = m_folder + QStringLiteral("/points.rvx");
    std::vector<velmor::test::tMexicoFeature> points;
    for (const QPointF& point : {QPointF(7.1, 50.7), QPointF(7.2, 50.75), QPointF(7.3, 50.8)}) {
        points.push_back({QStringLiteral("cities"), QStringLiteral("P"), {point}});
    }
    ASSERT_TRUE(velmor::test::WriteMexicoSurvey(m_path, points));

    CMapView* view =
        OpenMap(CtCoordinateSystem::Utm(32, true), QPageLayout::Portrait, QSize(600, 450));
    ASSERT_NE(view, nullptr);
    CVelmorFrameWnd* frame = m_app->GetMainFrame();
    CBackgroundManager* backgrounds = Backgrounds();
    ASSERT_NE(backgrounds, nullptr);
    backgrounds->ApplyChanges(*list);
    ASSERT_EQ(backgrounds->GetLoaded().GetCount(), 4U);
    const QPointF centre(372000.0, 5625000.0);
    const double metresPerPixel = 0.0254 / view->GetMapWindow().logicalDpiX() * 150000.0;
    tExtents shown(1);
    shown.Set(centre.x() - 300 * metresPerPixel, centre.y() - 225 * metresPerPixel,
              centre.x() + 300 * metresPerPixel, centre.y() + 225 * metresPerPixel);
    view->GetArtistView().ZoomToExtents(shown);
    QCoreApplication::processEvents();

    // The preview's page, drawn as its view draws it, at the size of the
    // printed page below.
    QImage previewed;
    const std::function<void(QDialog&)> grabPreview = [&previewed](QDialog& preview) {
        previewed = PreviewPicture(preview, 850);
        preview.reject();
    };
    // Page Layout at 1:150,000, its Preview, then the dialog that comes
    // back is closed.
    bool scaled = false;
    bool confirmed = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = dynamic_cast<CPageLayoutDialog*>(modal)) {
            if (!scaled) {
                scaled = true;
                dialog->SetDlgItemText(CPageLayoutDialog::kScaleEdit, QStringLiteral("1:150000"));
                dialog->GetItem<QPushButton>(CPageLayoutDialog::kPreviewButton)->click();
            } else if (!previewed.isNull()) {
                // Back from the preview: OK prints the same page.
                confirmed = true;
                dialog->GetItem<QPushButton>(plat::ui::IDC_OK)->click();
            }
        } else if (auto* preview = dynamic_cast<QDialog*>(modal);
                   preview != nullptr && preview->findChild<QPrintPreviewWidget*>() != nullptr) {
            grabPreview(*preview);
        }
    });
    const QString pdf = velmor::test::OutputFolder() + QStringLiteral("/map-preview-layout.pdf");
    QFile::remove(pdf);
    const CMapView::PrinterChooserScope chooser([&pdf](QPrinter& chosen, QWidget*) {
        chosen.setOutputFormat(QPrinter::PdfFormat);
        chosen.setOutputFileName(pdf);
        return true;
    });
    driver.start(50);
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_PRINT_LAYOUT));
    // The dialog comes back after the preview through a posted command.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return confirmed && QApplication::activeModalWidget() == nullptr; }, 60000));
    driver.stop();
    ASSERT_FALSE(previewed.isNull());
    (void)previewed.save(velmor::test::OutputFolder() + QStringLiteral("/map-preview-layout.png"));
    ASSERT_GT(QFileInfo(pdf).size(), 0);
    const QImage page = velmor::test::RenderPdfPage(
        pdf, velmor::test::OutputFolder() + QStringLiteral("/map-preview-layout-printed"));
    ASSERT_FALSE(page.isNull()) << "pdftoppm (poppler-utils) did not run";

    // The page holds thin lines, small texts and a few dots: about as much
    // ink in the preview as on the printed page, and no block of it.
    const auto darkShare = [](const QImage& image) {
        qint64 dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                dark += qGray(image.pixel(x, y)) < 64 ? 1 : 0;
            }
        }
        return static_cast<double>(dark) / (static_cast<double>(image.width()) * image.height());
    };
    const double printed = darkShare(page);
    EXPECT_GT(printed, 0.0);
    EXPECT_LT(darkShare(previewed), 2.0 * printed + 0.01) << "printed " << printed;
}

}  // namespace
