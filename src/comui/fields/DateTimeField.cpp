/*
 * Writes a time as text by a pattern and reads such text back. SetPattern keeps just those
 * patterns that IsReadablePattern accepts, and GetTokens splits the kept pattern once for both
 * directions. FormatValue walks the tokens and appends a piece for each. Parse walks the same
 * tokens, eating the text from its front and gathering numbers in tReadParts, which ComposeTime
 * completes from the held time and turns into a CtTime. A zone, when set, is applied last before
 * writing and undone last after reading, so the parts are on the zone's clock in between.
 */
#include "comui/fields/DateTimeField.h"

#include "comui/fields/NumberText.h"
#include "comui/fields/TimePattern.h"

#include <utility>

using timepattern::Padded;

namespace {

// A letter added here also needs a case in FormatValue and, if it is numeric, in StoreNumber:
// their default branches drop it silently.
constexpr char16_t kLetters[] = u"yMdHhmsnt";
// The constructor stores this pattern unchecked, so it has to satisfy IsReadablePattern by itself.
constexpr char16_t kDefaultPattern[] = u"dd-MM-yyyy HH:mm:ss";

// Full names first, then their first three letters: the longest match wins.
int MatchName(QStringView& text, const QStringList& names)
{
    int best = -1;
    qsizetype bestLength = 0;
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        for (const QString& form : {name, name.left(3)}) {
            // The strict comparison keeps the earlier name on a tie. With the names "juin" and
            // "juillet", "jui" gives the index of "juin", while "juillet" first matches "jui" with
            // 3 characters and then its own full name with 7.
            if (!form.isEmpty() && form.size() > bestLength
                && text.startsWith(form, Qt::CaseInsensitive)) {
                best = i;
                bestLength = form.size();
            }
        }
    }
    if (best >= 0) {
        text = text.mid(bestLength);
    }
    return best;
}

}  // namespace

CtDateTimeField::CtDateTimeField(const QString& pattern, const CtTime& value)
    : m_pattern(QString::fromUtf16(kDefaultPattern))
    , m_value(value)
{
    // A refusal leaves the default pattern from the initialiser in place, so the result needs no
    // check.
    static_cast<void>(SetPattern(pattern));
}

bool CtDateTimeField::SetPattern(const QString& pattern)
{
    if (!IsReadablePattern(pattern)) {
        return false;
    }
    m_pattern = pattern;
    // The tokens belong to the old pattern; if they stayed, formatting and parsing would go on
    // using it.
    m_tokens.reset();
    return true;
}

// Refuses on two grounds: a numeric part that occurs twice, and a part of varying length directly
// before digits. "Hm" fails on the second, because 1:11 and 11:1 would both be written "111".
// Names are not counted as repeats, so "dd dddd" passes.
bool CtDateTimeField::IsReadablePattern(const QString& pattern)
{
    const std::vector<timepattern::Token> tokens = timepattern::Tokenize(pattern, kLetters);
    QString seen;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const timepattern::Token& token = tokens[i];
        if (!timepattern::IsNumeric(token, true)) {
            continue;
        }
        // Both hour letters fill the same field when read, so they count as one part.
        const QChar part = token.letter == u'h' ? QChar(u'H') : QChar(token.letter);
        if (seen.contains(part)) {
            return false;
        }
        seen += part;
        // Two-letter parts write two digits, "yyyy" four and the fraction
        // its width; a one-letter part writes one or two.
        const bool varying = token.width < 2 && token.letter != u'n';
        if (varying && i + 1 < tokens.size()
            && timepattern::MayStartWithDigit(tokens[i + 1], true)) {
            return false;
        }
    }
    return true;
}

const std::vector<timepattern::Token>& CtDateTimeField::GetTokens() const
{
    // Filled on first use. The returned reference is good until SetPattern next accepts a pattern.
    if (!m_tokens) {
        m_tokens = timepattern::Tokenize(m_pattern, kLetters);
    }
    return *m_tokens;
}

