/*
 * Holds the scroll value in seconds and derives the thumb position from it. SetRange and the step
 * codes go through SetValue, which clamps the value and recomputes the position; only a dropped
 * thumb works the other way, from position to value.
 */
#include "views/timeline/TimeScrollBar.h"

#include <algorithm>
#include <cmath>

void tTimeScrollBar::SetRange(double minimum, double maximum, double lineStep, double pageStep)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum)) {
        return;
    }
    m_minimum = minimum;
    // Keeps the bounds in order, as std::clamp in SetValue needs.
    m_maximum = std::max(minimum, maximum);
    m_lineStep = std::isfinite(lineStep) ? lineStep : 0.0;
    m_pageStep = std::isfinite(pageStep) ? pageStep : 0.0;
    SetValue(m_value);
}

void tTimeScrollBar::SetValue(double value)
{
    if (!std::isfinite(value)) {
        value = m_minimum;
    }
    m_value = std::clamp(value, m_minimum, m_maximum);
    const double width = m_maximum - m_minimum;
    m_position = width > 0.0
                     ? static_cast<int>(std::clamp((m_value - m_minimum) * kPositions / width, 0.0,
                                                   static_cast<double>(kPositions)))
                     : 0;
}

bool tTimeScrollBar::Scroll(int code, int thumb)
{
    switch (code) {
    case kLineLeft:
        SetValue(m_value - m_lineStep);
        return true;
    case kLineRight:
        SetValue(m_value + m_lineStep);
        return true;
    case kPageLeft:
        SetValue(m_value - m_pageStep);
        return true;
    case kPageRight:
        SetValue(m_value + m_pageStep);
        return true;
    case kThumbPosition: {
        const int position = std::clamp(thumb, 0, kPositions);
        // Position 2500 in a range of 0 to 3600 gives 900. SetValue is bypassed so that its
        // truncation can't move the thumb off the position it was dropped at.
        m_value = m_minimum + (m_maximum - m_minimum) * position * 0.0001;
        m_position = position;
        return true;
    }
    case kThumbTrack:
        return false;
    case kLeft:
        SetValue(m_minimum);
        return true;
    case kRight:
        SetValue(m_maximum);
        return true;
    default:
        SetValue(m_value);
        return true;
    }
}
