#pragma once

#include <cstdint>

/// The horizontal scroll bar of a time line as numbers: a value in seconds
/// after the data file's start between a minimum and a maximum, shown as a
/// position 0 .. 10000, and the scroll codes that move it. The window's
/// scroll bar shows the position and hands back the codes.
class tTimeScrollBar
{
public:
    /// The scroll codes.
    enum tCode : int
    {
        kLineLeft = 0,
        kLineRight = 1,
        kPageLeft = 2,
        kPageRight = 3,
        kThumbPosition = 4,
        kThumbTrack = 5,
        kLeft = 6,
        kRight = 7,
        kEndScroll = 8,
    };
    static constexpr int kPositions = 10000;

    /// Limits and steps in seconds; the value is clamped into the limits.
    void SetRange(double minimum, double maximum, double lineStep, double pageStep);
    /// Clamps the value into the limits and sets the position from it.
    void SetValue(double value);
    [[nodiscard]] double GetValue() const { return m_value; }
    [[nodiscard]] int GetPosition() const { return m_position; }
    [[nodiscard]] double GetMinimum() const { return m_minimum; }
    [[nodiscard]] double GetMaximum() const { return m_maximum; }
    [[nodiscard]] double GetLineStep() const { return m_lineStep; }
    [[nodiscard]] double GetPageStep() const { return m_pageStep; }

    void SetEnabled(bool enabled) { m_enabled = enabled; }
    [[nodiscard]] bool IsEnabled() const { return m_enabled; }

    /// Applies a scroll code (`thumb` is the position of kThumbPosition);
    /// true when the view is to scroll to the new value (all but
    /// kThumbTrack). Codes outside the table set the value again.
    [[nodiscard]] bool Scroll(int code, int thumb);

private:
    double m_minimum = 0.0;
    double m_maximum = 0.0;
    double m_lineStep = 0.0;
    double m_pageStep = 0.0;
    double m_value = 0.0;
    int m_position = 0;
    bool m_enabled = false;
};