QString CtDateTimeField::FormatValue(const CtTime& time) const
{
    if (time.IsUnset()) {
        return GetUnsetText();
    }
    const CtTime shown = m_zone ? m_zone->ToZone(time) : time;
    SystemTime f;
    if (!shown.ToSystemTime(f)) {
        return GetUnsetText();
    }
    // Taken from the tick count, not from the split-up time, so that up to seven decimals can be
    // written.
    const long long fraction =
        static_cast<long long>(shown.GetFileTime() % CtTime::kTicksPerSecond);
    const QStringList& months = GetSymbolList(CtFormatSettings::kMonthNames);
    const QStringList& days = GetSymbolList(CtFormatSettings::kDayNames);
    const QString mark = GetSymbol(f.hour < 12 ? CtFormatSettings::kAm : CtFormatSettings::kPm);
    QString out;
    for (const timepattern::Token& token : GetTokens()) {
        const int w = token.width;
        switch (token.letter) {
        case 0:
            out += token.literal;
            break;
        case u'y':
            // Years have four digits however long the run: what is written
            // reads back.
            out += w == 2 ? Padded(f.year % 100, 2) : Padded(f.year, std::min(w, 4));
            break;
        case u'M':
            if (w >= 3) {
                // Months count from 1 and the list from 0. value() gives an empty string for an
                // index outside the list, so a short list of names writes nothing instead of
                // reading past its end.
                const QString name = months.value(f.month - 1);
                out += w == 3 ? name.left(3) : name;
            } else {
                out += Padded(f.month, w);
            }
            break;
        case u'd':
            if (w >= 3) {
                const QString name = days.value(f.dayOfWeek);
                out += w == 3 ? name.left(3) : name;
            } else {
                out += Padded(f.day, w);
            }
            break;
        case u'H':
            out += Padded(f.hour, std::min(w, 2));
            break;
        case u'h':
            // Hours 0 and 12 are both written 12, and 13 is written 1; only the day-half mark
            // tells them apart.
            out += Padded(f.hour % 12 == 0 ? 12 : f.hour % 12, std::min(w, 2));
            break;
        case u'm':
            out += Padded(f.minute, std::min(w, 2));
            break;
        case u's':
            out += Padded(f.second, std::min(w, 2));
            break;
        case u'n':
            // Integer division cuts and does not round: .1999999 under "nnn" is written 199, so
            // the fraction can never carry into the seconds.
            out += Padded(fraction / timepattern::FractionUnit(w), std::min(w, 7));
            break;
        case u't':
            out += w == 1 ? mark.left(1) : mark;
            break;
        default:
            break;
        }
    }
    return out;
}

bool CtDateTimeField::SetTrimmedText(const QString& trimmed)
{
    CtTime parsed;
    // A whole mark first ("AM" for "t" as well as "tt"); when that leaves
    // text that does not read, the marks as they are written, then all as
    // their first letters.
    if (!Parse(trimmed, parsed, MarkReading::kLongest)
        && !Parse(trimmed, parsed, MarkReading::kAsWritten)
        && !Parse(trimmed, parsed, MarkReading::kFirstLetter)) {
        return false;
    }
    // Reached only after a reading has succeeded, so a text that is refused leaves the held time
    // as it was.
    m_value = parsed;
    return true;
}

// The parts of a date and time as a pattern reads them; -1 where the
// pattern has none.
struct CtDateTimeField::tReadParts
{
    // For the date parts and the hour, -1 has to stay distinct from a 0 that was typed:
    // ComposeTime replaces only negative values.
    long long year = -1;
    long long month = -1;
    long long day = -1;
    long long hour = -1;
    // Minutes, seconds and fraction start at 0 because ComposeTime passes them on without a test
    // for absence.
    long long minute = 0;
    long long second = 0;
    long long fractionTicks = 0;
    bool twelveHour = false;
    int dayHalf = 0;  // 1 AM, 2 PM
    bool shortYear = false;
    bool anyPart = false;
};

void CtDateTimeField::StoreNumber(tReadParts& parts,
                                  const timepattern::Token& token,
                                  long long value,
                                  int digits,
                                  bool lenient)
{
    switch (token.letter) {
    case u'y':
        parts.year = value;
        // In lenient mode "24" typed for "yyyy" is marked short and becomes 2024; otherwise it
        // stays the year 24.
        parts.shortYear = token.width == 2 || (lenient && digits <= 2);
        break;
    case u'M':
        parts.month = value;
        break;
    case u'd':
        parts.day = value;
        break;
    case u'H':
        parts.hour = value;
        break;
    case u'h':
        parts.hour = value;
        parts.twelveHour = true;
        break;
    case u'm':
        parts.minute = value;
        break;
    case u's':
        parts.second = value;
        break;
    case u'n':
        // Scaled by the digits typed, not by the token's width: "5" under "nnn" is five tenths of
        // a second, not five thousandths.
        parts.fractionTicks = value * timepattern::FractionUnit(digits);
        break;
    default:
        break;
    }
}

