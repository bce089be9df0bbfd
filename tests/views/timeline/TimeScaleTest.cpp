/*
 * Checks the tick, label and pixel arithmetic of the time scale, the change notices of the
 * settings, and the value and position of the scroll bar. The tests share no objects, so they do
 * not depend on their order. Those of the scale state a zoom in pixels a second and multiply it by
 * the size of a pixel, since the scale itself is in metres a second; a step's width is then its
 * seconds times that zoom. Fonts and text painting need a QApplication to exist before these tests
 * run.
 */
#include "views/timeline/TimeLineSettings.h"
#include "views/timeline/TimeScale.h"
#include "views/timeline/TimeScrollBar.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// Takes the offset east of UTC in minutes, negative to the west: 330 becomes 19,800 seconds, five
// and a half hours ahead.
CtTimeZone Zone(int minutes)
{
    return {QStringLiteral("Test"), CtTimeSpan::FromSeconds(minutes * 60.0)};
}

/// 96 pixels an inch: 1 / 3779.5 metres a pixel.
constexpr double kMetresPerPixel = 1.0 / (96 * 39.37007874015748);

// Replaces the font's own metrics by an average character width of 7 pixels, so that the expected
// steps do not depend on the fonts of the machine.
tTimeScale MakeScale(const CtTimeZone& zone, const CtTime& start)
{
    tTimeScale scale(QApplication::font(), 96, zone, start);
    scale.SetFontMetrics(12, 7);
    return scale;
}

TEST(TimeScale, StepIsTheFirstWhoseLabelsDoNotCollide)
{
    // The label length of 10 characters gives the least distance: (10 + 1) × 7 = 77 pixels. At 1
    // pixel a second a step of 60 s falls short of it and 120 s passes; a day at 80 pixels just
    // passes. At 1e-9 even the largest step is far below one pixel and is taken all the same.
    const CtTime start = CtTime::FromParts(2030, 6, 1, 12);
    tTimeScale scale = MakeScale(Zone(0), start);
    EXPECT_EQ(scale.GetLabelLength(), 10);
    const struct
    {
        double pixelsPerSecond;
        std::int64_t step;
        int divisions;
    } cases[] = {
        {1.0, 120, 4},               // 77 pixels between labels at least
        {2.0, 60, 6},                // the smallest step
        {80.0 / 86400.0, 86400, 4},  // a day
        {1e-9, 125798400, 4},        // centuries: the largest step
    };
    for (const auto& c : cases) {
        scale.SetScale(c.pixelsPerSecond * kMetresPerPixel);
        EXPECT_EQ(scale.GetStep().seconds, c.step) << c.pixelsPerSecond;
        EXPECT_EQ(scale.GetStep().divisions, c.divisions) << c.pixelsPerSecond;
    }
    // A label drawn wider than its characters at the average width: its
    // width and a character decide (90 + 7 pixels: 120 s at 0.7 px/s fall short).
    scale.SetFontMetrics(12, 7, 90);
    scale.SetScale(0.7 * kMetresPerPixel);
    EXPECT_EQ(scale.GetStep().seconds, 300);
    // No new scale is set here: the step has to follow the metrics alone. 60 + 7 = 67 pixels are
    // needed, and 120 s at 0.7 px/s give 84, while 60 s would give only 42.
    scale.SetFontMetrics(12, 7, 60);
    EXPECT_EQ(scale.GetStep().seconds, 120);
}

TEST(TimeScale, NeighbouringLabelsInTheProgramsFontDoNotTouch)
{
    // In most fonts here a date's digits are wider than the average
    // character: "03.06.2030" ran into "05.06.2030" when only the count of
    // characters set the distance between ticks.
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    tTimeScale scale(font, 96, Zone(0), CtTime::FromParts(2030, 6, 1));
    // From 2 pixels a second down to about 2 a week, a fifth less each time.
    for (int zoom = 0; zoom < 60; ++zoom) {
        const double pixelsPerSecond = 2.0 * std::pow(0.8, zoom);
        scale.SetScale(pixelsPerSecond * kMetresPerPixel);
        const CtTime first = scale.GetFirstTick();
        const CtTime next =
            first + CtTimeSpan::FromSeconds(static_cast<double>(scale.GetStep().seconds));
        // What is left between two ticks one step apart once the first label's width is taken off.
        const int gap = scale.TimeToX(next) - scale.TimeToX(first)
                        - metrics.horizontalAdvance(scale.LabelText(first));
        // Both ticks are turned into whole pixels separately, so their distance can come out up to
        // a pixel short.
        EXPECT_GE(gap, metrics.averageCharWidth() - 1)
            << pixelsPerSecond << " px/s, " << scale.LabelText(first).toStdString();
    }
}

