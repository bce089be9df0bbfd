/*
 * Keeps the program's time zone in step between the registry, the INI file and memory, and
 * converts times between that zone and the computer's. Load reads the registry first and then lets
 * a usable INI entry replace it through SetTimeZone, which saves to both stores and notifies.
 * StartupCheck belongs after Load, since it compares the zone found there with the computer's
 * present offset. Zone offsets and biases have opposite signs throughout.
 */
#include "core/settings/TimeManager.h"

#include "comui/app/Registry.h"
#include "comui/fields/FormatSettings.h"
#include "comui/fields/TimeSpanField.h"
#include "platform/kernel/Profile.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>

namespace {

const QString kSection = QStringLiteral("Common\\Time Zone");
const QString kName = QStringLiteral("Local time name");
const QString kOffset = QStringLiteral("Local time offset");
const QString kLastOffset = QStringLiteral("Last system time offset");
const QString kIniFile = QStringLiteral("korvsurv.ini");
const QString kIniSection = QStringLiteral("PROJMAN");
const QString kIniKey = QStringLiteral("timezone");
// Passed as the default when reading, so getting it back means that no offset is stored.
constexpr double kUnsetDouble = 1e308;
constexpr double kHoursPerSecond = 0.0002777777777777778;

// Formatting and parsing share this one field setup, so text written by Save can be read again by
// Load.
CtTimeSpanField MakeIniField()
{
    CtTimeSpanField field;
    field.SetUnitText(QStringLiteral("h"));
    field.SetOption(CtTimeSpanField::kSigned);
    field.SetOption(CtTimeSpanField::kNoUnitText);
    field.SetSymbolList(CtFormatSettings::kAcceptedSeparators, QStringLiteral(".\n,\n:"));
    return field;
}

}  // namespace

QString FormatIniOffset(const CtTimeSpan& offset)
{
    return MakeIniField().FormatValue(offset);
}

CtTimeSpan ParseIniOffset(const QString& text)
{
    CtTimeSpanField field = MakeIniField();
    // Empty or unreadable text gives an unset span, not zero, which lets Load fall back to the
    // registry's offset.
    if (text.isEmpty() || !field.SetText(text)) {
        return {};
    }
    return field.GetSpan();
}

CTimeManager::CTimeManager(CtRegistry* registry)
    : m_registry(registry)
    , m_biasSource(&CTimeManager::GetSystemBias)
{}

CTimeManager::~CTimeManager() = default;

std::optional<int> CTimeManager::GetSystemBias()
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone.isValid()) {
        return std::nullopt;
    }
    // Qt counts seconds east of UTC, the bias counts minutes the other way: 19800 seconds
    // (UTC+5:30) gives -330.
    return -zone.offsetFromUtc(QDateTime::currentDateTimeUtc()) / 60;
}

void CTimeManager::Load()
{
    if (!m_registry) {
        return;
    }
    m_zoneKnown = false;
    const QString name = m_registry->GetString(kSection, kName, QString());
    const double hours = m_registry->GetDouble(kSection, kOffset, kUnsetDouble);
    CtTimeSpan storedOffset;
    if (hours != kUnsetDouble && std::isfinite(hours)) {
        storedOffset = CtTimeSpan::FromSeconds(hours * 3600.0);
    }
    if (storedOffset.IsSet()) {
        // Assigned directly, so a zone found in the registry is neither saved again nor notified.
        m_zone = CtTimeZone(name, storedOffset);
        m_zoneKnown = true;
        m_lastSystemOffset = m_registry->GetInt(kSection, kLastOffset, 0);
        m_noStoredOffset = false;
    } else {
        m_noStoredOffset = true;
    }

    const QString entry = plat::GetProfileString(kIniFile, kIniSection, kIniKey, QString(), 64);
    const qsizetype colon = entry.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        return;
    }
    const QString iniName = entry.left(colon).trimmed();
    // The split is at the first colon, so the offset may contain one itself: "Site : 5:30" gives
    // the name "Site" and the offset text "5:30".
    CtTimeSpan offset = ParseIniOffset(entry.mid(colon + 1).trimmed());
    if (offset.IsUnset()) {
        offset = storedOffset;
    }
    if (offset.IsUnset()) {
        return;  // an entry without a usable offset names no zone
    }
    // Set here because SetTimeZone returns before it touches the flag when the entry equals the
    // zone already held.
    m_zoneKnown = true;
    SetTimeZone(CtTimeZone(iniName, offset));
}