bool CtDateTimeField::Parse(const QString& trimmed, CtTime& time, MarkReading marks) const
{
    const std::vector<timepattern::Token>& tokens = GetTokens();
    const QStringList& months = GetSymbolList(CtFormatSettings::kMonthNames);
    const QStringList& days = GetSymbolList(CtFormatSettings::kDayNames);
    tReadParts parts;

    QStringView rest(trimmed);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const timepattern::Token& token = tokens[i];
        // Checked before each token, so a lenient text may end between parts but not inside one. A
        // text without any part still fails.
        if (rest.isEmpty() && m_lenient && parts.anyPart) {
            break;
        }
        if (token.letter == 0) {
            if (!timepattern::MatchLiteral(rest, token.literal)) {
                return false;
            }
            continue;
        }
        if (!timepattern::IsNumeric(token, true)) {
            // Names and day-half marks may stand a blank apart from what precedes them.
            numbertext::SkipBlanks(rest);
        }
        if (token.letter == u't') {
            const bool oneLetterMarks = marks == MarkReading::kFirstLetter
                                        || (marks == MarkReading::kAsWritten && token.width == 1);
            if (!ReadDayHalf(rest, oneLetterMarks, parts.dayHalf)) {
                return false;
            }
            continue;
        }
        if (!timepattern::IsNumeric(token, true)) {
            // MatchName's index is kept for months only. A day name is eaten and counts as a part,
            // so "Mon" under "dddd" reads and leaves the date to the held time.
            const int index = MatchName(rest, token.letter == u'M' ? months : days);
            if (index < 0) {
                return false;
            }
            if (token.letter == u'M') {
                parts.month = index + 1;
            }
            parts.anyPart = true;
            continue;
        }
        // Digit limits keep parts that touch from taking each other's digits: under "yyyyMMdd",
        // "20240115" splits into 2024, 01 and 15. A fraction is held to its width only when digits
        // may follow; elsewhere it takes up to seven.
        const bool nextNumeric =
            i + 1 < tokens.size() && timepattern::MayStartWithDigit(tokens[i + 1], true);
        int maxDigits = 2;
        if (token.letter == u'y') {
            maxDigits = token.width == 2 ? 2 : 4;
        } else if (token.letter == u'n') {
            maxDigits = nextNumeric ? std::min(token.width, 7) : 7;
        }
        long long value = 0;
        int digits = 0;
        if (!timepattern::ReadDigits(rest, maxDigits, nextNumeric, value, digits)) {
            return false;
        }
        parts.anyPart = true;
        StoreNumber(parts, token, value, digits, m_lenient);
    }
    numbertext::SkipBlanks(rest);
    // Leftover text is an error. A day-half mark does not set anyPart, so "AM" alone under "tt" is
    // refused.
    if (!rest.isEmpty() || !parts.anyPart) {
        return false;
    }
    return ComposeTime(parts, time);
}

bool CtDateTimeField::ReadDayHalf(QStringView& rest, bool oneLetterMarks, int& dayHalf) const
{
    // The marks and their first letters ("tt" and "t" both read either).
    const QString amMark = GetSymbol(CtFormatSettings::kAm);
    const QString pmMark = GetSymbol(CtFormatSettings::kPm);
    const QStringList am =
        oneLetterMarks ? QStringList{amMark.left(1)} : QStringList{amMark, amMark.left(1)};
    const QStringList pm =
        oneLetterMarks ? QStringList{pmMark.left(1)} : QStringList{pmMark, pmMark.left(1)};
    qsizetype amLength = 0;
    qsizetype pmLength = 0;
    static_cast<void>(numbertext::StartsWithAny(rest, am, amLength));
    static_cast<void>(numbertext::StartsWithAny(rest, pm, pmLength));
    if (amLength == 0 && pmLength == 0) {
        return false;
    }
    // The longer match decides and is what gets eaten. On equal lengths AM wins, which matters
    // when both marks begin with the same letter and only first letters are compared.
    dayHalf = pmLength > amLength ? 2 : 1;
    rest = rest.mid(std::max(amLength, pmLength));
    return true;
}

bool CtDateTimeField::ComposeTime(const tReadParts& read, CtTime& time) const
{
    tReadParts parts = read;
    if (parts.shortYear && parts.year >= 0) {
        // 79 becomes 2079 and 80 becomes 1980.
        parts.year += parts.year < 80 ? 2000 : 1900;
    }
    if (parts.twelveHour && parts.dayHalf != 0) {
        if (parts.hour < 1 || parts.hour > 12) {
            return false;
        }
        // The remainder turns 12 into 0 before the half day is added: 12 AM gives 0, 12 PM gives
        // 12 and 1 PM gives 13. Without a mark, a 12-hour value is used as typed.
        parts.hour = parts.hour % 12 + (parts.dayHalf == 2 ? 12 : 0);
    } else if (parts.dayHalf == 2 && parts.hour >= 0 && parts.hour < 12) {
        // 3 with PM gives 15, while 15 with PM stays 15. The test for a negative hour keeps an
        // absent hour from becoming 11.
        parts.hour += 12;  // "HH tt" with PM after a morning hour
    }
    // Date parts the pattern lacks come from the held time; time parts are 0.
    const CtTime base =
        m_value.IsSet() ? (m_zone ? m_zone->ToZone(m_value) : m_value) : CtTime::FromFileTime(0);
    const CtTime local =
        CtTime::FromParts(static_cast<int>(parts.year >= 0 ? parts.year : base.GetYear()),
                          static_cast<int>(parts.month >= 0 ? parts.month : base.GetMonth()),
                          static_cast<int>(parts.day >= 0 ? parts.day : base.GetDay()),
                          static_cast<int>(parts.hour >= 0 ? parts.hour : 0),
                          static_cast<int>(parts.minute), static_cast<int>(parts.second))
        + CtTimeSpan::FromTicks(parts.fractionTicks);
    if (local.IsUnset()) {
        return false;
    }
    const CtTime result = m_zone ? m_zone->FromZone(local) : local;
    if (result.IsUnset()) {
        return false;
    }
    // The only place where the caller's time is written, so SetTrimmedText can use one variable
    // for all its attempts.
    time = result;
    return true;
}
