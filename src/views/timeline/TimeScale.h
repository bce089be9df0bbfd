#pragma once

#include "comui/fields/DateTimeField.h"
#include "comui/time/Time.h"
#include "comui/time/TimeSpan.h"
#include "comui/time/TimeZone.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>

class QPainter;
class QPoint;

/// The time axis strip at the bottom of a time line: the axis, major ticks
/// with labels (the time, "HH:mm", or at the zone's midnight the date,
/// "dd.MM.yyyy"), minor ticks, and the data file's start and end markers.
///
/// Times are instants (what the data file stores): the view start, the
/// markers and x are never shifted by the zone; the zone enters only where a
/// time becomes text or a tick is placed at the zone's midnight, so that a
/// zone change moves labels, never bars. User-interface thread.
class tTimeScale
{
public:
    /// Seconds of each tick step and its minor divisions, smallest first.
    struct tStep
    {
        std::int64_t seconds;
        int divisions;
    };
    static constexpr int kStepCount = 21;
    static const tStep kSteps[kStepCount];
    /// Pixels of a time that lies far to the left, and far to the right.
    static constexpr int kLeftmostX = -1023;
    static constexpr int kRightmostX = 2147483647;

    /// `logPixels` is the device's pixels per inch; `now` the first view
    /// start.
    tTimeScale(const QFont& font, int logPixels, const CtTimeZone& zone, const CtTime& now);

    /// The font's height, average character width and the pixels of the
    /// wider sample label (0: the characters alone count), as the
    /// constructor sets them from the font; tests set round figures.
    void SetFontMetrics(int height, int averageCharWidth, int labelWidth = 0);
    [[nodiscard]] int GetFontHeight() const { return m_fontHeight; }
    [[nodiscard]] const QFont& GetFont() const { return m_font; }

    void SetViewStart(const CtTime& start);
    [[nodiscard]] const CtTime& GetViewStart() const { return m_viewStart; }
    /// Metres of screen per second of time.
    void SetScale(double metresPerSecond);
    [[nodiscard]] double GetPixelsPerSecond() const { return m_pixelsPerSecond; }
    [[nodiscard]] double GetMetresPerPixel() const { return m_metresPerPixel; }
    void SetRangeStart(const CtTime& time);
    void SetRangeEnd(const CtTime& time);
    [[nodiscard]] const CtTime& GetRangeEnd() const { return m_rangeEnd; }
    void SetStartCaption(const QString& text);
    void SetEndCaption(const QString& text);
    /// Pixels of the end caption in the scale's font.
    [[nodiscard]] int GetEndCaptionWidth() const;
    /// The program's zone changed: the labels take it.
    void OnTimeZoneChanged(const CtTimeZone& zone);
    [[nodiscard]] const CtTimeZone& GetTimeZone() const { return m_zone; }

    [[nodiscard]] const CtTime& GetFirstTick() const { return m_firstTick; }
    [[nodiscard]] const tStep& GetStep() const { return kSteps[m_step]; }
    /// Characters of the longer label.
    [[nodiscard]] int GetLabelLength() const { return m_labelLength; }

    /// Pixels from the view start, truncated and clamped to kLeftmostX ..
    /// kRightmostX (kLeftmostX for an unset time).
    [[nodiscard]] int TimeToX(const CtTime& time) const;
    /// The label of a tick: the date at the zone's midnight, else the time.
    [[nodiscard]] QString LabelText(const CtTime& tick) const;

    /// Pixels from the top of the client area.
    [[nodiscard]] int GetAxisY() const { return m_axisY; }
    [[nodiscard]] int GetLabelBaseLine() const { return m_labelBaseLine; }
    /// The strip's height for a font height: 3 x height + 3.
    [[nodiscard]] static int StripHeight(int fontHeight) { return 3 * fontHeight + 3; }

    /// Paints the strip in the window-text colour over a client area of the
    /// width.
    void Draw(QPainter& painter, int clientWidth) const;
    /// What Draw paints, from a picture of the strip that is drawn again
    /// only once the scale, the width, the colour or the device's pixel
    /// ratio changed: a window that shows new bars under the same times
    /// does not lay its labels out again.
    void Paint(QPainter& painter, int clientWidth) const;

private:
    /// A text laid out in the scale's font: its glyphs, and the line's
    /// ascent above the baseline.
    struct tShapedText
    {
        QList<QGlyphRun> runs;
        qreal ascent = 0.0;
    };
    /// The text's layout, made the first time the text is drawn: every
    /// paint draws the same labels, and laying text out is most of the
    /// work of drawing it.
    [[nodiscard]] const tShapedText& Shaped(const QString& text) const;
    /// The text with its baseline's left end at the point, as
    /// QPainter::drawText draws it.
    void DrawText(QPainter& painter, const QPoint& baseline, const QString& text) const;

    /// Rows of the client area the strip's picture holds: every row Draw
    /// can reach, with a font's height to spare above and below.
    [[nodiscard]] int PictureTop() const;
    [[nodiscard]] int PictureBottom() const;
    void ChooseStep();
    void AlignFirstTick();
    void UpdateSizes();

    QFont m_font;
    double m_metresPerPixel;
    CtTimeZone m_zone;
    CtDateTimeField m_timeLabel;
    CtDateTimeField m_dateLabel;
    int m_labelLength = 0;
    CtTime m_viewStart;
    double m_pixelsPerSecond = 1.0;
    CtTime m_rangeStart;
    QString m_startCaption;
    CtTime m_rangeEnd;
    QString m_endCaption;
    int m_fontHeight = 13;
    int m_averageCharWidth = 6;
    int m_labelWidth = 0;
    int m_startTickHeight = 2;
    int m_minorTickLength = 3;
    int m_majorTickLength = 6;
    int m_labelBaseLine = 0;
    int m_axisY = 0;
    CtTime m_firstTick;
    int m_step = 0;
    mutable QHash<QString, tShapedText> m_shaped;  // the layouts drawn so far
    /// The strip as Draw last painted it, transparent around; null when a
    /// change left it behind.
    mutable QImage m_picture;
    mutable int m_pictureWidth = 0;
    mutable QRgb m_pictureColour = 0;
};
