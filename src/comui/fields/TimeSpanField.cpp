/*
 * Writes a time span as text and reads typed text back, counting in ticks throughout. FormatValue
 * tries the pattern first, then the hours and minutes option, then the unit text, and last the
 * plain clock form. Reading starts in SetTrimmedText, which takes off the sign and hands the
 * magnitude to ParsePattern when a pattern is set and to ParseFree otherwise. Both directions of
 * the pattern form walk the same cached tokens and give the largest unit the same special role, so
 * a change to one side needs the matching change on the other. IsReadablePattern guards that
 * agreement before a pattern is stored.
 */
#include "comui/fields/TimeSpanField.h"

#include "comui/fields/NumberText.h"
#include "comui/fields/TimePattern.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

using timepattern::Padded;

namespace {

// Digits of the largest span in the largest unit (tenths of a second).
constexpr int kMaxTopDigits = 18;

// A letter outside this set is literal text in a pattern; h and H both stand for hours.
constexpr char16_t kLetters[] = u"dhHmsn";
constexpr std::int64_t kSecond = CtTimeSpan::kTicksPerSecond;
constexpr std::int64_t kMinute = CtTimeSpan::kTicksPerMinute;
constexpr std::int64_t kHour = CtTimeSpan::kTicksPerHour;
constexpr std::int64_t kDay = CtTimeSpan::kTicksPerDay;
// Lies a little below 2^63 (about 9.223e18), so a total that passes the check fits a signed 64-bit
// integer, can be negated, and never becomes INT64_MIN.
constexpr long double kTickLimit = 9.2e18L;

// Ticks of one step of the token's number; 0 marks literal text, and the callers use that as their
// test for it. The fraction's step depends on its width: "n" gives 1000000, "nnn" gives 10000.
std::int64_t LetterUnit(const timepattern::Token& token)
{
    switch (token.letter) {
    case u'd':
        return kDay;
    case u'h':
    case u'H':
        return kHour;
    case u'm':
        return kMinute;
    case u's':
        return kSecond;
    case u'n':
        return timepattern::FractionUnit(token.width);
    default:
        return 0;
    }
}

/// A unit text in the form of a pattern: the unit's name outside quotes
/// and the text written after a number inside them ("s's'": seconds,
/// written "s"); a text without quotes is both.
struct tUnitText
{
    QString name;
    QString shown;
};

// For "h' hrs'" the name is "h" and the shown text " hrs". If the closing quote is absent, the
// remainder counts as shown text.
tUnitText SplitUnitText(const QString& text)
{
    if (!text.contains(u'\'')) {
        return {text, text};
    }
    tUnitText parts;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\'') {
            (quoted ? parts.shown : parts.name) += c;
        } else if (quoted && i + 1 < text.size() && text[i + 1] == u'\'') {
            // A doubled quote inside quotes is the quote itself.
            parts.shown += c;
            ++i;
        } else {
            quoted = !quoted;
        }
    }
    return parts;
}

// Ticks of a unit's name ("h", "min", "seconds"); 0 for none.
std::int64_t NamedUnit(QStringView name)
{
    struct Named
    {
        const char16_t* name;
        std::int64_t ticks;
    };
    static constexpr Named kNames[] = {
        {u"d", kDay},
        {u"day", kDay},
        {u"days", kDay},
        {u"h", kHour},
        {u"hr", kHour},
        {u"hrs", kHour},
        {u"hour", kHour},
        {u"hours", kHour},
        {u"m", kMinute},
        {u"min", kMinute},
        {u"mins", kMinute},
        {u"minute", kMinute},
        {u"minutes", kMinute},
        {u"s", kSecond},
        {u"sec", kSecond},
        {u"secs", kSecond},
        {u"second", kSecond},
        {u"seconds", kSecond},
        {u"ms", CtTimeSpan::kTicksPerMillisecond},
    };
    // The whole name must match, ignoring case, so "m" and "M" are both minutes and only "ms" is
    // milliseconds.
    for (const Named& named : kNames) {
        if (name.compare(QStringView(named.name), Qt::CaseInsensitive) == 0) {
            return named.ticks;
        }
    }
    return 0;
}

