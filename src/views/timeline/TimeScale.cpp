/*
 * Turns times into pixels and draws a labelled axis under a time line. Setters store an input,
 * drop the cached picture and recompute what depends on it: the font and the scale decide the tick
 * step, while the step, the view start and the zone decide the first tick, so ChooseStep has to
 * run before AlignFirstTick. Draw walks from that first tick to the right edge, placing everything
 * through TimeToX. Paint keeps Draw's result as an image and reuses it until an input changes.
 */
#include "views/timeline/TimeScale.h"

#include "platform/gdi/ColorRef.h"
#include "platform/gdi/SysColors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPoint>
#include <QPointF>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kInchesPerMetre = 39.37007874015748;
constexpr std::int64_t kTicksPerSecond = 10'000'000;

/// Seconds of the later time after the earlier one (negative before).
double SecondsBetween(const CtTime& from, const CtTime& to)
{
    return static_cast<double>(static_cast<std::int64_t>(to.GetFileTime())
                               - static_cast<std::int64_t>(from.GetFileTime()))
           / static_cast<double>(kTicksPerSecond);
}

}  // namespace

// Rows must stay in ascending order, because ChooseStep takes the first one that is wide enough.
// Each step divides evenly: {3600, 6} puts a minor tick every 600 seconds.
const tTimeScale::tStep tTimeScale::kSteps[kStepCount] = {
    {60, 6},       {120, 4},      {300, 5},       {600, 5},     {1200, 4},    {1800, 6},
    {3600, 6},     {7200, 4},     {10800, 6},     {21600, 6},   {43200, 6},   {86400, 4},
    {172800, 4},   {604800, 7},   {1209600, 7},   {2419200, 4}, {7257600, 3}, {15724800, 6},
    {31449600, 4}, {62899200, 4}, {125798400, 4},
};

tTimeScale::tTimeScale(const QFont& font, int logPixels, const CtTimeZone& zone, const CtTime& now)
    : m_font(font)
    , m_metresPerPixel(1.0 / (std::max(logPixels, 1) * kInchesPerMetre))
    , m_zone(zone)
    , m_timeLabel(QStringLiteral("HH:mm"))
    , m_dateLabel(QStringLiteral("dd.MM.yyyy"))
    , m_viewStart(now)
{
    m_timeLabel.SetTimeZone(zone);
    m_dateLabel.SetTimeZone(zone);
    const CtTime sample = CtTime::FromParts(1993, 9, 30, 11, 59, 59);
    const QString time = m_timeLabel.FormatValue(sample);
    const QString date = m_dateLabel.FormatValue(sample);
    // Set before SetFontMetrics, whose ChooseStep reads it.
    m_labelLength = static_cast<int>(std::max(time.size(), date.size()));
    const QFontMetrics metrics(m_font);
    SetFontMetrics(metrics.height(), metrics.averageCharWidth(),
                   std::max(metrics.horizontalAdvance(time), metrics.horizontalAdvance(date)));
}

void tTimeScale::SetFontMetrics(int height, int averageCharWidth, int labelWidth)
{
    m_picture = QImage();
    m_fontHeight = std::max(height, 1);
    m_averageCharWidth = std::max(averageCharWidth, 1);
    m_labelWidth = std::max(labelWidth, 0);
    UpdateSizes();
    ChooseStep();
    AlignFirstTick();
}

// With a font height of 13 the start tick is 2 pixels, minor ticks 3 and major ticks 6; the axis
// lies at 72 + 19 = 91 and the label line at 6 + 91 + 13 + 1 = 111.
void tTimeScale::UpdateSizes()
{
    m_startTickHeight = std::max(m_fontHeight / 6, 1);
    m_minorTickLength = std::max(m_fontHeight / 4, 2);
    m_majorTickLength = std::max(m_fontHeight / 2, 4);
    m_axisY = 72 + (3 * m_fontHeight) / 2;
    m_labelBaseLine = m_majorTickLength + m_axisY + m_fontHeight + 1;
}

void tTimeScale::SetViewStart(const CtTime& start)
{
    m_picture = QImage();
    m_viewStart = start;
    AlignFirstTick();
}

void tTimeScale::SetScale(double metresPerSecond)
{
    m_picture = QImage();
    const double pixels = metresPerSecond / m_metresPerPixel;
    // A zero, negative, infinite or NaN scale falls back to one pixel per second, so the step
    // choice and TimeToX still get a usable factor.
    m_pixelsPerSecond = std::isfinite(pixels) && pixels > 0.0 ? pixels : 1.0;
    ChooseStep();
    AlignFirstTick();
}

