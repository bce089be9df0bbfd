/*
 * The tests cover the splash window, the about box with its hidden way to the credits, and the
 * animated credits. The splash is compared pixel by pixel with its own bitmap, so whatever differs
 * must be the version line. Small subclasses replace one virtual method each, to count the credits
 * instead of running them and to pretend a screen depth. The credits control is started with a
 * seed and advanced by calling Tick directly, which makes its random pages repeatable and
 * independent of the timer.
 */
#include "gui/AboutBox.h"
#include "gui/CreditsControl.h"
#include "gui/CreditsDialog.h"
#include "gui/SplashWindow.h"
#include "support/Grabs.h"
#include "support/SettingsTestSupport.h"

#include <QAbstractButton>
#include <QFontMetrics>

#include <set>

namespace {

/// The program's and the shared library's string tables.
class SplashAbout : public SettingsTest
{
protected:
    // The base comes first because m_modules belongs to it. The shared library is loaded on top,
    // as part of the acknowledgement text comes from its strings.
    void SetUp() override
    {
        SettingsTest::SetUp();
        ASSERT_TRUE(
            m_modules.Load(CtResourceModules::kSharedLibrary, QStringLiteral("WDComRes.dll")));
    }
};

TEST_F(SplashAbout, TheSplashShowsItsBitmapAndTheVersionLine)
{
    CSplashWindow splash(QStringLiteral("2.0.0.7"));
    EXPECT_TRUE(splash.isVisible());
    // Fatal, because the bitmap is dereferenced further down.
    ASSERT_NE(splash.GetBitmap(), nullptr);
    EXPECT_EQ(splash.size(), QSize(400, 240));
    EXPECT_EQ(splash.GetBitmapWidth(), 400);
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // An 8-bit picture: a palette of 256 entries from its colour table.
    ASSERT_NE(splash.GetPalette(), nullptr);
    // 0x300 is the version number that Windows logical palettes carry.
    EXPECT_EQ(splash.GetPalette()->version, 0x300);
    EXPECT_EQ(splash.GetPalette()->entries.size(), 256U);
    EXPECT_EQ(splash.GetVersionLine(), QStringLiteral("Version Number: 2.0.0.7"));

    const QImage shown = SaveGrab(splash, QStringLiteral("splash"));
    const QImage& bitmap = splash.GetBitmap()->image;
    EXPECT_EQ(shown.pixel(0, 0), bitmap.pixel(0, 0));
    EXPECT_EQ(shown.pixel(399, 239), bitmap.pixel(399, 239));

    // Every pixel the line changed lies in its row, right-aligned 3 pixels in.
    const QFontMetrics metrics(splash.GetVersionFont());
    const int top = metrics.ascent() + 3;
    // The count and the rightmost column guard the loop below, which would also pass if no text
    // had been drawn at all.
    int inked = 0;
    int right = -1;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) != bitmap.pixel(x, y)) {
                ++inked;
                right = std::max(right, x);
                EXPECT_GE(y, top);
                EXPECT_LT(y, top + metrics.height());
                // In a width of 400 with 3 free pixels, columns 397 to 399 stay untouched and 396
                // is the last one allowed.
                EXPECT_LE(x, 400 - 4);
            }
        }
    }
    EXPECT_GT(inked, 50);
    // The text must reach column 393 at least. The 4 pixels of slack allow for empty columns at
    // the right of the last character.
    EXPECT_GE(right, 400 - 3 - 4);
}

// A missing bitmap is no failure: the window still appears, and the getters answer with null and
// 0.
TEST_F(SplashAbout, WithoutItsBitmapTheSplashIsAnEmptyWindow)
{
    CSplashWindow splash(QStringLiteral("2.0"), QStringLiteral("NOSUCHBITMAP"));
    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(splash.GetBitmap(), nullptr);
    EXPECT_EQ(splash.GetPalette(), nullptr);
    EXPECT_EQ(splash.GetBitmapWidth(), 0);
}

/// An about box that counts the credits it would run.
class tCountingAbout final : public CAboutBox
{
public:
    int credits = 0;

protected:
    // Counting in place of the base behaviour lets the twelve clicks follow one another without
    // interruption.
    void RunCredits() override { ++credits; }
};

