#include "comui/fields/AngleField.h"

#include "comui/fields/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
constexpr int kMaxAngleDecimals = 12;

// Scaled values from here on are not exact integers in a double.
constexpr double kScaledLimit = 4.0e15;

constexpr std::uint64_t kPowersOfTen[] = {1,
                                          10,
                                          100,
                                          1'000,
                                          10'000,
                                          100'000,
                                          1'000'000,
                                          10'000'000,
                                          100'000'000,
                                          1'000'000'000,
                                          10'000'000'000,
                                          100'000'000'000,
                                          1'000'000'000'000};

// Appends the decimal digits of a value, with leading zeros up to a width.
void AppendDigits(QString& out, std::uint64_t value, int width)
{
    char16_t buffer[24];
    int start = 24;
    do {
        buffer[--start] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0 && start > 0);
    while (24 - start < width && start > 0) {
        buffer[--start] = u'0';
    }
    out.append(QStringView(buffer + start, 24 - start));
}

}  // namespace

CtAngleField::CtAngleField(double radians)
{
    SetValue(radians);
}

CtAngleField::CtAngleField(const Hemispheres& hemispheres, double radians)
    : m_hemispheres(hemispheres)
{
    SetValue(radians);
}

void CtAngleField::SetValue(double radians)
{
    m_value = std::isfinite(radians) ? radians : kUnset;
}

double CtAngleField::GetDegrees() const
{
    return IsSet(m_value) ? m_value * kDegreesPerRadian : kUnset;
}

bool CtAngleField::SetAngleFormat(int format)
{
    if (format < kDegreesMinutesSeconds || format > kDecimalDegrees) {
        return false;
    }
    m_format = format;
    return true;
}

void CtAngleField::SetDecimals(int decimals)
{
    m_decimals = std::clamp(decimals, 0, kMaxAngleDecimals);
}

double CtAngleField::Normalize(double radians)
{
    if (!IsSet(radians) || !std::isfinite(radians)) {
        return radians;
    }
    constexpr double kFullCircle = 2 * std::numbers::pi;
    double a = std::fmod(radians, kFullCircle);
    if (a < 0) {
        a += kFullCircle;
    }
    return a >= kFullCircle ? 0.0 : a;
}

QString CtAngleField::FormatValue(double radians) const
{
    if (!IsSet(radians) || !std::isfinite(radians)) {
        return GetUnsetText();
    }
    const bool marks = GetDisplayOptionA() != 0;
    const double degrees = std::fabs(radians * kDegreesPerRadian);
    const int partsBelow = m_format == kDegreesMinutesSeconds ? 2
                           : m_format == kDegreesMinutes      ? 1
                                                              : 0;
    const double unitsPerDegree = partsBelow == 2 ? 3600.0 : partsBelow == 1 ? 60.0 : 1.0;
    const auto scale = kPowersOfTen[m_decimals];
    const double scaled = std::round(degrees * unitsPerDegree * static_cast<double>(scale));
    const bool zero = scaled == 0;
    const bool negative = radians < 0 && !zero;

    QString out;
    out.reserve(32);
    if (negative && m_hemispheres.positiveKind < 0) {
        out += u'-';
    }
    if (partsBelow == 0 || !(scaled < kScaledLimit)) {
        out += numbertext::FormatFixed(degrees, m_decimals, -1, GetDecimalSeparator());
        if (marks) {
            out += GetSymbol(CtFormatSettings::kDegreeMark);
        }
    } else {
        // Whole seconds (or minutes) and their decimals as integers, so that
        // rounding carries into the larger parts: 59.999" becomes 1'00.00".
        const auto all = static_cast<std::uint64_t>(scaled);
        const std::uint64_t whole = all / scale;
        const std::uint64_t fraction = all % scale;
        AppendDigits(out, whole / (partsBelow == 2 ? 3600 : 60), 1);
        if (marks) {
            out += GetSymbol(CtFormatSettings::kDegreeMark);
        } else {
            out += u' ';
        }
        AppendDigits(out, partsBelow == 2 ? whole / 60 % 60 : whole % 60, 2);
        if (partsBelow == 2) {
            if (marks) {
                out += GetSymbol(CtFormatSettings::kMinuteMark);
            } else {
                out += u' ';
            }
            AppendDigits(out, whole % 60, 2);
        }
        if (m_decimals > 0) {
            out += GetDecimalSeparator();
            AppendDigits(out, fraction, m_decimals);
        }
        if (marks) {
            out += GetSymbol(partsBelow == 2 ? CtFormatSettings::kSecondMark
                                             : CtFormatSettings::kMinuteMark);
        }
    }
    if (m_hemispheres.positiveKind >= 0) {
        const QStringList& letters =
            GetSymbolList(negative ? m_hemispheres.negativeKind : m_hemispheres.positiveKind);
        if (!letters.isEmpty()) {
            out += u' ';
            out += letters.first();
        }
    }
    return out;
}