// Rounds a magnitude that is not negative to the nearest multiple of the unit, halves upwards: 90
// s to minutes has a rest of 30 s, and twice that reaches 60 s, so the result is 120 s. The unit
// must not be 0. Near the top of the 64-bit range it rounds down instead of overflowing.
std::int64_t RoundTo(std::int64_t magnitude, std::int64_t unit)
{
    const std::int64_t down = magnitude / unit * unit;
    const std::int64_t rest = magnitude - down;
    if (rest * 2 >= unit && down <= std::numeric_limits<std::int64_t>::max() - unit) {
        return down + unit;
    }
    return down;
}

// Adds one part and reports whether the sum still fits. The total has already changed when this
// returns false, so the caller must drop it.
bool AddTicks(long double& total, long double value, std::int64_t unit)
{
    total += value * static_cast<long double>(unit);
    return std::isfinite(static_cast<double>(total)) && std::fabs(total) < kTickLimit;
}

}  // namespace

CtTimeSpanField::CtTimeSpanField(const CtTimeSpan& value)
    : m_value(value)
{}

void CtTimeSpanField::SetDecimals(int decimals)
{
    m_decimals = std::clamp(decimals, 0, 7);
}

void CtTimeSpanField::SetOption(int option, bool on)
{
    // Shifting by a negative count or by 32 and more is undefined for a 32-bit value, so such
    // option numbers are ignored here and read as off in HasOption.
    if (option < 0 || option > 31) {
        return;
    }
    const unsigned bit = 1u << option;
    m_options = on ? (m_options | bit) : (m_options & ~bit);
}

bool CtTimeSpanField::HasOption(int option) const
{
    return option >= 0 && option <= 31 && (m_options & (1u << option)) != 0;
}

bool CtTimeSpanField::SetPattern(const QString& pattern)
{
    if (!IsReadablePattern(pattern)) {
        return false;
    }
    m_pattern = pattern;
    // The cached tokens belong to the old pattern; without the reset GetTokens would go on
    // returning them. A refused pattern leaves both pattern and cache untouched.
    m_tokens.reset();
    return true;
}

// The fraction is left out of the maximum but kept in the smallest unit. "s'.'nnn" therefore gives
// one second, "nnn" alone gives 10000 ticks, and a pattern without any unit gives 0.
std::int64_t CtTimeSpanField::TopUnit(const std::vector<timepattern::Token>& tokens)
{
    std::int64_t smallest = 0;
    std::int64_t top = 0;
    for (const timepattern::Token& token : tokens) {
        const std::int64_t unit = LetterUnit(token);
        if (unit != 0) {
            smallest = smallest == 0 ? unit : std::min(smallest, unit);
            if (token.letter != u'n') {
                top = std::max(top, unit);
            }
        }
    }
    return top != 0 ? top : smallest;
}

bool CtTimeSpanField::IsReadablePattern(const QString& pattern)
{
    const std::vector<timepattern::Token> tokens = timepattern::Tokenize(pattern, kLetters);
    const std::int64_t top = TopUnit(tokens);
    std::vector<std::int64_t> seen;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const timepattern::Token& token = tokens[i];
        const std::int64_t unit = LetterUnit(token);
        if (unit == 0) {
            continue;
        }
        const bool fraction = token.letter == u'n';
        // "n" and "nnn" have different ticks but are the same part, so they share the key -1.
        // Since h and H share the hour's ticks, a pattern with both is refused as well.
        const std::int64_t key = fraction ? -1 : unit;  // one fraction, each unit once
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) {
            return false;
        }
        seen.push_back(key);
        // The largest unit writes all its digits; the others write a fixed
        // number (two, or the fraction's width) unless they have one letter.
        const bool varying = unit == top || (!fraction && token.width < 2);
        // "hmm" is refused: the hours have no fixed length and the minutes follow at once, so 1234
        // could be split in more than one way. "h':'mm" passes because the colon ends the hours,
        // and "h':'mmss" passes because mm always takes two digits.
        if (varying && i + 1 < tokens.size()
            && timepattern::MayStartWithDigit(tokens[i + 1], false)) {
            return false;
        }
    }
    return true;
}

