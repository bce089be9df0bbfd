#pragma once

namespace plat {

/// Sizes the window system reports by index.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CYFRAME = 33;

/// The value of a system size; 0 for an index this layer does not keep.
/// The frame sizes are 4 pixels, the thickness of a sizing border, unless a
/// test set another value. The screen sizes are the primary screen's in
/// device pixels, 0 without a screen; user-interface thread.
[[nodiscard]] int GetSystemMetrics(int index);

/// Sets the frame sizes (both axes) that GetSystemMetrics answers while it
/// lives and puts back the ones before when it ends; tests use it.
/// User-interface thread.
class FrameMetricsScope
{
public:
    FrameMetricsScope(int x, int y);
    ~FrameMetricsScope();

    FrameMetricsScope(const FrameMetricsScope&) = delete;
    FrameMetricsScope& operator=(const FrameMetricsScope&) = delete;

private:
    int m_previousX;
    int m_previousY;
};

}  // namespace plat
