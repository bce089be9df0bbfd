/*
 * Checks the progress object against a fake host and a fake dialog that write down what is done to
 * them. The host hands out the dialog and disables or enables the main window; both store their
 * findings in one recording, which tests read during and after the life of the progress object.
 * Covered are the percentages shown, clamping and forward-only movement, how seldom the dialog is
 * called, and that the main window is enabled again at the end. The last test runs with no host.
 */
#include "comui/ProgressHost.h"
#include "core/messages/Progress.h"
#include "platform/kernel/Services.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

/// Records what progress does with the dialog and the main window.
struct tRecording
{
    // Every percentage passed to the dialog in order, so a repeated or missing update shows up in
    // a comparison.
    std::vector<int> percents;
    QString caption;
    bool cancelPressed = false;
    bool cancelDisabled = false;
    bool ended = false;
    bool dialogAlive = false;
    // Starts as true, like a main window in normal use, so a false seen later must come from a
    // call to the host.
    bool mainWindowEnabled = true;
    int templateId = 0;
};

class tFakeWindow : public CtProgressWindow
{
public:
    // The recording belongs to the host and not to the window, so it can still be read after the
    // dialog has been destroyed.
    explicit tFakeWindow(tRecording& recording)
        : m_recording(recording)
    {
        m_recording.dialogAlive = true;
    }
    ~tFakeWindow() override { m_recording.dialogAlive = false; }

    // A copy would share the recording, and its destructor would clear dialogAlive while the first
    // window still existed.
    tFakeWindow(const tFakeWindow&) = delete;
    tFakeWindow& operator=(const tFakeWindow&) = delete;

    void SetPercentComplete(int percent) override { m_recording.percents.push_back(percent); }
    bool IsCancelPressed() const override { return m_recording.cancelPressed; }
    void SetCaption(const QString& text) override { m_recording.caption = text; }
    QString GetCaption() const override { return m_recording.caption; }
    void DisableCancel() override { m_recording.cancelDisabled = true; }
    void End() override { m_recording.ended = true; }

private:
    tRecording& m_recording;
};

class tFakeHost : public CtProgressHost
{
public:
    std::unique_ptr<CtProgressWindow> CreateProgressDialog(int templateId,
                                                           QObject*,
                                                           const QString& caption,
                                                           const QString& text,
                                                           unsigned) override
    {
        // The main window is already disabled when the dialog is made.
        EXPECT_FALSE(recording.mainWindowEnabled);
        EXPECT_TRUE(caption.isEmpty());
        EXPECT_TRUE(text.isEmpty());
        recording.templateId = templateId;
        return std::make_unique<tFakeWindow>(recording);
    }

    void EnableMainWindow(bool enable) override { recording.mainWindowEnabled = enable; }

    tRecording recording;
};

class Progress : public ::testing::Test
{
protected:
    tFakeHost m_host;
    // Makes the fake host the progress service for the length of a test. It is declared after
    // m_host, so it is withdrawn before the host is destroyed.
    plat::ServiceScope<CtProgressHost> m_scope{m_host};
    tRecording& m_seen = m_host.recording;
};

TEST_F(Progress, SevenStepsShowTruncatedPercentages)
{
    CProgress progress(nullptr, 7u);
    EXPECT_EQ(m_seen.templateId, 10000);
    for (int i = 0; i < 7; ++i) {
        progress.Step();
    }
    // Each step is a seventh, cut down and not rounded: 3 of 7 is 42.86 and shows 42, 6 of 7 is
    // 85.71 and shows 85.
    EXPECT_EQ(m_seen.percents, (std::vector<int>{14, 28, 42, 57, 71, 85, 100}));
    progress.End();
}

