#pragma once

#include "comui/fields/TimePattern.h"
#include "comui/fields/ValueField.h"
#include "comui/time/Date.h"
#include "comui/time/Time.h"
#include "comui/time/TimeSpan.h"
#include "comui/time/TimeZone.h"

#include <optional>
#include <vector>

/// A value field of a time written by a pattern (the date and time pattern
/// field). Pattern letters: yyyy year, yy year of the century; M, MM month,
/// MMM its name cut to three letters, MMMM its name (symbol kind 12); d, dd
/// day, ddd and dddd the day of the week's name (kind 13); H, HH hour of the
/// 24-hour clock, h, hh of the 12-hour clock; m, mm minutes; s, ss seconds;
/// n to nnnnnnn the fraction of the second (truncated); t, tt the day-half
/// mark AM or PM (kinds 8 and 9; t its first letter). Doubled letters write
/// two digits. See timepattern for quoting.
///
/// Parsing reads the pattern back, names and marks ignoring case; the day of
/// the week is read and not checked. Date parts the pattern lacks come from
/// the held time (1601-01-01 when none), time parts it lacks are 0. A
/// two-digit year means 1980 to 2079.
///
/// The field may also hold a span, kept as a time of day on 1601-01-01 and
/// onwards (a duration or time of day written as a clock).
class CtDateTimeField : public CtValueField
{
public:
    explicit CtDateTimeField(const QString& pattern = QStringLiteral("dd-MM-yyyy HH:mm:ss"),
                             const CtTime& value = {});

    [[nodiscard]] QString GetText() const override { return FormatValue(m_value); }
    [[nodiscard]] bool IsUnset() const override { return m_value.IsUnset(); }
    void Clear() override { m_value.Clear(); }

    [[nodiscard]] QString FormatValue(const CtTime& time) const;

    /// A pattern that could not read back what it writes is refused (false,
    /// the pattern stays): one that names a part twice (H and h are one), or
    /// puts a part written with one or two digits (a one-letter part, or "y")
    /// right before digits. Made with such a pattern, the field takes the
    /// default pattern.
    bool SetPattern(const QString& pattern);
    [[nodiscard]] static bool IsReadablePattern(const QString& pattern);
    [[nodiscard]] const QString& GetPattern() const { return m_pattern; }

    [[nodiscard]] const CtTime& GetTime() const { return m_value; }
    void SetTime(const CtTime& time) { m_value = time; }

    /// The held day, and a day to hold (at midnight).
    [[nodiscard]] CtDate GetDate() const { return m_value.GetDate(); }
    void SetDate(const CtDate& date) { m_value = date.ToTime(); }

    /// The held time as a span from 1601-01-01 00:00, and a span to hold (a
    /// negative span cannot be held and leaves the field unset).
    [[nodiscard]] CtTimeSpan GetSpan() const { return m_value - CtTime::FromFileTime(0); }
    void SetSpan(const CtTimeSpan& span) { m_value = CtTime::FromFileTime(0) + span; }

    /// With a zone the held time is taken as UTC: it is written as the zone's
    /// clock reads it, and a text is read as the zone's clock.
    void SetTimeZone(const CtTimeZone& zone) { m_zone = zone; }
    void ClearTimeZone() { m_zone.reset(); }

    /// Lenient parsing (the flag the dialog exchange helpers set): a text may
    /// stop after any complete part (the rest of the pattern is taken as in
    /// a pattern that lacks it), and a four-digit year may be typed with two.
    void SetLenient(bool on) { m_lenient = on; }
    [[nodiscard]] bool IsLenient() const { return m_lenient; }

private:
    [[nodiscard]] bool SetTrimmedText(const QString& trimmed) override;
    /// How a day-half mark reads: the whole mark or its first letter,
    /// whichever is longer; a "t" only as its first letter, as it is written
    /// (so that "AM AMon" under "tt tddd" reads as "AM", "A" and "Mon"); any
    /// mark only as its first letter.
    enum class MarkReading
    {
        kLongest,
        kAsWritten,
        kFirstLetter,
    };
    [[nodiscard]] bool Parse(const QString& trimmed, CtTime& time, MarkReading marks) const;
    /// Reads a day-half mark (or its first letter) at the start of rest:
    /// dayHalf 1 for AM, 2 for PM; false when neither stands there.
    [[nodiscard]] bool ReadDayHalf(QStringView& rest, bool oneLetterMarks, int& dayHalf) const;
    /// The time of the parts read, in the held time's zone; false when the
    /// parts make none.
    struct tReadParts;
    [[nodiscard]] bool ComposeTime(const tReadParts& read, CtTime& time) const;
    /// Keeps a number read for a numeric token.
    static void StoreNumber(tReadParts& parts,
                            const timepattern::Token& token,
                            long long value,
                            int digits,
                            bool lenient);

    [[nodiscard]] const std::vector<timepattern::Token>& GetTokens() const;

    QString m_pattern;
    mutable std::optional<std::vector<timepattern::Token>> m_tokens;  // of m_pattern, on first use
    CtTime m_value;
    std::optional<CtTimeZone> m_zone;
    bool m_lenient = false;
};
