#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

/// The display symbols of the value fields, by kind: texts the fields write
/// and accept besides digits. A list kind holds its entries separated by line
/// breaks. One object is the library's current settings (Install); a field
/// takes the current settings when it is made and keeps them, so later
/// changes reach only fields made after the next Install.
class CtFormatSettings
{
public:
    enum Kind : int
    {
        kUnsetText = 0,   ///< text of a value that is not set
        kDegreeMark = 1,  ///< after the degrees of an angle
        kMinuteMark = 2,  ///< after the minutes of an angle
        kSecondMark = 3,  ///< after the seconds of an angle
        kNorth = 4,       ///< hemisphere letters of latitudes and longitudes
        kSouth = 5,
        kEast = 6,
        kWest = 7,
        kAm = 8,  ///< day-half marks of the 12-hour clock ("tt")
        kPm = 9,
        kSeparators = 10,          ///< time, decimal and date separator of the program's own texts
        kAcceptedSeparators = 11,  ///< list: the decimal separators a number may be typed with
        kMonthNames = 12,          ///< list: January to December
        kDayNames = 13,            ///< list: Sunday to Saturday
    };
    static constexpr int kKindCount = 14;

    /// The library's built-in symbols (those of its string table).
    CtFormatSettings();

    /// The symbol of a kind; empty for a kind out of range.
    [[nodiscard]] QString GetSymbol(int kind) const;
    void SetSymbol(int kind, const QString& text);

    /// Takes the symbol of a kind from this library's string table. False,
    /// and the symbol kept, when the kind is out of range or the table has no
    /// such string.
    [[nodiscard]] bool SetSymbolId(int kind, int stringId);

    /// The entries of a list kind (empty entries dropped).
    [[nodiscard]] QStringList GetSymbolList(int kind) const;

    /// The user's decimal separator, used only by fields told to use the
    /// user's separators; the locale's when the settings are made.
    [[nodiscard]] const QString& GetUserDecimalSeparator() const { return m_userDecimal; }
    void SetUserDecimalSeparator(const QString& separator) { m_userDecimal = separator; }

    /// The built-in text of a kind.
    [[nodiscard]] static QString GetDefaultSymbol(int kind);

    /// Makes a copy of the settings the library's current ones (of the
    /// installed CtCurrentFormatSettings). Any thread.
    static void Install(const CtFormatSettings& settings);

    /// The current settings (never null). Any thread.
    [[nodiscard]] static std::shared_ptr<const CtFormatSettings> GetCurrent();

private:
    std::array<QString, kKindCount> m_symbols;
    QString m_userDecimal;
};

/// Splits a symbol list at its line breaks, dropping empty entries.
[[nodiscard]] QStringList SplitSymbolList(const QString& list);