// Splits the pattern on the first call and keeps the result, hence the mutable member. The
// returned reference holds until SetPattern accepts another pattern.
const std::vector<timepattern::Token>& CtTimeSpanField::GetTokens() const
{
    if (!m_tokens) {
        m_tokens = timepattern::Tokenize(m_pattern, kLetters);
    }
    return *m_tokens;
}

// Uses only the name part of the unit text. An empty or unknown name counts as seconds, so the
// result is never 0 and may be divided by.
std::int64_t CtTimeSpanField::GetUnitTicks() const
{
    const QString name = SplitUnitText(m_unitText).name;
    const std::int64_t named = NamedUnit(QStringView(name).trimmed());
    return named != 0 ? named : kSecond;
}

QString CtTimeSpanField::FormatValue(const CtTimeSpan& span) const
{
    if (span.IsUnset()) {
        return GetUnsetText();
    }
    const std::int64_t ticks = span.GetTicks();
    const bool negative = ticks < 0;
    const std::int64_t magnitude = negative ? -ticks : ticks;  // never INT64_MIN: that is unset
    QString out;
    // Holds what is left of the span after rounding, and decides about the minus sign at the end.
    // A span of -20 s written as hours and minutes rounds to 0 and comes out as "0:00", not
    // "-0:00".
    std::int64_t shown = 0;

    if (!m_pattern.isEmpty()) {
        const std::vector<timepattern::Token>& tokens = GetTokens();
        std::int64_t smallest = 0;
        for (const timepattern::Token& token : tokens) {
            const std::int64_t unit = LetterUnit(token);
            if (unit != 0) {
                smallest = smallest == 0 ? unit : std::min(smallest, unit);
            }
        }
        const std::int64_t top = TopUnit(tokens);
        // The whole span is rounded once, before it is split into parts, so that a carry reaches
        // the larger units: 59 min 59.6 s under "h':'mm':'ss" becomes 1:00:00. Rounding each part
        // by itself could write 60 seconds.
        shown = smallest != 0 ? RoundTo(magnitude, smallest) : 0;
        for (const timepattern::Token& token : tokens) {
            const std::int64_t unit = LetterUnit(token);
            if (unit == 0) {
                out += token.literal;
            } else if (token.letter == u'n' && top != unit) {
                // Ticks within the second, counted in steps of the fraction: 0.25 s under "nnn" is
                // 2500000 / 10000 = 250. A pattern with nothing but a fraction goes to the next
                // branch, which writes the whole span.
                out += Padded(shown % kSecond / unit, std::clamp(token.width, 1, 7));
            } else if (unit == top) {
                // At most as many digits as a span can have, so that the
                // text reads back however long the run.
                out += Padded(shown / unit, std::min(token.width, kMaxTopDigits));
            } else {
                // Parts below the largest unit wrap around: 125 s under "m':'ss" has 2 for the
                // minutes and 125 % 60 = 5 for the seconds, written "2:05". Days need no modulus
                // because they are the largest unit wherever they occur.
                const std::int64_t modulus = unit == kHour ? 24 : 60;
                out += Padded(shown / unit % modulus, std::min(token.width, 2));
            }
        }
    } else if (HasOption(kHoursMinutes)) {
        shown = RoundTo(magnitude, kMinute);
        out = QString::number(shown / kHour) + u':' + Padded(shown / kMinute % 60, 2);
    } else if (!m_unitText.isEmpty()) {
        const double value =
            static_cast<double>(static_cast<long double>(magnitude) / GetUnitTicks());
        out = numbertext::FormatFixed(value, m_decimals, -1, GetDecimalSeparator());
        // The rounding happens while the number is formatted, so the written digits show whether
        // anything but zero is left. This must come before the unit text is added, as that may
        // hold digits of its own.
        shown = std::any_of(out.begin(), out.end(), [](QChar c) { return c >= u'1' && c <= u'9'; })
                    ? 1
                    : 0;
        if (!HasOption(kNoUnitText)) {
            out += u' ' + SplitUnitText(m_unitText).shown;
        }
    } else {
        shown = RoundTo(magnitude, CtTimeSpan::kTicksPerMillisecond);
        out = QString::number(shown / kHour) + u':' + Padded(shown / kMinute % 60, 2) + u':'
              + Padded(shown / kSecond % 60, 2);
        const std::int64_t milliseconds = shown % kSecond / CtTimeSpan::kTicksPerMillisecond;
        if (milliseconds != 0) {
            QString fraction = Padded(milliseconds, 3);
            // Drops trailing zeros, so 250 ms ends as "25". The loop leaves at least one digit
            // because the milliseconds are not 0 here.
            while (fraction.endsWith(u'0')) {
                fraction.chop(1);
            }
            out += GetDecimalSeparator() + fraction;
        }
    }
    return negative && shown != 0 ? u'-' + out : out;
}