TEST_F(Progress, PositionsAndThePercentShown)
{
    struct Case
    {
        const char* name;
        double total;
        bool forwardOnly;
        std::vector<double> positions;
        std::vector<int> shown;
        double last;
    };
    // shown lists what the dialog receives and last the position kept, which can differ. A
    // position of 25 out of 10 is held at 10, while -3 is kept as it is and merely shown as 0.
    // With a total of 0 the position stays 0. 10.5 out of 100 truncates to the 10 already shown,
    // so the dialog gets no second call for it.
    const Case cases[] = {
        {"beyond the total", 10.0, false, {5.0, 25.0}, {50, 100}, 10.0},
        {"going back", 10.0, false, {6.0, 3.0}, {60, 30}, 3.0},
        {"forward-only ignores going back and standing still",
         10.0,
         true,
         {6.0, 3.0, 6.0, 7.0},
         {60, 70},
         7.0},
        {"forward-only ignores position 0 at the start", 10.0, true, {0.0, 1.0}, {10}, 1.0},
        {"total 0 shows 100 without dividing by zero", 0.0, false, {0.0, 1.0}, {100}, 0.0},
        {"a percentage already shown is not shown again",
         100.0,
         false,
         {10.0, 10.5, 20.0},
         {10, 20},
         20.0},
        {"negative position shows 0", 10.0, false, {-3.0}, {0}, -3.0},
        {"fractions are truncated", 3.0, false, {2.0, 2.999}, {66, 99}, 2.999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recording is shared by all cases through the host, so percentages of the case before
        // must be cleared first.
        m_seen.percents.clear();
        CProgress progress(nullptr, c.total);
        progress.SetForwardOnly(c.forwardOnly);
        for (const double position : c.positions) {
            progress.SetPosition(position);
        }
        EXPECT_EQ(m_seen.percents, c.shown);
        EXPECT_EQ(progress.GetPosition(), c.last);
    }
}

TEST_F(Progress, PositionsWithinOnePercentBarelyReachTheDialog)
{
    // A reader moves the position after every record: the dialog (which
    // handles events whenever it is called) hears of it when the percentage
    // changes, and otherwise only on its event clock.
    CProgress progress(nullptr, 1000000.0);
    for (int i = 0; i < 100000; ++i) {
        progress.SetPosition(static_cast<double>(i));
    }
    ASSERT_FALSE(m_seen.percents.empty());
    EXPECT_EQ(m_seen.percents.front(), 0);
    // The last position is 99999 of 1000000, or 9.9999 percent, which truncates to 9.
    EXPECT_EQ(m_seen.percents.back(), 9);
    // The percentage takes just ten values, 0 to 9. The wide limit leaves room for calls made by
    // the event clock, whose number depends on the speed of the machine.
    EXPECT_LT(m_seen.percents.size(), 1000u);
}

TEST_F(Progress, StepsKeepCountingPastFloatPrecision)
{
    CProgress progress(nullptr, 40000000.0);
    // 16777216 is 2 to the power of 24. A float cannot hold the next whole number, so a position
    // kept as float would stay here however often Step is called.
    progress.SetPosition(16777216.0);
    progress.Step();
    EXPECT_EQ(progress.GetPosition(), 16777217.0);
}

TEST_F(Progress, EndAndDestructionEnableTheMainWindowAgain)
{
    {
        CProgress progress(nullptr, 5.0);
        EXPECT_FALSE(m_seen.mainWindowEnabled);
        progress.SetCaption(QStringLiteral("Reading survey.rvx"));
        EXPECT_EQ(progress.GetCaption(), QStringLiteral("Reading survey.rvx"));
        progress.DisableCancel();
        EXPECT_TRUE(m_seen.cancelDisabled);
        EXPECT_FALSE(progress.IsCancelled());
        m_seen.cancelPressed = true;
        EXPECT_TRUE(progress.IsCancelled());
        progress.End();
        EXPECT_TRUE(m_seen.mainWindowEnabled);
        EXPECT_TRUE(m_seen.ended);
        EXPECT_FALSE(m_seen.dialogAlive);
        // The recorded cancel flag is still set, but the dialog is gone after End, so progress no
        // longer reports a cancel.
        EXPECT_FALSE(progress.IsCancelled());
        // Set by hand so that a second call to EnableMainWindow, from End or from the destructor,
        // would be noticed.
        m_seen.mainWindowEnabled = false;  // once ended, ending again does nothing
        progress.End();
        EXPECT_FALSE(m_seen.mainWindowEnabled);
    }
    EXPECT_FALSE(m_seen.mainWindowEnabled);

    m_seen = {};
    {
        // End is not called here, so the destructor alone has to close the dialog and enable the
        // main window.
        const CProgress progress(nullptr, 5.0);
        EXPECT_FALSE(m_seen.mainWindowEnabled);
    }
    EXPECT_TRUE(m_seen.mainWindowEnabled);
    EXPECT_TRUE(m_seen.ended);
    EXPECT_FALSE(m_seen.dialogAlive);
}

TEST(ProgressWithoutHost, RunsWithoutADialog)
{
    // The plain TEST has no fixture and so no fake host. Counting still works, with 1 of 4 giving
    // 25 percent, while the questions a dialog would answer return false or empty text.
    CProgress progress(nullptr, 4.0);
    progress.Step();
    EXPECT_EQ(progress.GetPercent(), 25);
    EXPECT_FALSE(progress.IsCancelled());
    EXPECT_TRUE(progress.GetCaption().isEmpty());
}

}  // namespace