TEST(TimeScale, TicksAndLabelsFollowTheZoneNotTheBars)
{
    // 2030-06-01 12:00 UTC.
    const CtTime start = CtTime::FromParts(2030, 6, 1, 12);
    // The steps follow from the 77 pixels a label needs: an hour at 0.03 px/s is 108 pixels, as
    // are two hours at 0.015, and a day at 0.0012 is about 104. The first tick may lie before the
    // view start: 17:00 in the first case is 30 minutes earlier, 54 pixels left of x = 0.
    const struct
    {
        int zoneMinutes;
        double pixelsPerSecond;
        CtTime firstTick;
        QString firstLabel;
    } cases[] = {
        // +5:30: 17:30 on the zone's clock; hour ticks at 17:00 zone time.
        {330, 0.03, CtTime::FromParts(2030, 6, 1, 11, 30), QStringLiteral("17:00")},
        // −3: 09:00 on the zone's clock; two-hour ticks from 08:00.
        {-180, 0.015, CtTime::FromParts(2030, 6, 1, 11), QStringLiteral("08:00")},
        // Day ticks start at the zone's midnight and show the date.
        {330, 0.0012, CtTime::FromParts(2030, 5, 31, 18, 30), QStringLiteral("01.06.2030")},
        {-180, 0.0012, CtTime::FromParts(2030, 6, 1, 3), QStringLiteral("01.06.2030")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoneMinutes);
        tTimeScale scale = MakeScale(Zone(c.zoneMinutes), start);
        scale.SetScale(c.pixelsPerSecond * kMetresPerPixel);
        EXPECT_EQ(scale.GetFirstTick(), c.firstTick);
        EXPECT_EQ(scale.LabelText(scale.GetFirstTick()), c.firstLabel);
        // The view start is an instant: the zone never moves it.
        EXPECT_EQ(scale.TimeToX(start), 0);
    }
}

TEST(TimeScale, ThePaintedStripIsTheDrawnOneAfterEveryChange)
{
    // Paint keeps a picture of the strip: after each change it must show
    // what Draw shows, on a white window as the Time Line's.
    const QFont font = QApplication::font();
    const CtTime start = CtTime::FromParts(2030, 6, 1, 12);
    tTimeScale scale(font, 96, Zone(0), start);
    scale.SetScale(0.05 * kMetresPerPixel);
    scale.SetRangeStart(start + CtTimeSpan::FromSeconds(600.0));
    scale.SetRangeEnd(start + CtTimeSpan::FromSeconds(7200.0));
    scale.SetStartCaption(QStringLiteral("Start"));
    scale.SetEndCaption(QStringLiteral("End"));
    const auto shown = [&scale](int width, bool painted) {
        QImage image(width, 160, QImage::Format_RGB32);
        // A new QImage has undefined pixels; without the fill two pictures of the same strip could
        // differ.
        image.fill(Qt::white);
        QPainter painter(&image);
        if (painted) {
            scale.Paint(painter, width);
        } else {
            scale.Draw(painter, width);
        }
        return image;
    };
    struct Change
    {
        const char* what;
        std::function<void()> make;
        int width;
    };
    // The changes add up, so their order matters: each must alter something within the width
    // shown. With the view start at 900 s and 0.02 px/s, the range start at 600 s lies at x = -6;
    // moving it to 2400 s brings it into view at x = 30.
    const Change changes[] = {
        {"first", [] {}, 400},
        {"view start", [&] { scale.SetViewStart(start + CtTimeSpan::FromSeconds(900.0)); }, 400},
        {"scale", [&] { scale.SetScale(0.02 * kMetresPerPixel); }, 400},
        {"range start", [&] { scale.SetRangeStart(start + CtTimeSpan::FromSeconds(2400.0)); }, 400},
        {"range end", [&] { scale.SetRangeEnd(start + CtTimeSpan::FromSeconds(9000.0)); }, 400},
        {"start caption", [&] { scale.SetStartCaption(QStringLiteral("Anfang")); }, 400},
        {"end caption", [&] { scale.SetEndCaption(QStringLiteral("Ende")); }, 400},
        {"zone", [&] { scale.OnTimeZoneChanged(Zone(330)); }, 400},
        {"font metrics", [&] { scale.SetFontMetrics(20, 8); }, 400},
        {"width", [] {}, 520},
    };
    // Null until the first round, so the first picture counts as a change.
    QImage before;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        const QImage drawn = shown(change.width, false);
        EXPECT_NE(drawn, before) << "the change shows";
        // Painting in every round also leaves a kept picture of the old state for the next change
        // to outdate.
        EXPECT_EQ(shown(change.width, true), drawn);
        before = drawn;
    }
}

