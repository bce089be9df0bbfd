#pragma once

#include "comui/time/Time.h"
#include "core/notify/EventNotifier.h"
#include "core/settings/CommonSettings.h"
#include "mapview/TimeWindowLink.h"

#include <cstdint>

/// The program-wide window of the time lines onto time: the scale (metres
/// of screen per second), the time at the left edge, a mode carried with
/// them, and one step of history, the previous window. Made by the settings
/// hub with its defaults at start-up and never stored. Its event is the
/// change flags collected since the last NotifyChanges. User-interface
/// thread.
class tTimeLineSettings
    : public tCommonSettings::tOwnedGroup
    , public tEventNotifier<std::uint16_t>
    , public tTimeWindowLink
{
public:
    static constexpr std::uint16_t kScaleChanged = 1;
    static constexpr std::uint16_t kStartChanged = 2;
    static constexpr std::uint16_t kModeChanged = 4;
    static constexpr std::uint16_t kPreviousChanged = 8;
    static constexpr double kDefaultScale = 1.0 / 3000.0;

    tTimeLineSettings() = default;

    /// The settings hub's maker, registered by the application for its run
    /// (tCommonSettings::tMakerScope with tUpperGroupKind::kTimeLine).
    [[nodiscard]] static tCommonSettings::tGroupMaker SettingsMaker();

    /// The collected flags as one event, then none; nothing without flags.
    void NotifyChanges();
    [[nodiscard]] std::uint16_t GetChangeFlags() const { return m_changes; }

    [[nodiscard]] double GetScale() const { return m_scale; }
    /// Raises kScaleChanged; the caller notifies.
    void SetScale(double scale);
    [[nodiscard]] CtTime GetStart() const { return m_start; }
    /// Raises kStartChanged; the caller notifies.
    void SetStart(const CtTime& start);
    [[nodiscard]] std::int32_t GetMode() const { return m_mode; }

    /// The current window becomes the previous one.
    void SavePrevious();
    /// SavePrevious, then NotifyChanges: the map's go-to dialog keeps the
    /// time lines' window with the map's.
    void SavePreviousWindow() override;
    [[nodiscard]] bool HasPrevious() const { return m_hasPrevious; }
    /// Exchanges the current and the previous window; nothing without one.
    void SwapPrevious();
    void ClearPrevious();

private:
    std::uint16_t m_changes = 0;
    double m_scale = kDefaultScale;
    CtTime m_start;
    std::int32_t m_mode = 2;
    bool m_hasPrevious = false;
    double m_previousScale = kDefaultScale;
    CtTime m_previousStart;
    std::int32_t m_previousMode = 2;
};

/// The program's time-line settings, which the settings hub made when it
/// loaded its groups; null without a hub or when the maker was not
/// registered.
[[nodiscard]] tTimeLineSettings* GetTimeLineSettings();