void CTimeManager::Save()
{
    // Without a zone there is nothing to keep, and an unset offset is never
    // written.
    if (!m_registry || !m_zoneKnown || !m_zone.HasOffset()) {
        return;
    }
    // A value that cannot be written stays pending in the store and is
    // written, or reported, by the settings save at exit.
    (void)m_registry->SetString(kSection, kName, m_zone.GetName());
    (void)m_registry->SetDouble(kSection, kOffset,
                                m_zone.GetOffset().GetSeconds() * kHoursPerSecond);
    (void)m_registry->Flush();
    (void)plat::WriteProfileString(kIniFile, kIniSection, kIniKey,
                                   m_zone.GetName() + QStringLiteral(" : ")
                                       + FormatIniOffset(m_zone.GetOffset()));
}

void CTimeManager::StartupCheck(tStartupUi& ui)
{
    const std::optional<int> bias = m_biasSource ? m_biasSource() : std::nullopt;
    if (!bias) {
        return;
    }
    if (!m_zoneKnown) {
        ui.RunZoneList(true);
    } else {
        const auto zoneMinutes = static_cast<int>(m_zone.GetOffset().GetWholeMinutes());
        // A zone of +120 minutes matches a bias of -120.
        if (*bias != -zoneMinutes) {
            // This difference was already put to the user at an earlier start. Example with the
            // zone at +120: a bias of -60 is asked about once and noted. When the bias becomes
            // -120 it matches and is noted, so a later return to -60 is asked about again.
            if (*bias == m_lastSystemOffset) {
                return;
            }
            if (ui.AskYesNo(m_noStoredOffset ? 7472 : 7450)) {
                ui.RunZoneList(false);
            }
        }
    }
    // Unanswered, the question comes again at the next start.
    if (ui.IsEnding()) {
        return;
    }
    // Noted after Yes as well as No, so either answer silences the question until the bias
    // changes.
    if (*bias != m_lastSystemOffset) {
        m_lastSystemOffset = *bias;
        if (m_registry) {
            (void)m_registry->SetInt(kSection, kLastOffset, m_lastSystemOffset);
        }
    }
}

CtTime CTimeManager::GetLocalNow() const
{
    return m_rule.GetLocalNow();
}

CtTime CTimeManager::GetNow() const
{
    return LocalToZone(GetLocalNow());
}

CtTime CTimeManager::LocalToZone(const CtTime& local) const
{
    return m_zone.LocalToZone(local, m_rule);
}

CtTime CTimeManager::ZoneToLocal(const CtTime& zoneTime) const
{
    return m_zone.ZoneToLocal(zoneTime, m_rule);
}

CtTime CTimeManager::AddZoneOffset(const CtTime& time) const
{
    return m_zone.HasOffset() ? time + m_zone.GetOffset() : time;
}

// For a time in UTC, adding the offset gives zone time, which is then converted to the computer's
// local time: 10:00 with a zone of +2 h becomes 12:00 first.
CtTime CTimeManager::ConvertWithOffset(const CtTime& time) const
{
    return ZoneToLocal(AddZoneOffset(time));
}

void CTimeManager::SetTimeZone(const CtTimeZone& zone)
{
    if (zone.GetName() == m_zone.GetName() && zone.GetOffset() == m_zone.GetOffset()) {
        return;
    }
    m_zone = zone;
    // Must precede Save, which writes nothing while no zone is known. A zone without an offset
    // does not clear the flag.
    m_zoneKnown = m_zoneKnown || zone.HasOffset();
    Save();
    Notify(1);
}