TEST_F(SplashAbout, TheSixthAndTwelfthClickOpenTheCredits)
{
    tCountingAbout about;
    ASSERT_TRUE(about.Create());
    EXPECT_EQ(about.parentWidget(), nullptr);
    EXPECT_EQ(about.GetPictureId(), CAboutBox::kPictureCommand);
    auto* const picture = about.GetItem<QAbstractButton>(CAboutBox::kPictureCommand);
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->icon().isNull());
    for (int click = 1; click <= 12; ++click) {
        SCOPED_TRACE(click);
        picture->click();
        // Clicks 1 to 5 give 0, clicks 6 to 11 give 1, and the twelfth gives 2.
        EXPECT_EQ(about.credits, click < 6 ? 0 : click < 12 ? 1 : 2);
    }
    // The twelfth click also starts the counting afresh.
    EXPECT_EQ(about.GetClickCount(), 0);

    // The program's notices come first, then the library's own.
    const QString acknowledgement = about.GetAcknowledgement();
    EXPECT_TRUE(acknowledgement.startsWith(QStringLiteral("TIFF images are read with libtiff.")));
    EXPECT_TRUE(acknowledgement.contains(QStringLiteral("libjpeg-turbo")));
    EXPECT_TRUE(acknowledgement.contains(QStringLiteral("\n\nThis program uses the Qt toolkit")));
    EXPECT_TRUE(acknowledgement.contains(QStringLiteral("PROJ")));
    EXPECT_TRUE(acknowledgement.contains(QStringLiteral("libcurl")));
    (void)SaveGrab(about, QStringLiteral("about"));
}

/// Credits on a screen of a given depth.
class tDepthCredits final : public CCreditsDialog
{
public:
    explicit tDepthCredits(int depth)
        : CCreditsDialog(nullptr)
        , m_depth(depth)
    {}

protected:
    // Replaces the depth of the real screen, so the result does not depend on the machine.
    [[nodiscard]] int GetScreenDepth() const override { return m_depth; }

private:
    int m_depth;
};

TEST_F(SplashAbout, TheCreditsEndOnAScreenOf256Colours)
{
    // 8 bits per pixel are the 256 colours at which the credits refuse to start. DoModal can be
    // called here because it returns at once.
    tDepthCredits eight(8);
    EXPECT_EQ(eight.DoModal(), CCreditsDialog::kCannotStart);
    EXPECT_FALSE(eight.GetControl()->IsTimerSet(CCreditsControl::kTimerId));

    tDepthCredits deep(24);
    // Create and not DoModal, which would wait for the dialog to be closed.
    ASSERT_TRUE(deep.Create());
    EXPECT_EQ(deep.windowTitle(), QStringLiteral("Credits"));
    EXPECT_TRUE(deep.GetControl()->IsTimerSet(CCreditsControl::kTimerId));
}

// Restarts one control with 300 seeds and checks each line's first position, step and colour, then
// checks that the draws reach the ends of their ranges.
TEST_F(SplashAbout, PagesStartInTheirRangesForEverySeed)
{
    CCreditsControl control(nullptr);
    const int width = control.width();
    const int height = control.height();
    std::set<int> speeds;
    std::set<int> steps;
    // The start values lie outside 128 to 256 on the opposite sides, so the first lifetime
    // replaces both.
    int shortest = 1000;
    int longest = 0;
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        ASSERT_TRUE(control.Start(seed, 32));
        EXPECT_EQ(control.GetCurrentPage(), 0);
        for (int p = 0; p < CCreditsControl::kPageCount; ++p) {
            const tCreditsPage& page = control.GetPage(p);
            ASSERT_EQ(page.lines.size(), std::vector<std::size_t>({3, 12, 5, 2})[p]);
            EXPECT_GE(page.lifetime, 128);
            EXPECT_LE(page.lifetime, 256);
            shortest = std::min(shortest, page.lifetime);
            longest = std::max(longest, page.lifetime);
            const tCreditsLine& title = page.lines[0];
            EXPECT_EQ(title.x, (width - title.width) / 2);
            EXPECT_EQ(title.y, (height - title.height) / 2);
            EXPECT_EQ(title.dx, 0);
            // Titles start black and brighten in steps of 8.
            EXPECT_EQ(title.red + title.green + title.blue, 0);
            for (const int speed : {title.dred, title.dgreen, title.dblue}) {
                EXPECT_TRUE(speed == 0 || speed == 8);
            }
            // With all three speeds at 0 the title would stay black and never be seen.
            EXPECT_GT(title.dred + title.dgreen + title.dblue, 0);
            for (std::size_t i = 1; i < page.lines.size(); ++i) {
                const tCreditsLine& line = page.lines[i];
                EXPECT_GE(line.x, 0);
                EXPECT_LE(line.x, width - line.width);
                EXPECT_GE(line.y, 0);
                EXPECT_LE(line.y, height - line.height);
                for (const int step : {line.dx, line.dy}) {
                    // The range is lopsided, -3 to 2, and leaves out 0, so no line stands still in
                    // either direction.
                    EXPECT_TRUE(step >= -3 && step <= 2 && step != 0) << step;
                    steps.insert(step);
                }
                for (const int component : {line.red, line.green, line.blue}) {
                    // The margins leave room for the first change: 246 + 4 is 250 and 10 - 2 is 8,
                    // both within 0 to 255.
                    EXPECT_GE(component, 10);
                    EXPECT_LE(component, 246);
                    EXPECT_EQ(component % 2, 0);
                }
                for (const int speed : {line.dred, line.dgreen, line.dblue}) {
                    EXPECT_TRUE(speed == -2 || speed == 2 || speed == 4) << speed;
                    speeds.insert(speed);
                }
            }
        }
    }
    // The draws cover their whole ranges.
    EXPECT_EQ(steps, (std::set<int>{-3, -2, -1, 1, 2}));
    EXPECT_EQ(speeds, (std::set<int>{-2, 2, 4}));
    // Bounds alone would accept a draw stuck at one value; these two checks demand values near
    // both ends.
    EXPECT_LT(shortest, 135);
    EXPECT_GT(longest, 248);
}

