#include "AppTestSupport.h"
#include "MapWindowSize.h"
#include "PrintedPageSupport.h"
#include "core/formats/DisplayFormats.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/UnitsSettings.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/MapPrintLayouts.h"
#include "mapview/MapState.h"
#include "mapview/layout/PlotLayout.h"
#include "mapview/ui/MapView.h"
#include "platform/kernel/Services.h"
#include "platform/ui/Printer.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"
#include "support/MexicoSurvey.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

// The program prints the shapelib "mexico" sample in UTM zone 14 north
// through a plot layout on our A4 template, graticule on, to a PDF file;
// Ghostscript reads the PDF back: its texts with their boxes, and its page
// as pixels. On an X server of its own (xvfb-run); the offscreen platform
// skips it.

namespace {

constexpr double kPointsPerMetre = 72.0 / 0.0254;

/// The program's print layouts for the test: a plot layout whose dialog
/// answers OK; what it was asked is kept.
class tPlotLayouts final : public tMapPrintLayouts
{
public:
    std::unique_ptr<tMapPrintLayout> MakeLayout(tBufferedArtistView& view) override
    {
        return std::make_unique<tPlotLayout>(view, GetCommonSettings(),
                                             plat::Services::Get<tDisplayFormats>());
    }
    int RunDialog(QWidget* /*parent*/, tMapPrintLayout& layout, bool /*existed*/) override
    {
        auto& plot = dynamic_cast<tPlotLayout&>(layout);
        check = plot.Check();
        templatePath = plot.GetTemplatePath();
        bestFit = plot.GetTemplate().bestFit;
        plotExtents = plot.GetPlotExtents();
        interval = plot.GetGridInterval();
        latLongInterval = plot.GetLatLongInterval();
        ratio = plot.GetScaleRatio();
        tExtents frame(1);
        (void)plot.GetMapToPageTransform(toPage, frame);
        return plat::IDOK;
    }

