#pragma once

#include "core/notify/EventNotifier.h"
#include "core/settings/CommonSettings.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Unset.h"

#include <QString>

#include <array>
#include <cstdint>

/// What other windows know of the Map window without talking to it: scale
/// and visible ground width (the caption), the centre, whether the map
/// follows the selected point and has data, the lock that dialogs hold while
/// they take positions from the map, the view before the last interactive
/// change (Zoom Previous) and the print layout's grid switches. Made by the
/// settings hub at start-up with its defaults, never stored.
///
/// Subscribers get 16-bit event codes; writing a plain field sends nothing
/// (the writer notifies). User-interface thread.
class tMapState
    : public tCommonSettings::tOwnedGroup
    , public tEventNotifier<std::uint16_t>
{
public:
    /// The view changed through SwapWithPrevious or the follow mode.
    static constexpr std::uint16_t kViewChanged = 1;
    /// The lock count went from 0 to 1 or from 1 to 0.
    static constexpr std::uint16_t kLockChanged = 2;
    /// hasData changed (the Map view sets it and sends this).
    static constexpr std::uint16_t kDataChanged = 4;
    /// hasPrevious may have changed.
    static constexpr std::uint16_t kPreviousChanged = 8;

    /// The map follows the selected point.
    static constexpr std::int32_t kFollow = 0;
    /// The map stays where the user put it.
    static constexpr std::int32_t kFree = 2;

    using tCentre = std::array<double, 3>;

    tMapState() = default;

    /// The settings hub's maker of the map state, registered by the
    /// application for its run (tCommonSettings::tMakerScope).
    [[nodiscard]] static tCommonSettings::tGroupMaker SettingsMaker();

    void BeginUpdate();
    void EndUpdate();
    [[nodiscard]] std::int32_t GetLockCount() const { return m_lockCount; }

    /// Keeps the current view as the previous one when centre and scale are
    /// known, else forgets it; event 8 either way.
    void SavePrevious();
    /// Exchanges the view with the previous one (a second call comes back);
    /// events 1 and 8. Nothing without a previous view.
    void SwapWithPrevious();
    void ClearPrevious();

    /// The follow command: the view is kept as previous, follow becomes free
    /// and anything else follow; event 1. Checked while following.
    void ToggleFollowMode();

    [[nodiscard]] double GetScale() const { return m_scale; }
    void SetScale(double scale)
    {
        plat::AssertUiThread();
        m_scale = scale;
    }
    [[nodiscard]] double GetGroundWidth() const { return m_groundWidth; }
    void SetGroundWidth(double width)
    {
        plat::AssertUiThread();
        m_groundWidth = width;
    }
    [[nodiscard]] const tCentre& GetCentre() const { return m_centre; }
    void SetCentre(const tCentre& centre)
    {
        plat::AssertUiThread();
        m_centre = centre;
    }
    [[nodiscard]] std::int32_t GetFollowMode() const { return m_followMode; }
    void SetFollowMode(std::int32_t mode)
    {
        plat::AssertUiThread();
        m_followMode = mode;
    }
    [[nodiscard]] bool HasData() const { return m_hasData; }
    void SetHasData(bool hasData)
    {
        plat::AssertUiThread();
        m_hasData = hasData;
    }
    [[nodiscard]] double GetKeepInViewFactor() const { return m_keepInViewFactor; }
    void SetKeepInViewFactor(double factor)
    {
        plat::AssertUiThread();
        m_keepInViewFactor = factor;
    }
    [[nodiscard]] bool HasPrevious() const { return m_hasPrevious; }
    [[nodiscard]] double GetPreviousScale() const { return m_previousScale; }
    [[nodiscard]] double GetPreviousGroundWidth() const { return m_previousGroundWidth; }
    [[nodiscard]] const tCentre& GetPreviousCentre() const { return m_previousCentre; }
    [[nodiscard]] std::int32_t GetPreviousFollowMode() const { return m_previousFollowMode; }
    [[nodiscard]] const QString& GetCaption() const { return m_caption; }
    void SetCaption(const QString& caption)
    {
        plat::AssertUiThread();
        m_caption = caption;
    }

    [[nodiscard]] bool GetGridTicks() const { return m_gridTicks; }
    void SetGridTicks(bool on)
    {
        plat::AssertUiThread();
        m_gridTicks = on;
    }
    [[nodiscard]] bool GetGridCrosses() const { return m_gridCrosses; }
    void SetGridCrosses(bool on)
    {
        plat::AssertUiThread();
        m_gridCrosses = on;
    }
    [[nodiscard]] bool GetGraticuleCrosses() const { return m_graticuleCrosses; }
    void SetGraticuleCrosses(bool on)
    {
        plat::AssertUiThread();
        m_graticuleCrosses = on;
    }
    [[nodiscard]] bool GetGraticuleTicks() const { return m_graticuleTicks; }
    void SetGraticuleTicks(bool on)
    {
        plat::AssertUiThread();
        m_graticuleTicks = on;
    }
    [[nodiscard]] std::int32_t GetValue() const { return m_value; }
    void SetValue(std::int32_t value)
    {
        plat::AssertUiThread();
        m_value = value;
    }

private:
    double m_scale = 10000.0;
    double m_groundWidth = 1000.0;
    tCentre m_centre{kUnset, kUnset, kUnset};
    std::int32_t m_followMode = kFree;
    std::int32_t m_lockCount = 0;
    bool m_hasData = false;
    double m_keepInViewFactor = 0.9;
    bool m_hasPrevious = false;
    double m_previousScale = 10000.0;
    double m_previousGroundWidth = 1000.0;
    tCentre m_previousCentre{kUnset, kUnset, kUnset};
    std::int32_t m_previousFollowMode = kFree;
    QString m_caption;
    bool m_gridTicks = true;
    bool m_gridCrosses = true;
    bool m_graticuleCrosses = false;
    bool m_graticuleTicks = false;
    std::int32_t m_value = 100;
};

/// The program's map state, which the settings hub made when it loaded its
/// groups; null without a hub or when the maker was not registered.
[[nodiscard]] tMapState* GetMapState();
