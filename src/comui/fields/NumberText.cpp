#include "comui/fields/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace numbertext {

namespace {

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Below 2^53 a double holds every integer exactly.
constexpr double kExactLimit = 9007199254740992.0;

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

void TrimZeros(std::string& digits, int keepDecimals, std::size_t pointAt)
{
    if (keepDecimals < 0 || pointAt == std::string::npos) {
        return;
    }
    std::size_t end = digits.size();
    while (end > pointAt + 1 + static_cast<std::size_t>(keepDecimals) && digits[end - 1] == '0') {
        --end;
    }
    if (end == pointAt + 1) {
        end = pointAt;
    }
    digits.resize(end);
}

// Whether one of the entries matches, with the length of the longest that does.
template <typename Matches>
bool LongestMatch(const QStringList& entries, qsizetype& matched, Matches matches)
{
    matched = 0;
    for (const QString& entry : entries) {
        if (!entry.isEmpty() && entry.size() > matched && matches(entry)) {
            matched = entry.size();
        }
    }
    return matched > 0;
}

}  // namespace

QString FormatFixed(double x, int decimals, int keepDecimals, const QString& separator)
{
    if (!std::isfinite(x)) {
        return {};
    }
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    const double scaled = std::round(std::fabs(x) * kPowersOfTen[decimals]);
    std::string text;
    std::size_t pointAt = std::string::npos;
    bool negative = std::signbit(x);
    if (scaled < kExactLimit) {
        auto whole = static_cast<std::uint64_t>(scaled);
        negative = negative && whole != 0;
        std::string digits = std::to_string(whole);
        if (decimals > 0) {
            if (digits.size() <= static_cast<std::size_t>(decimals)) {
                digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
            }
            pointAt = digits.size() - static_cast<std::size_t>(decimals);
            digits.insert(pointAt, 1, '.');
        }
        text = std::move(digits);
    } else {
        // Too large for the decimals to mean anything: the shortest exact
        // fixed form of the double.
        char buffer[400];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x),
                                          std::chars_format::fixed, decimals);
        text.assign(buffer, result.ptr);
        pointAt = text.find('.');
    }
    TrimZeros(text, keepDecimals, pointAt);
    QString out = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    if (pointAt != std::string::npos && separator != QStringLiteral(".")) {
        out.replace(u'.', separator);
    }
    if (negative) {
        out.prepend(u'-');
    }
    return out;
}

bool StartsWithAny(QStringView text, const QStringList& entries, qsizetype& matched)
{
    return LongestMatch(entries, matched, [text](const QString& entry) {
        return text.startsWith(entry, Qt::CaseInsensitive);
    });
}

bool EndsWithAny(QStringView text, const QStringList& entries, qsizetype& matched)
{
    return LongestMatch(entries, matched, [text](const QString& entry) {
        return text.endsWith(entry, Qt::CaseInsensitive);
    });
}

void SkipBlanks(QStringView& text)
{
    while (!text.isEmpty() && text[0].isSpace()) {
        text = text.mid(1);
    }
}

qsizetype ScanNumber(QStringView text, const QStringList& separators, bool allowExponent)
{
    qsizetype i = 0;
    qsizetype digits = 0;
    while (i < text.size() && IsAsciiDigit(text[i])) {
        ++i;
        ++digits;
    }
    qsizetype sepLength = 0;
    if (StartsWithAny(text.mid(i), separators, sepLength)) {
        qsizetype j = i + sepLength;
        qsizetype fraction = 0;
        while (j < text.size() && IsAsciiDigit(text[j])) {
            ++j;
            ++fraction;
        }
        if (digits + fraction > 0) {
            i = j;
            digits += fraction;
        }
    }
    if (digits == 0) {
        return 0;
    }
    if (allowExponent && i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) {
            ++j;
        }
        const qsizetype start = j;
        while (j < text.size() && IsAsciiDigit(text[j])) {
            ++j;
        }
        if (j > start) {
            i = j;
        }
    }
    return i;
}

bool ParseNumber(QStringView text, const QStringList& separators, bool allowExponent, double& value)
{
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+')) {
        negative = text[0] == u'-';
        text = text.mid(1);
    }
    const qsizetype length = ScanNumber(text, separators, allowExponent);
    if (length == 0 || length != text.size()) {
        return false;
    }
    // An ASCII copy with '.' as the separator for from_chars.
    std::string ascii;
    ascii.reserve(static_cast<std::size_t>(length) + 1);
    for (qsizetype i = 0; i < length;) {
        const QChar c = text[i];
        if (IsAsciiDigit(c) || c == u'e' || c == u'E' || c == u'+' || c == u'-') {
            ascii.push_back(static_cast<char>(c.unicode()));
            ++i;
            continue;
        }
        qsizetype sepLength = 0;
        if (!StartsWithAny(text.mid(i), separators, sepLength)) {
            return false;
        }
        ascii.push_back('.');
        i += sepLength;
    }
    double parsed = 0;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), parsed);
    if (result.ec != std::errc() || result.ptr != ascii.data() + ascii.size()
        || !std::isfinite(parsed)) {
        return false;
    }
    value = negative ? -parsed : parsed;
    return true;
}

}  // namespace numbertext
