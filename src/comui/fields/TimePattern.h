#pragma once

#include <QString>
#include <QStringView>

#include <vector>

/// The patterns of the date-time and time-span fields: runs of one pattern
/// letter are fields ("yyyy", "MM", "HH", "nnn"); text in single quotes is
/// written as it stands ("h'h'" writes 5h), a doubled quote is one quote;
/// every other character is written as it stands.
namespace timepattern {

struct Token
{
    char16_t letter = 0;  ///< 0 for literal text
    int width = 0;        ///< length of the letter run
    QString literal;
};

/// Splits a pattern; letters not in 'letters' count as literal text.
[[nodiscard]] std::vector<Token> Tokenize(const QString& pattern, QStringView letters);

/// Whether a token holds a number: not literal text, not the day-half mark
/// 't', and with dateNames not the month and day names ("MMM", "dddd").
[[nodiscard]] bool IsNumeric(const Token& token, bool dateNames);

/// Whether what a token writes may start with a digit: a numeric token, or
/// literal text that begins with one. A token written with a varying number
/// of digits must not be followed by such a token, or its digits could not
/// be told apart from the next ones when the text is read back.
[[nodiscard]] bool MayStartWithDigit(const Token& token, bool dateNames);

/// Matches literal text at the start of a text: a blank in the literal
/// matches any run of blanks (or none), other characters match ignoring case.
/// On success the text is advanced past the match.
[[nodiscard]] bool MatchLiteral(QStringView& text, const QString& literal);

/// Reads 1 to maxDigits ASCII digits (exactly maxDigits when 'exact'),
/// advancing the text; false when none (or too few) are there, and for
/// more than 18 digits.
[[nodiscard]] bool ReadDigits(QStringView& text,
                              int maxDigits,
                              bool exact,
                              long long& value,
                              int& digits);

/// The value in decimal, with leading zeros up to the width.
[[nodiscard]] QString Padded(long long value, int width);

/// Ticks (100 ns) of one unit of the last digit of a fraction of a second
/// written with 1 to 7 digits ("nnn": 10000); widths outside are clamped.
[[nodiscard]] long long FractionUnit(int digits);

}  // namespace timepattern
