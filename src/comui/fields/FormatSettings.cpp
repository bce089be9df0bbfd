/*
 * Keeps the texts that value fields write and accept as an object of fourteen strings, filled with
 * built-in defaults and changed one at a time through the setters. Changes to such an object stay
 * local until Install copies it into the CtCurrentFormatSettings service, which holds it as an
 * immutable shared snapshot. GetCurrent hands out that snapshot, so its holder keeps reading the
 * same texts however often another one is installed.
 */
#include "comui/fields/FormatSettings.h"

#include "comui/ModuleState.h"
#include "comui/fields/CurrentFormatSettings.h"
#include "platform/kernel/Services.h"

#include <QLocale>

QStringList SplitSymbolList(const QString& list)
{
    return list.split(u'\n', Qt::SkipEmptyParts);
}

// The user's decimal separator follows the system locale, while the symbols start from the same
// fixed texts under every locale.
CtFormatSettings::CtFormatSettings()
    : m_userDecimal(QLocale::system().decimalPoint())
{
    for (int kind = 0; kind < kKindCount; ++kind) {
        m_symbols[static_cast<std::size_t>(kind)] = GetDefaultSymbol(kind);
    }
}

QString CtFormatSettings::GetDefaultSymbol(int kind)
{
    // The same texts as strings 4070 to 4083 of the library's string table.
    switch (kind) {
    case kUnsetText:
        return QStringLiteral("*");
    case kDegreeMark:
        return QStringLiteral("°");
    case kMinuteMark:
        return QStringLiteral("'");
    case kSecondMark:
        return QStringLiteral("\"");
    case kNorth:
        return QStringLiteral("N");
    case kSouth:
        return QStringLiteral("S");
    case kEast:
        return QStringLiteral("E");
    case kWest:
        return QStringLiteral("W");
    case kAm:
        return QStringLiteral("AM");
    case kPm:
        return QStringLiteral("PM");
    case kSeparators:
        return QStringLiteral(":.-");
    case kAcceptedSeparators:
        return QStringLiteral(".");
    case kMonthNames:
        return QStringLiteral("January\nFebruary\nMarch\nApril\nMay\nJune\nJuly\nAugust\n"
                              "September\nOctober\nNovember\nDecember");
    case kDayNames:
        return QStringLiteral("Sunday\nMonday\nTuesday\nWednesday\nThursday\nFriday\nSaturday");
    default:
        return {};
    }
}

QString CtFormatSettings::GetSymbol(int kind) const
{
    if (kind < 0 || kind >= kKindCount) {
        return {};
    }
    return m_symbols[static_cast<std::size_t>(kind)];
}

void CtFormatSettings::SetSymbol(int kind, const QString& text)
{
    if (kind >= 0 && kind < kKindCount) {
        m_symbols[static_cast<std::size_t>(kind)] = text;
    }
}

bool CtFormatSettings::SetSymbolId(int kind, int stringId)
{
    if (kind < 0 || kind >= kKindCount) {
        return false;
    }
    // The local shared_ptr keeps the table alive until its text has been taken, and both tests
    // come before the assignment so that a failed call leaves the old symbol in place.
    const std::shared_ptr<const tStringTable> table =
        CtModuleState::SharedLibrary().GetResourceStrings();
    if (table == nullptr || !table->Contains(stringId)) {
        return false;
    }
    m_symbols[static_cast<std::size_t>(kind)] = table->Get(stringId);
    return true;
}

QStringList CtFormatSettings::GetSymbolList(int kind) const
{
    return SplitSymbolList(GetSymbol(kind));
}

void CtFormatSettings::Install(const CtFormatSettings& settings)
{
    plat::Services::Get<CtCurrentFormatSettings>().Install(settings);
}

std::shared_ptr<const CtFormatSettings> CtFormatSettings::GetCurrent()
{
    return plat::Services::Get<CtCurrentFormatSettings>().Get();
}

// Starts from the built-in settings, so a snapshot exists before the first Install.
CtCurrentFormatSettings::CtCurrentFormatSettings()
    : m_current(std::make_shared<const CtFormatSettings>())
{}

void CtCurrentFormatSettings::Install(const CtFormatSettings& settings)
{
    // Stores a new object rather than changing the held one, which earlier callers may still be
    // reading.
    m_current.store(std::make_shared<const CtFormatSettings>(settings));
}