// Removes the sign before parsing, so both parsers see a magnitude only. A plus sign is accepted
// with or without the signed option, and a sign with nothing after it is refused. The field keeps
// its old value unless the whole text can be read.
bool CtTimeSpanField::SetTrimmedText(const QString& trimmed)
{
    QStringView rest(trimmed);
    bool negative = false;
    if (!rest.isEmpty() && (rest[0] == u'-' || rest[0] == u'+')) {
        if (rest[0] == u'-' && !HasOption(kSigned)) {
            return false;
        }
        negative = rest[0] == u'-';
        rest = rest.mid(1).trimmed();
    }
    if (rest.isEmpty()) {
        return false;
    }
    std::int64_t ticks = 0;
    if (!(m_pattern.isEmpty() ? ParseFree(rest, ticks) : ParsePattern(rest, ticks))) {
        return false;
    }
    m_value = CtTimeSpan::FromTicks(negative ? -ticks : ticks);
    return true;
}

bool CtTimeSpanField::ParsePattern(QStringView rest, std::int64_t& ticks) const
{
    const std::vector<timepattern::Token>& tokens = GetTokens();
    const std::int64_t top = TopUnit(tokens);
    long double total = 0;
    bool anyPart = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const timepattern::Token& token = tokens[i];
        // Lenient reading may stop once a number has been read, even after a separator: under
        // "h':'mm" both "5" and "5:" give five hours.
        if (rest.isEmpty() && m_lenient && anyPart) {
            break;
        }
        const std::int64_t unit = LetterUnit(token);
        if (unit == 0) {
            if (!timepattern::MatchLiteral(rest, token.literal)) {
                return false;
            }
            continue;
        }
        // A fixed count is needed only when digits may follow directly. Under "h':'mmss" the
        // minutes in "5:3007" take exactly two digits and leave 07 for the seconds; under "h':'mm"
        // the text "5:7" is read as seven minutes.
        const bool exact =
            i + 1 < tokens.size() && timepattern::MayStartWithDigit(tokens[i + 1], false);
        int maxDigits = 2;
        if (token.letter == u'n' && unit != top) {
            maxDigits = exact ? std::clamp(token.width, 1, 7) : 7;
        } else if (unit == top) {
            maxDigits = exact ? std::min(token.width, kMaxTopDigits) : kMaxTopDigits;
        } else if (exact) {
            maxDigits = std::min(token.width, 2);
        }
        long long value = 0;
        int digits = 0;
        if (!timepattern::ReadDigits(rest, maxDigits, exact, value, digits)) {
            return false;
        }
        anyPart = true;
        if (token.letter == u'n' && unit != top) {
            // The count of digits typed sets the scale, not the width in the pattern: a single 5
            // is 5 * 1000000 ticks, half a second. The part stays below one second, which fits in
            // the room between kTickLimit and 2^63, so it needs no check of its own.
            total += static_cast<long double>(value * timepattern::FractionUnit(digits));
            continue;
        }
        // Only the largest unit may run past its usual range: "m':'ss" reads 125:30 but refuses
        // 5:75.
        if (unit != top && value >= (unit == kHour ? 24 : 60)) {
            return false;
        }
        if (!AddTicks(total, static_cast<long double>(value), unit)) {
            return false;
        }
    }
    numbertext::SkipBlanks(rest);
    // Text left over is an error, and so is a text that matched literals but held no number.
    if (!rest.isEmpty() || !anyPart) {
        return false;
    }
    // Each part added a whole number of ticks, so the cast cuts off no fraction.
    ticks = static_cast<std::int64_t>(total);
    return true;
}

