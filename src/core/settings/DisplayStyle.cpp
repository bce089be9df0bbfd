/*
 * Loads, changes and saves the display settings shared in one registry section. Load fills the
 * fields directly and so sends no events, while the setters go through Change, which stores a
 * value and notifies only if it differs. Setters do not write to the registry; a change lasts
 * beyond the object only once Save has run.
 */
#include "core/settings/DisplayStyle.h"

#include "comui/app/Registry.h"
#include "core/messages/ResString.h"
#include "platform/kernel/Thread.h"

namespace {

const QString kSection = QStringLiteral("Common\\Style Of Display");

/// A stored letter in upper case; an empty or non-letter value gives the
/// default.
QChar ReadLetter(const CtRegistry& registry, const QString& name, QChar defaultValue)
{
    // A stored 'r' gives 'R', while '7' is no letter and gives the default.
    const QChar letter = registry.GetChar(kSection, name, defaultValue).toUpper();
    return letter.isLetter() ? letter : defaultValue;
}

}  // namespace

tDisplayStyle::tDisplayStyle()
    : m_nullString(LoadResString(6968))
{}

tDisplayStyle::~tDisplayStyle() = default;

void tDisplayStyle::Load(const CtRegistry& registry)
{
    plat::AssertUiThread();
    m_angleFormat = registry.GetInt(kSection, QStringLiteral("Angle format"), 0);
    m_scaleFormat = registry.GetInt(kSection, QStringLiteral("Scale format"), 0);
    // Only a stored 1 means swapped; 0 or 2 gives the normal order, and the next Save then writes
    // 0.
    m_coordinateOrderSwapped =
        registry.GetInt(kSection, QStringLiteral("Coordinate order"), 0) == 1;
    m_timeReference = registry.GetInt(kSection, QStringLiteral("Time reference"), 1);
    m_nullString = registry.GetString(kSection, QStringLiteral("Null string"), LoadResString(6968));
    m_fileNameLetter =
        ReadLetter(registry, QStringLiteral("File name start character"), QLatin1Char('R'));
    m_waypointLetter =
        ReadLetter(registry, QStringLiteral("WP File name start character"), QLatin1Char('W'));
}

bool tDisplayStyle::Save(CtRegistry& registry) const
{
    plat::AssertUiThread();
    bool ok = registry.SetInt(kSection, QStringLiteral("Angle format"), m_angleFormat);
    // The call stands left of && so that it runs even after an earlier failure; the other way
    // round, one failed value would keep all later ones from being written.
    ok = registry.SetInt(kSection, QStringLiteral("Scale format"), m_scaleFormat) && ok;
    ok = registry.SetInt(kSection, QStringLiteral("Coordinate order"),
                         m_coordinateOrderSwapped ? 1 : 0)
         && ok;
    ok = registry.SetInt(kSection, QStringLiteral("Time reference"), m_timeReference) && ok;
    ok = registry.SetString(kSection, QStringLiteral("Null string"), m_nullString) && ok;
    ok = registry.SetChar(kSection, QStringLiteral("File name start character"), m_fileNameLetter)
         && ok;
    ok =
        registry.SetChar(kSection, QStringLiteral("WP File name start character"), m_waypointLetter)
        && ok;
    // Flush also comes first, so the values that did succeed are flushed although the result is
    // false.
    return registry.Flush() && ok;
}

template <class T>
void tDisplayStyle::Change(T& field, const T& value, std::uint16_t bit)
{
    // QString compares by its characters: a null text equals an empty one.
    if (field == value) {
        return;
    }
    // Stored before Notify, so a subscriber that reads the setting in its callback gets the new
    // value.
    field = value;
    Notify(bit);
}

void tDisplayStyle::SetAngleFormat(int format)
{
    // The format is not range-checked here, nor in Load; callers pass one of the known values.
    Change(m_angleFormat, format, kAngleFormatChanged);
}

void tDisplayStyle::SetScaleFormat(int format)
{
    Change(m_scaleFormat, format, kScaleFormatChanged);
}

void tDisplayStyle::SetCoordinateOrderSwapped(bool swapped)
{
    Change(m_coordinateOrderSwapped, swapped, kCoordinateOrderChanged);
}

void tDisplayStyle::SetNullString(const QString& text)
{
    Change(m_nullString, text, kNullStringChanged);
}

void tDisplayStyle::SetWaypointNameLetter(QChar letter)
{
    Change(m_waypointLetter, letter, kWaypointLetterChanged);
}
