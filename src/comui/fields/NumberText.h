#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

/// Locale-independent number texts of the value fields.
namespace numbertext {

/// Largest number of decimals a field writes.
inline constexpr int kMaxDecimals = 15;

/// x with the given decimals (0 to kMaxDecimals), rounded half away from
/// zero, with the decimal separator given. keepDecimals < 0 keeps every
/// decimal; otherwise trailing zeros are dropped down to keepDecimals
/// decimals (and the separator when none is left). No "-0".
[[nodiscard]] QString FormatFixed(double x,
                                  int decimals,
                                  int keepDecimals,
                                  const QString& separator);

/// Reads a whole text as a decimal number: an optional sign, digits with at
/// most one of the given decimal separators, optionally an exponent ("e-3").
/// False for anything else, and for numbers that are not finite as doubles.
[[nodiscard]] bool ParseNumber(QStringView text,
                               const QStringList& separators,
                               bool allowExponent,
                               double& value);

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