    int check = -1;
    QString templatePath;
    tExtents bestFit{1};
    tExtents plotExtents{1};
    double interval = 0.0;
    double latLongInterval = 0.0;
    double ratio = 0.0;
    tMatrix toPage;
};

/// A word of the page: its characters and their box in page points, y
/// downward from the page's top; the box's top and bottom are the baseline.
struct tPageText
{
    QString text;
    QRectF box;
};

/// The words of a PDF page from Ghostscript's text writer: characters on one
/// baseline less than 3 points apart make one word.
std::vector<tPageText> ReadTexts(const QString& pdf)
{
    QProcess gs;
    gs.start(QStringLiteral("gs"),
             {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
              QStringLiteral("-sDEVICE=txtwrite"), QStringLiteral("-dTextFormat=0"),
              QStringLiteral("-o"), QStringLiteral("-"), pdf});
    if (!gs.waitForFinished(60000) || gs.exitCode() != 0) {
        return {};
    }
    std::vector<tPageText> words;
    const QString xml = QString::fromUtf8(gs.readAllStandardOutput());
    static const QRegularExpression character(QStringLiteral(
        "<char bbox=\"([-\\d.]+) ([-\\d.]+) ([-\\d.]+) ([-\\d.]+)\" c=\"([^\"]*)\"/>"));
    for (auto it = character.globalMatch(xml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString c = m.captured(5);
        if (c.startsWith(QStringLiteral("&#x"))) {
            c = QChar(c.mid(3, c.size() - 4).toInt(nullptr, 16));
        } else if (c == QStringLiteral("&amp;")) {
            c = QStringLiteral("&");
        }
        const QRectF box(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                         QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
        if (!words.empty() && std::abs(words.back().box.top() - box.top()) < 0.5
            && box.left() - words.back().box.right() < 3.0
            && box.left() >= words.back().box.left()) {
            words.back().text += c;
            words.back().box = words.back().box.united(box);
        } else {
            words.push_back({c, box});
        }
    }
    return words;
}

class PlotLayoutAcceptance : public velmor::test::MexicoPrintTest
{
protected:
    tPlotLayouts m_layouts;
    plat::ServiceScope<tMapPrintLayouts> m_layoutsScope{m_layouts};
};

TEST_F(PlotLayoutAcceptance, TheSampleInUtm14NorthOnOurA4Template)
{
    ASSERT_TRUE(StartOnFile(m_app, m_path, CtCoordinateSystem::FromEpsg(32614)));
    tCommonSettings& settings = GetCommonSettings();
    settings.GetUnitsSettings().SetCoordinateUnits(0);
    tMapState* state = GetMapState();
    ASSERT_NE(state, nullptr);
    state->SetGraticuleCrosses(true);
    state->SetGraticuleTicks(true);
    QPrinter& printer = plat::Services::Get<plat::ui::Printer>().Get();
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);

    CVelmorFrameWnd* frame = m_app->GetMainFrame();
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_MAP));
    CMapView* view = m_app->GetWindowManager()->FindView<CMapView>();
    ASSERT_NE(view, nullptr);
    SetMapClientSize(*view, QSize(600, 800));
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_FULL_EXTENT));
    QCoreApplication::processEvents();

    const QString pdf = velmor::test::OutputFolder() + QStringLiteral("/plot-layout-utm14n.pdf");
    QFile::remove(pdf);
    const CMapView::PrinterChooserScope chooser([&pdf](QPrinter& chosen, QWidget*) {
        chosen.setOutputFormat(QPrinter::PdfFormat);
        chosen.setOutputFileName(pdf);
        return true;
    });
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_PRINT_LAYOUT));
    ASSERT_EQ(m_layouts.check, tPlotLayout::kCheckOk);
    EXPECT_EQ(QFileInfo(m_layouts.templatePath).fileName(),
              QStringLiteral("210X297 A4 portrait.wdd"));
    ASSERT_GT(QFileInfo(pdf).size(), 0);

    // Each grid label at its tick: eastings centred on their tick below the
    // frame, northings ending at the frame's left edge on their tick.
    const std::vector<tPageText> texts = ReadTexts(pdf);
    ASSERT_FALSE(texts.empty()) << "gs (ghostscript) did not run";
    const double sheetHeight = 0.297 * kPointsPerMetre;
    const tExtents& best = m_layouts.bestFit;
    const double tolerance = 0.0005 * kPointsPerMetre;  // 0.5 mm
    int eastings = 0;
    int northings = 0;
    static const QRegularExpression label(QStringLiteral("^([EN])(\\d+)m$"));
    for (const tPageText& text : texts) {
        const QRegularExpressionMatch m = label.match(text.text.simplified().remove(u' '));
        if (!m.hasMatch()) {
            continue;
        }
        const double value = m.captured(2).toDouble();
        if (m.captured(1) == QStringLiteral("E")) {
            const double x = m_layouts.toPage.TransformPoint(value, 0.0).x() * kPointsPerMetre;
            EXPECT_NEAR(text.box.center().x(), x, tolerance) << text.text.toStdString();
            // Hanging below the frame, or standing on it.
            const double below = text.box.top() - (sheetHeight - best.y1 * kPointsPerMetre);
            const double above = (sheetHeight - best.y2 * kPointsPerMetre) - text.box.top();
            const bool bottom = below > 0.0 && below < 8.0;
            const bool top = above > 0.0 && above < 3.0;
            EXPECT_TRUE(bottom || top) << text.text.toStdString();
            ++eastings;
        } else {
            const double y =
                sheetHeight - m_layouts.toPage.TransformPoint(0.0, value).y() * kPointsPerMetre;
            // The baseline lies on the tick.
            EXPECT_NEAR(text.box.top(), y, tolerance) << text.text.toStdString();
            const bool left = std::abs(text.box.right() - best.x1 * kPointsPerMetre) < tolerance;
            const bool right = std::abs(text.box.left() - best.x2 * kPointsPerMetre) < tolerance;
            EXPECT_TRUE(left || right) << text.text.toStdString();
            ++northings;
        }
    }
    EXPECT_GE(eastings, 4);
    EXPECT_GE(northings, 4);

    // The page at 300 dots an inch, kept in the build tree: the frame lies on
    // Best Fit.
    const QString png = velmor::test::OutputFolder() + QStringLiteral("/plot-layout-utm14n.png");
    QProcess gs;
    gs.start(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"),
                                    QStringLiteral("-dBATCH"), QStringLiteral("-sDEVICE=png16m"),
                                    QStringLiteral("-r300"), QStringLiteral("-o"), png, pdf});
    ASSERT_TRUE(gs.waitForFinished(60000));
    const QImage page(png);
    ASSERT_FALSE(page.isNull());
    const double pixelsPerMetre = 300.0 / 0.0254;
    const auto dark = [&page](int x, int y) {
        return qGray(page.pixel(x, y)) < 128;
    };
    const int left = static_cast<int>(std::lround(best.x1 * pixelsPerMetre));
    const int midY = page.height() / 2;
    bool frameFound = false;
    for (int dx = -2; dx <= 2; ++dx) {
        frameFound = frameFound || dark(left + dx, midY);
    }
    EXPECT_TRUE(frameFound) << "the frame's left edge at " << left;

    // The cities where the transform puts PROJ's projection of them, and
    // the graticule's crosses (grey) within a pixel of PROJ's intersections.
    std::vector<QPointF> places;
    for (const velmor::test::tMexicoFeature& feature : m_features) {
        if (feature.layer == QStringLiteral("cities")) {
            places.push_back(feature.points.front());
        }
    }
    const std::size_t cityCount = places.size();
    const double step = m_layouts.latLongInterval * 180.0 / 3.14159265358979323846;
    ASSERT_GT(step, 0.0);
    const int firstRow = static_cast<int>(std::ceil(14.0 / step));
    const int firstColumn = static_cast<int>(std::ceil(-108.0 / step));
    for (int row = firstRow; row * step <= 33.0; ++row) {
        for (int column = firstColumn; column * step <= -90.0; ++column) {
            places.emplace_back(column * step, row * step);
        }
    }
    const std::vector<QPointF> grid = velmor::test::ProjectWithCs2cs(places);
    ASSERT_EQ(grid.size(), places.size()) << "cs2cs (proj-bin) did not run";
    const auto pixelOf = [&](const QPointF& model) {
        const QPointF onPage = m_layouts.toPage.TransformPoint(model.x(), model.y());
        return QPointF(onPage.x() * pixelsPerMetre, page.height() - onPage.y() * pixelsPerMetre);
    };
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
    tExtents inner = m_layouts.plotExtents;
    inner.Normalize(0);
    inner.Inflate(-0.003 / m_layouts.ratio);  // clear of the frame's ticks
    int cities = 0;
    int crosses = 0;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        if (!inner.ContainsPoint(grid[i].x(), grid[i].y())) {
            continue;
        }
        if (i < cityCount) {
            // The program leaves off places beyond half a zone's width.
            if (places[i].x() < -105.0 || places[i].x() > -93.0) {
                continue;
            }
            EXPECT_TRUE(inked(pixelOf(grid[i]), 1, 96)) << "city " << i;
            ++cities;
        } else {
            EXPECT_TRUE(inked(pixelOf(grid[i]), 1, 240))
                << "graticule cross at " << places[i].x() << ", " << places[i].y();
            ++crosses;
        }
    }
    EXPECT_GE(cities, 20);
    EXPECT_GE(crosses, 10);
}

}  // namespace