void tTimeScale::ChooseStep()
{
    // A character more than the label between labels; where the font's
    // digits are wider than its average character (most fonts here), the
    // label's own width decides, or neighbouring dates would run together.
    const double distance =
        std::max((m_labelLength + 1) * m_averageCharWidth, m_labelWidth + m_averageCharWidth);
    // The widest step stands when no row fits. With 10 label characters of 6 pixels and a label
    // width of 0 the distance is 66; at one pixel per second the 60-second row is too narrow, so
    // the 120-second row is chosen.
    m_step = kStepCount - 1;
    for (int row = 0; row < kStepCount; ++row) {
        if (static_cast<double>(kSteps[row].seconds) * m_pixelsPerSecond >= distance) {
            m_step = row;
            break;
        }
    }
}

void tTimeScale::AlignFirstTick()
{
    if (m_viewStart.IsUnset()) {
        m_firstTick.Clear();
        return;
    }
    // Ticks of a day and more start at the zone's midnight.
    const CtTime clock = m_zone.ToZone(m_viewStart);
    const std::int64_t ofDay = clock.GetTimeOfDay().GetTicks();
    const std::int64_t step = kSteps[m_step].seconds * kTicksPerSecond;
    // The part of the day past the last whole step: 10:47 with a 1800-second step goes back 17
    // minutes to 10:30. For a step of a day or more the quotient is 0, so the whole time of day is
    // taken off.
    const std::int64_t back = ofDay - (ofDay / step) * step;
    // Taken from the instant, not from the zone's clock, so the tick stays comparable with the
    // view start. It lies at or before it, which puts the first label at x 0 or less.
    m_firstTick = m_viewStart - CtTimeSpan::FromTicks(back);
}

int tTimeScale::GetEndCaptionWidth() const
{
    return QFontMetrics(m_font).horizontalAdvance(m_endCaption);
}

void tTimeScale::SetRangeStart(const CtTime& time)
{
    m_picture = QImage();
    m_rangeStart = time;
}

void tTimeScale::SetRangeEnd(const CtTime& time)
{
    m_picture = QImage();
    m_rangeEnd = time;
}

void tTimeScale::SetStartCaption(const QString& text)
{
    m_picture = QImage();
    m_startCaption = text;
}

void tTimeScale::SetEndCaption(const QString& text)
{
    m_picture = QImage();
    m_endCaption = text;
}

void tTimeScale::OnTimeZoneChanged(const CtTimeZone& zone)
{
    m_picture = QImage();
    m_zone = zone;
    m_timeLabel.SetTimeZone(zone);
    m_dateLabel.SetTimeZone(zone);
    // The step depends only on the font and the scale and stays as it is; the midnight that the
    // ticks align to may have moved with the zone.
    AlignFirstTick();
}

int tTimeScale::TimeToX(const CtTime& time) const
{
    if (time.IsUnset() || m_viewStart.IsUnset()) {
        return kLeftmostX;
    }
    const double x = SecondsBetween(m_viewStart, time) * m_pixelsPerSecond;
    // Clamped in double: the conversion of a far time must not overflow.
    if (!(x > kLeftmostX)) {
        return kLeftmostX;
    }
    if (x >= static_cast<double>(kRightmostX)) {
        return kRightmostX;
    }
    // Truncates toward zero, so a time less than a pixel before the view start also gives 0.
    return static_cast<int>(x);
}

QString tTimeScale::LabelText(const CtTime& tick) const
{
    const bool midnight = m_zone.ToZone(tick).GetTimeOfDay().GetTicks() == 0;
    return midnight ? m_dateLabel.FormatValue(tick) : m_timeLabel.FormatValue(tick);
}

