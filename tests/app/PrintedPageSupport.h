#pragma once

#include "AppTestSupport.h"
#include "Cs2cs.h"
#include "mapview/ui/MapView.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/MexicoSurvey.h"
#include "support/TestEnv.h"

#include <QGuiApplication>
#include <QString>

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
