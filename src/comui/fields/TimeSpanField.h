#pragma once

#include "comui/fields/TimePattern.h"
#include "comui/fields/ValueField.h"
#include "comui/time/TimeSpan.h"

#include <optional>
#include <vector>

/// A value field of a time span. It writes the span in one of four ways:
/// - by a pattern: d days, h or hh hours, m or mm minutes, s or ss seconds,
///   n to nnnnnnn the fraction of a second; the largest unit in the pattern
///   takes the whole span above it ("s's'" writes 125 s as 125s; "n" alone
///   writes the span in tenths of a second), the span is rounded to the
///   smallest unit in the pattern; "h':'mm" writes 5:45;
/// - with option 3, as hours and minutes "h:mm";
/// - with a unit text ("d", "h", "min" or "m", "s"), as a decimal number of
///   that unit with the field's decimals (2 when made), followed by the unit
///   text unless option 2 is set ("5.50");
/// - otherwise as "h:mm:ss", with up to three decimals of the second when
///   the span has a fraction.
/// A negative span is written with a leading '-'.
///
/// Parsing with a pattern reads that pattern back. Without one it reads a
/// clock form "h:mm" or "h:mm:ss.fff", numbers each followed by a unit
/// ("1h 30m", "90 s"), or a plain number in the unit of the unit text
/// (seconds without one). A leading '-' is accepted only with option 4.
/// Minutes and seconds below a larger unit must be below 60.
class CtTimeSpanField : public CtValueField
{
public:
    /// Option 2: the unit text is not written after a decimal number.
    static constexpr int kNoUnitText = 2;
    /// Option 3: written as hours and minutes "h:mm".
    static constexpr int kHoursMinutes = 3;
    /// Option 4: signed; a negative span may be typed.
    static constexpr int kSigned = 4;

    explicit CtTimeSpanField(const CtTimeSpan& value = {});

    [[nodiscard]] QString GetText() const override { return FormatValue(m_value); }
    [[nodiscard]] bool IsUnset() const override { return m_value.IsUnset(); }
    void Clear() override { m_value.Clear(); }

    [[nodiscard]] QString FormatValue(const CtTimeSpan& span) const;

    [[nodiscard]] const CtTimeSpan& GetSpan() const { return m_value; }
    void SetSpan(const CtTimeSpan& span) { m_value = span; }

    /// The pattern; an empty pattern writes as the options and unit text say.
    /// A pattern that could not read back what it writes is refused (false,
    /// the pattern stays): one that names a unit twice, or puts a part
    /// written with a varying number of digits (the largest unit, or a
    /// one-letter part below it) right before digits.
    [[nodiscard]] bool SetPattern(const QString& pattern);
    [[nodiscard]] static bool IsReadablePattern(const QString& pattern);
    [[nodiscard]] const QString& GetPattern() const { return m_pattern; }

    void SetUnitText(const QString& unit) { m_unitText = unit; }
    [[nodiscard]] const QString& GetUnitText() const { return m_unitText; }

    /// Decimals of the decimal form, 0 to 7.
    void SetDecimals(int decimals);
    [[nodiscard]] int GetDecimals() const { return m_decimals; }

    void SetOption(int option, bool on = true);
    [[nodiscard]] bool HasOption(int option) const;

    /// Lenient parsing of a pattern: the text may stop after any complete part.
    void SetLenient(bool on) { m_lenient = on; }

private:
    [[nodiscard]] bool SetTrimmedText(const QString& trimmed) override;
    [[nodiscard]] bool ParsePattern(QStringView text, std::int64_t& ticks) const;
    [[nodiscard]] bool ParseFree(QStringView text, std::int64_t& ticks) const;
    [[nodiscard]] std::int64_t GetUnitTicks() const;
    [[nodiscard]] const std::vector<timepattern::Token>& GetTokens() const;
    /// The largest unit of a pattern's tokens (ticks): the one that takes the
    /// whole span; the fraction of a second only when nothing else is there.
    [[nodiscard]] static std::int64_t TopUnit(const std::vector<timepattern::Token>& tokens);

    CtTimeSpan m_value;
    QString m_pattern;
    mutable std::optional<std::vector<timepattern::Token>> m_tokens;  // of m_pattern, on first use
    QString m_unitText;
    int m_decimals = 2;
    unsigned m_options = 0;
    bool m_lenient = false;
};