const tTimeScale::tShapedText& tTimeScale::Shaped(const QString& text) const
{
    // The labels of a few views; more are made again when needed.
    constexpr qsizetype kMostTexts = 512;
    if (const auto found = m_shaped.constFind(text); found != m_shaped.constEnd()) {
        return *found;
    }
    // The whole cache is emptied at the limit, and an insertion may move entries, so a returned
    // reference is good only until the next call; DrawText uses it at once.
    if (m_shaped.size() >= kMostTexts) {
        m_shaped.clear();
    }
    QTextLayout layout(text, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    tShapedText shaped;
    if (line.isValid()) {
        line.setLineWidth(1e6);
        shaped.ascent = line.ascent();
    }
    layout.endLayout();
    if (line.isValid()) {
        shaped.runs = line.glyphRuns();
    }
    return *m_shaped.insert(text, shaped);
}

void tTimeScale::DrawText(QPainter& painter, const QPoint& baseline, const QString& text) const
{
    const tShapedText& shaped = Shaped(text);
    // Glyph positions in a run count from the top of the line, so the origin is raised by the
    // ascent to bring the baseline to the given point.
    const QPointF origin(baseline.x(), baseline.y() - shaped.ascent);
    for (const QGlyphRun& run : shaped.runs) {
        painter.drawGlyphRun(origin, run);
    }
}

void tTimeScale::Draw(QPainter& painter, int clientWidth) const
{
    painter.save();
    const QColor text =
        QColor::fromRgb(plat::ColorRefToQRgb(plat::GetSysColor(plat::kColorWindowText)));
    painter.setPen(QPen(text, 1));
    painter.setFont(m_font);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const auto marker = [&](const CtTime& time, const QString& caption) {
        if (time.IsUnset()) {
            return;
        }
        const int x = TimeToX(time);
        DrawText(painter, QPoint(x, m_axisY - 1 - QFontMetrics(m_font).descent()), caption);
        painter.drawLine(x, m_axisY - m_startTickHeight, x, m_axisY);
    };
    marker(m_rangeStart, m_startCaption);
    marker(m_rangeEnd, m_endCaption);
    painter.drawLine(0, m_axisY, clientWidth, m_axisY);

    if (m_firstTick.IsSet()) {
        const tStep& step = kSteps[m_step];
        const CtTimeSpan sub =
            CtTimeSpan::FromTicks(step.seconds * kTicksPerSecond / step.divisions);
        const int descent = QFontMetrics(m_font).descent();
        CtTime t = m_firstTick;
        int x = TimeToX(t);
        while (x <= clientWidth) {
            DrawText(painter, QPoint(x, m_labelBaseLine - descent), LabelText(t));
            painter.drawLine(x, m_axisY + m_majorTickLength, x, m_axisY);
            // The minor loop moves t itself: a 3600-second step with 6 divisions makes five moves
            // of 600 seconds here, and the sixth, below, lands on the next major tick.
            for (int minor = 1; minor < step.divisions; ++minor) {
                t += sub;
                x = TimeToX(t);
                painter.drawLine(x, m_axisY + m_minorTickLength, x, m_axisY);
            }
            t += sub;
            const int next = TimeToX(t);
            if (next <= x) {
                break;  // a clamped far time: nothing more to the right
            }
            x = next;
        }
    }
    painter.restore();
}

int tTimeScale::PictureTop() const
{
    // The captions stand on the axis, a font's height tall.
    return m_axisY - m_startTickHeight - 2 * m_fontHeight;
}

// At font height 13 the picture spans from row 91 - 2 - 26 = 63 to row 111 + 13 = 124, 61 rows in
// all.
int tTimeScale::PictureBottom() const
{
    return m_labelBaseLine + m_fontHeight;
}

void tTimeScale::Paint(QPainter& painter, int clientWidth) const
{
    const QRgb colour = plat::ColorRefToQRgb(plat::GetSysColor(plat::kColorWindowText));
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const int top = PictureTop();
    const int height = PictureBottom() - top;
    if (clientWidth <= 0 || height <= 0) {
        return;
    }
    // Only the width, colour and pixel ratio are compared, since the setters null the picture for
    // the other inputs.
    if (m_picture.isNull() || m_pictureWidth != clientWidth || m_pictureColour != colour
        || m_picture.devicePixelRatio() != ratio) {
        m_picture = QImage(QSize(clientWidth, height) * ratio, QImage::Format_ARGB32_Premultiplied);
        m_picture.setDevicePixelRatio(ratio);
        m_picture.fill(Qt::transparent);
        QPainter strip(&m_picture);
        // Brings row `top` of the client area to the image's first row; drawImage below puts the
        // strip back at that height.
        strip.translate(0, -top);
        Draw(strip, clientWidth);
        m_pictureWidth = clientWidth;
        m_pictureColour = colour;
    }
    painter.drawImage(QPoint(0, top), m_picture);
}
