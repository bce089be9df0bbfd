#pragma once

#include "AppTestSupport.h"
#include "app/VelmorDoc.h"
#include "data/features/FeatureManager.h"
#include "data/file/RVXDataFile.h"
#include "data/selection/SelectionManager.h"
#include "platform/user/MessageBoxRecorder.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <vector>

/// The program started on a data file with its real window kinds and its
/// message boxes recorded: the fixture of the tests that drive its windows
/// as a user does. The program exits after each test.
class WindowsOnFile : public ::testing::Test
{
protected:
    /// Starts on the file in UTM zone 14 north, without the layout of
    /// earlier tests. What the start said is not in Texts.
    void Start(const QString& path)
    {
        ForgetLayout();
        ASSERT_TRUE(StartOnFile(m_app, path, CtCoordinateSystem::Utm(14, true)));
        m_frame = m_app->GetMainFrame();
        m_windows = m_app->GetWindowManager();
        ASSERT_TRUE(Features().GetDataFile().IsOpen());
        m_startBoxes = m_boxes.Boxes().size();
    }
    void TearDown() override
    {
        if (m_app) {
            (void)m_app->ExitInstance();
            m_app.reset();
        }
    }

    [[nodiscard]] CFeatureManager& Features() const { return *m_app->GetFeatureManager(); }
    [[nodiscard]] CSelectionManager& Selection() const
    {
        return m_windows->GetDocument()->GetSelectionManager();
    }
    /// The texts of the message boxes since the start.
    [[nodiscard]] std::vector<QString> Texts() const
    {
        std::vector<QString> texts;
        for (std::size_t i = m_startBoxes; i < m_boxes.Boxes().size(); ++i) {
            texts.push_back(m_boxes.Boxes()[i].text);
        }
        return texts;
    }

    plat::MessageBoxRecorder m_boxes;
    std::size_t m_startBoxes = 0;
    std::unique_ptr<tTestApp> m_app;
    CVelmorFrameWnd* m_frame = nullptr;
    CWindowManager* m_windows = nullptr;
};