TEST(TimeScale, TimeToXClampsFarTimesBeforeConverting)
{
    const CtTime start = CtTime::FromParts(2030, 6, 1, 12);
    tTimeScale scale = MakeScale(Zone(0), start);
    scale.SetScale(10.0 * kMetresPerPixel);
    EXPECT_EQ(scale.TimeToX(start + CtTimeSpan::FromSeconds(2.5)), 25);
    // About 429 years back at 10 pixels a second is some 1.35e11 pixels, beyond a 32-bit int, and
    // C++ leaves converting such a double undefined. A default time ends at the left limit too.
    EXPECT_EQ(scale.TimeToX(CtTime::FromParts(1601, 1, 2)), tTimeScale::kLeftmostX);
    EXPECT_EQ(scale.TimeToX(CtTime::FromParts(9999, 1, 1)), tTimeScale::kRightmostX);
    EXPECT_EQ(scale.TimeToX(CtTime()), tTimeScale::kLeftmostX);
}

TEST(TimeLineSettings, NotifiesCollectedChangesOnce)
{
    tTimeLineSettings settings;
    std::vector<std::uint16_t> events;
    struct Listener
    {
        std::vector<std::uint16_t>* events;
        void On(std::uint16_t flags) { events->push_back(flags); }
    } listener{&events};
    // Declared after the listener and its vector, the subscription is destroyed before them.
    const tNotifier::tSubscription subscription =
        settings.SubscribeScoped(&listener, &Listener::On);

    settings.SwapPrevious();  // nothing to swap
    settings.NotifyChanges();
    EXPECT_TRUE(events.empty());

    settings.SetScale(0.001);
    settings.SetStart(CtTime::FromParts(2030, 6, 1));
    settings.NotifyChanges();
    settings.NotifyChanges();
    // Both changes arrive as one combined value, and the second call, with nothing new collected,
    // sends none.
    EXPECT_EQ(events, (std::vector<std::uint16_t>{3}));

    // The saved scale is 0.001; swapping brings it back in place of 0.002, and the notice then
    // carries all four low bits.
    settings.SavePrevious();
    settings.SetScale(0.002);
    settings.SwapPrevious();
    settings.NotifyChanges();
    EXPECT_EQ(events.back(), 0xF);
    EXPECT_EQ(settings.GetScale(), 0.001);
}

TEST(TimeScrollBar, EveryCodeMovesTheValueAsItShould)
{
    // All cases start at 50 in a range from -10 to 230, with a line of 10 and a page of 90. A page
    // left would reach -40 and stops at -10; thumb 5000 of 10,000 is half of 240 above the
    // minimum, 110. Tracking, the end code and the unknown code 42 keep the value, but only
    // tracking answers false.
    const struct
    {
        int code;
        int thumb;
        double value;
        bool scrolls;
    } cases[] = {
        {tTimeScrollBar::kLineLeft, 0, 40.0, true},
        {tTimeScrollBar::kLineRight, 0, 60.0, true},
        {tTimeScrollBar::kPageLeft, 0, -10.0, true},  // clamped to the minimum
        {tTimeScrollBar::kPageRight, 0, 140.0, true},
        {tTimeScrollBar::kThumbPosition, 5000, 110.0, true},
        {tTimeScrollBar::kThumbTrack, 9000, 50.0, false},
        {tTimeScrollBar::kLeft, 0, -10.0, true},
        {tTimeScrollBar::kRight, 0, 230.0, true},
        {tTimeScrollBar::kEndScroll, 0, 50.0, true},
        {42, 0, 50.0, true},
    };
    for (const auto& c : cases) {
        tTimeScrollBar bar;
        bar.SetRange(-10.0, 230.0, 10.0, 90.0);
        bar.SetValue(50.0);
        EXPECT_EQ(bar.Scroll(c.code, c.thumb), c.scrolls) << c.code;
        EXPECT_DOUBLE_EQ(bar.GetValue(), c.value) << c.code;
        // The position is the value's share of the range in ten-thousandths, cut to a whole
        // number: 40 gives 50 × 10000 / 240 = 2083.
        EXPECT_EQ(bar.GetPosition(), static_cast<int>((c.value + 10.0) * 10000 / 240.0)) << c.code;
    }
}

// With minimum and maximum equal, the share of the range would be 0 / 0, so position 0 has to be a
// case of its own; the value is held at the only one allowed, 5.
TEST(TimeScrollBar, AnEmptyRangeStaysAtPositionZero)
{
    tTimeScrollBar bar;
    bar.SetRange(5.0, 5.0, 1.0, 1.0);
    bar.SetValue(100.0);
    EXPECT_EQ(bar.GetValue(), 5.0);
    EXPECT_EQ(bar.GetPosition(), 0);
}

}  // namespace