// Sets the state of two lines by hand just before each limit, so that a single tick shows what
// happens there.
TEST_F(SplashAbout, TicksMoveBounceTurnFadeAndTurnThePage)
{
    CCreditsControl control(nullptr);
    ASSERT_TRUE(control.Start(7, 32));
    const int width = control.width();
    tCreditsPage& page = control.Page(0);
    // Well above 32, so that the fade at the end of a page does not interfere with the first tick.
    page.lifetime = 100;
    tCreditsLine& right = page.lines[1];
    right.x = width - right.width - 1;
    right.dx = 2;
    right.red = 250;
    right.dred = 4;
    tCreditsLine& left = page.lines[2];
    left.x = 1;
    left.dx = -2;
    left.red = 2;
    left.dred = -2;

    control.Tick();
    EXPECT_EQ(page.lifetime, 99);
    // A position may overshoot: one pixel before the limit plus 2 is one pixel past it, and only
    // then does the direction turn. Colours look ahead instead and turn before they would leave
    // their range.
    EXPECT_EQ(right.x, width - right.width + 1);
    EXPECT_EQ(right.dx, -2);  // past the right edge: back
    EXPECT_EQ(left.x, -1);
    EXPECT_EQ(left.dx, 2);
    EXPECT_EQ(right.red, 254);
    EXPECT_EQ(right.dred, -4);  // 258 would leave 0..255
    EXPECT_EQ(left.red, 0);
    EXPECT_EQ(left.dred, 2);
    EXPECT_EQ(right.colour.red(), 254);

    // The last 32 ticks fade every component by 8, down to 0.
    page.lifetime = 33;
    right.red = 100;
    left.red = 5;
    control.Tick();
    EXPECT_EQ(page.lifetime, 32);
    EXPECT_EQ(right.red, 92);
    EXPECT_EQ(left.red, 0);

    // After its lifetime the page starts again and the next one shows.
    page.lifetime = 1;
    control.Tick();
    EXPECT_EQ(control.GetCurrentPage(), 1);
    // The reference still means page 0, which has drawn a new lifetime although it is no longer
    // shown.
    EXPECT_GE(page.lifetime, 128);
    // Starts at 1 because that page is current now. Each round ends the page being shown, and the
    // last one leads back to page 0.
    for (int p = 1; p < CCreditsControl::kPageCount; ++p) {
        control.Page(p).lifetime = 1;
        control.Tick();
    }
    EXPECT_EQ(control.GetCurrentPage(), 0);
    EXPECT_EQ(control.GetImage().size(), control.size());
    EXPECT_EQ(control.GetImage().pixel(0, 0), qRgb(0, 0, 0));
}

TEST_F(SplashAbout, LinesWiderThanTheControlAreClipped)
{
    CCreditsControl control(nullptr);
    // The size is set before Start, which places the lines by it. A line wider than 30 pixels
    // leaves a negative range for its position.
    control.setFixedSize(30, 10);
    ASSERT_TRUE(control.Start(3, 32));
    // A page lasts 256 ticks at most, so 600 ticks include at least two page turns as well as many
    // bounces.
    for (int tick = 0; tick < 600; ++tick) {
        control.Tick();
    }
    EXPECT_EQ(control.GetImage().size(), QSize(30, 10));
}

}  // namespace
