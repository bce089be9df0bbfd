#pragma once

#include "AppTestSupport.h"
#include "mapview/ui/MapView.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/MexicoSurvey.h"
#include "support/TestEnv.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QList>
#include <QPointF>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// What the print acceptance tests share.

namespace velmor::test {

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
        CMapView::SetPrinterChooser({});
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

/// PROJ's projection of places (longitude and latitude in degrees) into UTM
/// zone 14 north through its command-line tool; empty when it did not run.
inline std::vector<QPointF> ProjectWithCs2cs(const std::vector<QPointF>& degrees)
{
    QProcess cs2cs;
    cs2cs.start(QStringLiteral("cs2cs"),
                {QStringLiteral("-f"), QStringLiteral("%.6f"), QStringLiteral("EPSG:4326"),
                 QStringLiteral("EPSG:32614")});
    if (!cs2cs.waitForStarted()) {
        return {};
    }
    QByteArray input;
    for (const QPointF& place : degrees) {
        input += QByteArray::number(place.y(), 'f', 12) + ' '
                 + QByteArray::number(place.x(), 'f', 12) + '\n';
    }
    (void)cs2cs.write(input);
    cs2cs.closeWriteChannel();
    if (!cs2cs.waitForFinished(60000) || cs2cs.exitCode() != 0) {
        return {};
    }
    std::vector<QPointF> grid;
    for (const QByteArray& line : cs2cs.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> values = line.simplified().split(' ');
        if (values.size() >= 2) {
            grid.emplace_back(values[0].toDouble(), values[1].toDouble());
        }
    }
    return grid.size() == degrees.size() ? grid : std::vector<QPointF>();
}

}  // namespace velmor::test
