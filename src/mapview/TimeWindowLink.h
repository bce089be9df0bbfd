#pragma once

/// The time lines' window as the map's go-to dialog reaches it: before the
/// dialog moves the map it keeps the time lines' window as their one step
/// back too, so that the two previous windows stay together. The time-line
/// settings implement it; the map's code finds them through the settings
/// hub. User-interface thread.
class tTimeWindowLink
{
public:
    virtual ~tTimeWindowLink() = default;

    /// The current window becomes the previous one; listeners are told.
    virtual void SavePreviousWindow() = 0;

protected:
    tTimeWindowLink() = default;
    tTimeWindowLink(const tTimeWindowLink&) = default;
    tTimeWindowLink& operator=(const tTimeWindowLink&) = default;
};
