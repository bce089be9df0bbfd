#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <string>

/// Locale-independent number texts of the value fields.
namespace numbertext {

/// Largest number of decimals a field writes.
inline constexpr int kMaxDecimals = 15;

/// The decimal digits of |x|·factor rounded half away from zero to
/// `decimals` decimals (0 to kMaxDecimals), as one integer: "12345" with 2
/// decimals is 123.45. The rounding works on the exact decimal expansion of
/// x (every double is a finite decimal), never on a product in double nor on
/// a shorter decimal form that was itself rounded: the text is the correctly
/// rounded one.
///
/// Digits finer than the double can hold are written as zeros: the number is
/// rounded to the finest power of ten that is coarser than `ulps` units in
/// the last place of x (times factor), then padded. So a text written reads
/// back to a value that writes the same text, as long as reading and the
/// unit conversions between lose fewer than `ulps` units in the last place.
[[nodiscard]] std::string ScaledDigits(double x, int factor, int decimals, int ulps);

/// The same for a value carried with more bits than a double (a double
/// turned into other units): the digits are those of x's own exact
/// expansion, and the finest digit kept is the finest power of ten coarser
/// than `step` (the spacing of the values the text must tell apart, in x's
/// units) times factor.
[[nodiscard]] std::string ScaledDigits(long double x, int factor, int decimals, long double step);

/// Divides a decimal digit string by a small divisor: the quotient (without
/// leading zeros, "0" for none) and the remainder.
[[nodiscard]] std::string DivideDigits(const std::string& digits, int divisor, int& remainder);

/// x with the given decimals (0 to kMaxDecimals), rounded as ScaledDigits
/// says, with the decimal separator given. keepDecimals < 0 keeps every
/// decimal; otherwise trailing zeros are dropped down to keepDecimals
/// decimals (and the separator when none is left). No "-0".
[[nodiscard]] QString FormatFixed(double x,
                                  int decimals,
                                  int keepDecimals,
                                  const QString& separator,
                                  int ulps = 1);

/// Drops the fraction of a text whose decimals are all zeros: "12.00 m"
/// becomes "12 m"; "12.50 m" stays.
void DropZeroFraction(QString& text, const QString& separator);

/// Reads a whole text as a decimal number: an optional sign, digits with at
/// most one of the given decimal separators, optionally an exponent ("e-3").
/// False for anything else, and for numbers that are not finite as doubles.
[[nodiscard]] bool ParseNumber(QStringView text,
                               const QStringList& separators,
                               bool allowExponent,
                               double& value);
/// The same into a long double, for parts of a value that are combined and
/// converted before they become a double.
[[nodiscard]] bool ParseNumber(QStringView text,
                               const QStringList& separators,
                               bool allowExponent,
                               long double& value);

/// Length of the number at the start of text in the form ParseNumber reads
/// (without a sign); 0 when none starts there.
[[nodiscard]] qsizetype ScanNumber(QStringView text,
                                   const QStringList& separators,
                                   bool allowExponent);

/// Whether the text starts (ends) with one of the entries, ignoring case;
/// matched is the length of the longest one that does.
[[nodiscard]] bool StartsWithAny(QStringView text, const QStringList& entries, qsizetype& matched);
[[nodiscard]] bool EndsWithAny(QStringView text, const QStringList& entries, qsizetype& matched);

/// Moves the text past the blanks at its start.
void SkipBlanks(QStringView& text);

}  // namespace numbertext
