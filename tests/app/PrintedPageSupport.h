#pragma once

#include "AppTestSupport.h"
#include "Cs2cs.h"
#include "mapview/ui/MapView.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/MexicoSurvey.h"
#include "support/TestEnv.h"

#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPointF>
#include <QPrinter>
#include <QProcess>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// What the print acceptance tests share.

namespace velmor::test {

/// The PDF's first page as pixels at `dpi` dots an inch, by poppler's
/// pdftoppm, kept as `stem`.png; a null image where pdftoppm did not run.
inline QImage RenderPdfPage(const QString& pdf, const QString& stem, int dpi = 100)
{
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                    QStringLiteral("-singlefile"), pdf, stem});
    if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitCode() != 0) {
        return {};
    }
    return QImage(stem + QStringLiteral(".png"));
}

/// Where the map printed as the window shows it lands on a page rendered at
/// `dpi`: the window's extents at its proportions, centred in the printer's
/// printable area.
class tFittedPage
{
public:
    tFittedPage(const QPrinter& printer,
                const tExtents& shown,
                const QSize& client,
                double dpi,
                int pageHeight)
        : m_shown(shown)
        , m_pixelsPerMetre(dpi / 0.0254)
        , m_pageHeight(pageHeight)
    {
        const QRectF sheet = printer.pageLayout().fullRect(QPageLayout::Millimeter);
        const QRectF paint = printer.pageLayout().paintRect(QPageLayout::Millimeter);
        const double aspect = static_cast<double>(client.width()) / client.height();
        m_width = paint.width() * 0.001;
        m_height = m_width / aspect;
        if (m_height > paint.height() * 0.001) {
            m_height = paint.height() * 0.001;
            m_width = m_height * aspect;
        }
        // Sheet metres from the lower-left corner.
        m_centre = QPointF((paint.left() + paint.width() / 2.0) * 0.001,
                           (sheet.height() - paint.top() - paint.height() / 2.0) * 0.001);
    }

    /// The page pixel (y down) of a model point.
    [[nodiscard]] QPointF PixelOf(const QPointF& model) const
    {
        const double x =
            m_centre.x() + (model.x() - m_shown.Centre().x()) * m_width / (m_shown.x2 - m_shown.x1);
        const double y =
            m_centre.y()
            + (model.y() - m_shown.Centre().y()) * m_height / (m_shown.y2 - m_shown.y1);
        return {x * m_pixelsPerMetre, m_pageHeight - y * m_pixelsPerMetre};
    }

private:
    tExtents m_shown;
    double m_pixelsPerMetre;
    int m_pageHeight;
    double m_width = 0.0;
    double m_height = 0.0;
    QPointF m_centre;
};

/// The shapelib "mexico" sample written as a data file in a fresh folder,
/// the program started by the test and closed after it, and the message
/// boxes it shows recorded. On an X server of its own (xvfb-run); the
/// offscreen platform skips it.
class MexicoPrintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            GTEST_SKIP() << "runs under xvfb-run";
        }
        ForgetLayout();
        const QString fixtures =
            qEnvironmentVariable("VELMOR_SOURCE_DIR") + QStringLiteral("/tests/fixtures/app");
        m_features = ReadMexico(fixtures);
        ASSERT_EQ(m_features.size(), 197U);
        m_folder = MakeTempDir();
        m_path = m_folder + QStringLiteral("/mexico.rvx");
        ASSERT_TRUE(WriteMexicoSurvey(m_path, m_features));
    }
    void TearDown() override
    {
        if (m_app) {
            (void)m_app->ExitInstance();
            m_app.reset();
        }
    }

    std::unique_ptr<tTestApp> m_app;
    plat::MessageBoxRecorder m_boxes;
    QString m_folder;
    QString m_path;
    std::vector<tMexicoFeature> m_features;
};

}  // namespace velmor::test