// A colon anywhere selects the clock form; otherwise the text is read as numbers with units. The
// output is written only on success.
bool CtTimeSpanField::ParseFree(QStringView rest, std::int64_t& ticks) const
{
    const QStringList& separators = GetAcceptedSeparators(true);
    long double total = 0;
    if (rest.contains(u':')) {
        // Clock form: h:mm or h:mm:ss, only the last part with a fraction.
        const QList<QStringView> parts = rest.split(u':');
        if (parts.size() < 2 || parts.size() > 3) {
            return false;
        }
        const std::array<std::int64_t, 3> units = {kHour, kMinute, kSecond};
        // Units are dealt out from the left, so two parts mean hours and minutes, never minutes
        // and seconds. "1:30.5" is one hour, 30 minutes and 30 seconds.
        for (qsizetype i = 0; i < parts.size() && i < static_cast<qsizetype>(units.size()); ++i) {
            const QStringView part = parts[i].trimmed();
            const bool last = i + 1 == parts.size();
            double value = 0;
            // Asking for a digit first refuses an empty part, as in "1::5", and a part with its
            // own sign, as in "1:-5".
            if (part.isEmpty() || !(part[0] >= u'0' && part[0] <= u'9')
                || !numbertext::ParseNumber(part, last ? separators : QStringList(), false,
                                            value)) {
                return false;
            }
            // Hours are free to pass 24, the later parts must stay below 60. A middle part has at
            // most two characters, while the last may be longer because of its fraction.
            if ((i > 0 && value >= 60) || (i > 0 && !last && part.size() > 2)) {
                return false;
            }
            if (!AddTicks(total, static_cast<long double>(value),
                          units[static_cast<std::size_t>(i)])) {
                return false;
            }
        }
    } else {
        // Numbers, each with a unit; or one plain number in the field's unit.
        bool first = true;
        // Each round takes one number and its unit: "1h 30m" adds 36000000000 and then 18000000000
        // ticks. Units may come in any order, and a repeated one simply adds up. A round that
        // finds no number returns, so the loop cannot stall.
        while (!rest.isEmpty()) {
            const qsizetype length = numbertext::ScanNumber(rest, separators, false);
            double value = 0;
            if (length == 0
                || !numbertext::ParseNumber(rest.first(length), separators, false, value)) {
                return false;
            }
            rest = rest.mid(length).trimmed();
            qsizetype nameLength = 0;
            while (nameLength < rest.size() && rest[nameLength].isLetter()) {
                ++nameLength;
            }
            std::int64_t unit = 0;
            if (nameLength == 0) {
                // A number without a unit must be the entire text: "90" is accepted, "1h 30" is
                // not.
                if (!first || !rest.isEmpty()) {
                    return false;
                }
                unit = GetUnitTicks();
            } else {
                unit = NamedUnit(rest.first(nameLength));
                if (unit == 0) {
                    return false;
                }
                rest = rest.mid(nameLength).trimmed();
            }
            if (!AddTicks(total, static_cast<long double>(value), unit)) {
                return false;
            }
            first = false;
        }
    }
    // Decimals such as 0.7 have no exact binary form, so 0.7 h can land just under 25200000000
    // ticks; a plain cast would then lose a tick, and rounding does not.
    ticks = static_cast<std::int64_t>(std::llroundl(total));
    return true;
}
