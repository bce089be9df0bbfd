/*
 * Splits a date or time pattern into letter runs and literal text, and gives the small reading and
 * writing steps that work on such tokens. Tokenize comes first; the predicates then judge one
 * token, so that a caller can tell whether the number before it needs a fixed count of digits.
 * MatchLiteral and ReadDigits take from the front of the caller's view and move it only on
 * success, so a failed match leaves the text in place.
 */
#include "comui/fields/TimePattern.h"

#include "comui/fields/NumberText.h"

#include <algorithm>

namespace timepattern {

std::vector<Token> Tokenize(const QString& pattern, QStringView letters)
{
    std::vector<Token> tokens;
    auto addLiteral = [&tokens](QChar c) {
        // Neighbouring literal characters, quoted or not, join into one token, and a token is made
        // only when there is a character to put in it.
        if (tokens.empty() || tokens.back().letter != 0) {
            tokens.push_back({});
        }
        tokens.back().literal += c;
    };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
                addLiteral(u'\'');
                i += 2;
                continue;
            }
            ++i;
            // A quote that is never closed makes the whole remainder of the pattern literal.
            while (i < pattern.size()) {
                if (pattern[i] == u'\'') {
                    if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
                        addLiteral(u'\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                addLiteral(pattern[i]);
                ++i;
            }
            continue;
        }
        if (letters.contains(c)) {
            qsizetype end = i;
            while (end < pattern.size() && pattern[end] == c) {
                ++end;
            }
            tokens.push_back({c.unicode(), static_cast<int>(end - i), {}});
            i = end;
            continue;
        }
        addLiteral(c);
        ++i;
    }
    return tokens;
}

bool IsNumeric(const Token& token, bool dateNames)
{
    if (token.letter == 0 || token.letter == u't') {
        return false;
    }
    return !(dateNames && (token.letter == u'M' || token.letter == u'd') && token.width >= 3);
}

bool MayStartWithDigit(const Token& token, bool dateNames)
{
    if (token.letter == 0) {
        return !token.literal.isEmpty() && token.literal[0] >= u'0' && token.literal[0] <= u'9';
    }
    return IsNumeric(token, dateNames);
}

bool MatchLiteral(QStringView& text, const QString& literal)
{
    QStringView rest = text;
    for (const QChar c : literal) {
        if (c.isSpace()) {
            numbertext::SkipBlanks(rest);
            continue;
        }
        if (rest.isEmpty() || rest[0].toCaseFolded() != c.toCaseFolded()) {
            return false;
        }
        rest = rest.mid(1);
    }
    text = rest;
    return true;
}

bool ReadDigits(QStringView& text, int maxDigits, bool exact, long long& value, int& digits)
{
    value = 0;
    digits = 0;
    if (maxDigits > 18) {
        return false;  // more digits than a 64-bit value holds
    }
    while (digits < maxDigits && digits < text.size() && text[digits] >= u'0'
           && text[digits] <= u'9') {
        value = value * 10 + (text[digits].unicode() - u'0');
        ++digits;
    }
    // value and digits have been overwritten even when this fails; only the text is left as it
    // was.
    if (digits == 0 || (exact && digits != maxDigits)) {
        return false;
    }
    text = text.mid(digits);
    return true;
}

QString Padded(long long value, int width)
{
    return QString::number(value).rightJustified(width, u'0');
}

long long FractionUnit(int digits)
{
    long long unit = 1;
    // For 3 digits the loop runs for i = 3 to 6 and gives 10000; for 7 digits it does not run and
    // gives 1.
    for (int i = std::clamp(digits, 1, 7); i < 7; ++i) {
        unit *= 10;
    }
    return unit;
}

}  // namespace timepattern