const CtAngleField::MarkCache& CtAngleField::GetMarks() const
{
    if (m_marks.generation != GetSymbolGeneration()) {
        m_marks.marks[0] = {GetSymbol(CtFormatSettings::kDegreeMark), QStringLiteral("°"),
                            QStringLiteral("º")};
        m_marks.marks[1] = {GetSymbol(CtFormatSettings::kMinuteMark), QStringLiteral("'"),
                            QStringLiteral("′"), QStringLiteral("’")};
        m_marks.marks[2] = {GetSymbol(CtFormatSettings::kSecondMark), QStringLiteral("\""),
                            QStringLiteral("″"), QStringLiteral("”"), QStringLiteral("''")};
        m_marks.generation = GetSymbolGeneration();
    }
    return m_marks;
}

bool CtAngleField::SetTrimmedText(const QString& trimmed)
{
    double radians = 0;
    if (!Parse(trimmed, radians)) {
        return false;
    }
    m_value = radians;
    return true;
}

bool CtAngleField::Parse(const QString& trimmed, double& radians) const
{
    QStringView rest(trimmed);
    int hemisphere = 0;
    if (m_hemispheres.positiveKind >= 0) {
        const QStringList& positive = GetSymbolList(m_hemispheres.positiveKind);
        const QStringList& negative = GetSymbolList(m_hemispheres.negativeKind);
        qsizetype length = 0;
        if (numbertext::StartsWithAny(rest, positive, length)) {
            hemisphere = 1;
            rest = rest.mid(length);
        } else if (numbertext::StartsWithAny(rest, negative, length)) {
            hemisphere = -1;
            rest = rest.mid(length);
        } else if (numbertext::EndsWithAny(rest, positive, length)) {
            hemisphere = 1;
            rest.chop(length);
        } else if (numbertext::EndsWithAny(rest, negative, length)) {
            hemisphere = -1;
            rest.chop(length);
        }
        rest = rest.trimmed();
    }
    bool negative = false;
    if (!rest.isEmpty() && (rest[0] == u'-' || rest[0] == u'+')) {
        if (hemisphere != 0) {
            return false;  // a sign and a hemisphere letter contradict or repeat each other
        }
        negative = rest[0] == u'-';
        rest = rest.mid(1);
    }

    const QStringList& separators = GetAcceptedSeparators(true);
    const QStringList(&marks)[3] = GetMarks().marks;
    double parts[3] = {0, 0, 0};
    bool fractional[3] = {false, false, false};
    int count = 0;
    while (!rest.isEmpty()) {
        if (count == 3) {
            return false;
        }
        const qsizetype length = numbertext::ScanNumber(rest, separators, false);
        if (length == 0
            || !numbertext::ParseNumber(rest.first(length), separators, false, parts[count])) {
            return false;
        }
        fractional[count] = std::any_of(rest.begin(), rest.begin() + length,
                                        [](QChar c) { return c < u'0' || c > u'9'; });
        rest = rest.mid(length);
        ++count;
        numbertext::SkipBlanks(rest);
        qsizetype markLength = 0;
        if (numbertext::StartsWithAny(rest, marks[count - 1], markLength)) {
            rest = rest.mid(markLength);
            numbertext::SkipBlanks(rest);
        } else if (!rest.isEmpty() && rest[0] == u':') {
            rest = rest.mid(1);
            numbertext::SkipBlanks(rest);
            if (rest.isEmpty()) {
                return false;
            }
        } else if (!rest.isEmpty() && !(rest[0] >= u'0' && rest[0] <= u'9')) {
            return false;
        }
    }
    if (count == 0) {
        return false;
    }
    for (int i = 0; i + 1 < count; ++i) {
        if (fractional[i]) {
            return false;
        }
    }
    if (parts[1] >= 60 || parts[2] >= 60) {
        return false;
    }
    const double degrees = parts[0] + parts[1] / 60.0 + parts[2] / 3600.0;
    if (!std::isfinite(degrees)) {
        return false;
    }
    if (m_hemispheres.positiveKind >= 0 && degrees > m_hemispheres.limitDegrees) {
        return false;
    }
    const double value = (negative || hemisphere < 0 ? -degrees : degrees) / kDegreesPerRadian;
    if (!IsSet(value)) {
        return false;
    }
    radians = value;
    return true;
}
