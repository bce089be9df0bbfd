#pragma once

#include "comui/time/Time.h"
#include "comui/time/TimeSpan.h"
#include "comui/time/TimeZone.h"
#include "comui/time/TimeZoneRule.h"
#include "core/notify/EventNotifier.h"

#include <cstdint>
#include <functional>
#include <optional>

class CtRegistry;

/// The program's own time zone, the "local time" of the survey, which need
/// not be the computer's. It is kept in the registry section
/// "Common\Time Zone" and, shared with the suite, as "timezone" in section
/// "PROJMAN" of "korvsurv.ini" in the Windows folder; the INI entry wins.
///
/// Its event is one byte: 1, the zone changed. User-interface thread.
class CTimeManager : public tEventNotifier<std::uint8_t>
{
public:
    /// The computer's offset in minutes at this moment (UTC = local + bias),
    /// or nothing when it cannot be told.
    using tBiasSource = std::function<std::optional<int>()>;

    /// What the start-up check asks of the user interface.
    class tStartupUi
    {
    public:
        virtual ~tStartupUi() = default;
        /// A yes/no question with the text of a string id; true for Yes.
        virtual bool AskYesNo(int stringId) = 0;
        /// Runs the zone list dialog modally.
        virtual void RunZoneList(bool firstRun) = 0;
        /// Whether the program is asked to end: the question or the list
        /// it ended was not the user's answer, and the check notes nothing.
        [[nodiscard]] virtual bool IsEnding() const { return false; }
    };

    /// Without a registry helper, Load and Save do nothing.
    explicit CTimeManager(CtRegistry* registry);
    ~CTimeManager() override;

    /// The computer's bias from its own zone now.
    [[nodiscard]] static std::optional<int> GetSystemBias();
    /// Replaces the bias source (tests).
    void SetBiasSource(tBiasSource source) { m_biasSource = std::move(source); }
    /// Replaces the computer's zone rules (tests).
    void SetLocalRule(const CtTimeZoneRule& rule) { m_rule = rule; }

    void Load();
    /// Writes the zone to the registry and the INI file; nothing while no
    /// zone is known.
    void Save();
    void StartupCheck(tStartupUi& ui);

    [[nodiscard]] CtTime GetLocalNow() const;
    /// The program's "now": the computer's clock in the zone.
    [[nodiscard]] CtTime GetNow() const;
    [[nodiscard]] CtTime LocalToZone(const CtTime& local) const;
    [[nodiscard]] CtTime ZoneToLocal(const CtTime& zoneTime) const;
    /// The time plus the zone's offset.
    [[nodiscard]] CtTime AddZoneOffset(const CtTime& time) const;
    [[nodiscard]] CtTime ConvertWithOffset(const CtTime& time) const;

    [[nodiscard]] CtTimeZone GetTimeZone() const { return m_zone; }
    /// Replaces, saves and notifies when name or offset differ; a zone with
    /// an offset is from then on a known zone.
    void SetTimeZone(const CtTimeZone& zone);

    [[nodiscard]] bool IsZoneKnown() const { return m_zoneKnown; }
    [[nodiscard]] int GetLastSystemOffset() const { return m_lastSystemOffset; }
    [[nodiscard]] bool HasNoStoredOffset() const { return m_noStoredOffset; }

private:
    CtRegistry* m_registry;
    CtTimeZone m_zone;
    int m_lastSystemOffset = 0;
    bool m_zoneKnown = false;
    CtTimeZoneRule m_rule;
    bool m_noStoredOffset = false;
    tBiasSource m_biasSource;
};

/// The text of an offset in the INI entry: decimal hours without a unit.
[[nodiscard]] QString FormatIniOffset(const CtTimeSpan& offset);
/// Reads an INI offset: decimal hours with ".", "," or ":" as separator.
[[nodiscard]] CtTimeSpan ParseIniOffset(const QString& text);
