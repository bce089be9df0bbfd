/*
 * Helpers for lists of lengths, angle formats, heights, paths, numbered names and lists of recent
 * texts, largely independent of each other. FormatSignificant splits its text with tTokenList,
 * rewrites each token that parses as a length, using RoundDigits or NearestStep, and returns the
 * list for the caller to join. ChooseAngleFormat relies on CountDecimalPlaces to see how exact an
 * angle is.
 */
#include "core/text/TextHelpers.h"

#include "comui/coord/PositionConverter.h"
#include "comui/fields/DistanceField.h"
#include "comui/files/Path.h"

#include <algorithm>
#include <cmath>
#include <utility>

tTokenList::tTokenList(const QString& text, const QString& separators)
    : m_separators(separators)
{
    QString token;
    for (const QChar c : text) {
        // Each character of the separators separates on its own, and a run of them makes no empty
        // token: "a, b" with a comma and a blank gives "a" and "b".
        if (separators.contains(c)) {
            if (!token.isEmpty()) {
                m_tokens << token;
                token.clear();
            }
        } else {
            token += c;
        }
    }
    if (!token.isEmpty()) {
        m_tokens << token;
    }
}

QString tTokenList::GetText() const
{
    // Joins with the first separator only, so the spacing of the original text is not restored.
    return m_tokens.join(m_separators.isEmpty() ? QString() : QString(m_separators.front()));
}

namespace {

/// Rounds a written number on its digits to `significant` digits.
void RoundDigits(QString& text, int significant)
{
    if (significant <= 0) {
        return;
    }
    int count = 0;
    qsizetype firstDigit = -1;
    bool carry = false;
    qsizetype roundAt = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!c.isDigit()) {
            continue;
        }
        if (firstDigit < 0) {
            firstDigit = i;
        }
        ++count;
        // The digit at this place ends as 0 or 5 and the digits after it as 0. With three digits,
        // 1238 becomes 1200, 1258 becomes 1250 and 1278 becomes 1300 through the carry. A text
        // with fewer digits stays unchanged.
        if (count == significant) {
            roundAt = i;
            if (c > u'5') {
                text[i] = u'0';
                carry = true;
            } else if (c < u'5') {
                text[i] = u'0';
            }
        } else if (count > significant) {
            text[i] = u'0';
        }
    }
    if (!carry) {
        return;
    }
    // The carry turns each 9 into 0 and moves on, stepping over signs and separators: 996 with
    // three digits becomes 000 and then gets its leading 1.
    for (qsizetype i = roundAt - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (!c.isDigit()) {
            continue;
        }
        if (c == u'9') {
            text[i] = u'0';
            continue;
        }
        text[i] = QChar(c.unicode() + 1);
        return;
    }
    // Past the first digit: a new leading 1 (after a sign, not before it).
    text.insert(firstDigit, u'1');
}

/// The nearest step of 1, 2 or 5 times a power of ten; r > 0 and finite.
double NearestStep(double r)
{
    double m = std::trunc(std::log10(r));
    if (r < 1) {
        // Truncation goes towards zero, so below 1 the exponent needs one less: 0.03 has the
        // logarithm -1.52 and the exponent -2, which leaves 3 and gives the step 0.02. An exact
        // 0.1 ends at 10 times 0.01, which the step of 10 covers.
        m -= 1;
    }
    const double power = std::pow(10.0, m);
    double o = r / power;
    if (o < 1) {
        o = std::round(o);
    }
    double step = 10;
    if (o < 1.7) {
        step = 1;
    } else if (o < 3.5) {
        step = 2;
    } else if (o < 7.5) {
        step = 5;
    }
    return step * power;
}

}  // namespace

tTokenList FormatSignificant(const QString& text,
                             const QString& separators,
                             const CtDistanceField& prototype,
                             int decimals,
                             int significant,
                             bool stepFlag)
{
    tTokenList list(text, separators);
    CtDistanceField parser(prototype);
    (void)parser.SetUnits(0);
    // The parser is set to unit 0, while the writer keeps the prototype's unit, so the tokens are
    // converted on the way.
    CtDistanceField writer(prototype);
    for (QString& token : list.GetTokens()) {
        if (!parser.SetText(token)) {
            // A token that is no length stays in the list as it was.
            continue;
        }
        writer.SetValue(parser.GetValue());
        if (!stepFlag) {
            writer.SetDecimals(decimals);
            QString written = writer.GetText();
            // The unset text is no number, so its characters must not be rounded.
            if (!writer.IsUnset()) {
                RoundDigits(written, significant);
            }
            token = written;
            continue;
        }
        writer.SetDecimals(1);
        writer.SetOption(0);
        double r = writer.GetValueInUnits();
        // NearestStep takes a logarithm, so a zero, negative or unset length is written as it is.
        if (writer.IsUnset() || !std::isfinite(r) || r <= 0) {
            token = writer.GetText();
            continue;
        }
        const int units = writer.GetUnits();
        if (units == 5 || units == 6) {
            // The factor shifts which step is chosen and is not taken out again: in unit 5 a
            // length of 3 counts as 4.8 and is written as 5, and in unit 2 it counts as 1.5 and is
            // written as 1.
            r *= 1.6;
        } else if (units == 2) {
            r *= 0.5;
        }
        writer.SetValueInUnits(NearestStep(r));
        token = writer.GetText();
    }
    return list;
}

int CountDecimalPlaces(double x, int places)
{
    places = std::clamp(places, 0, 15);
    if (!std::isfinite(x)) {
        return 0;
    }
    const double a = std::floor(x);
    // Works on the fraction above the next lower whole number, which also serves negative values:
    // -1.25 leaves 0.75. With three places 12.34 gives 340, and dropping one zero leaves 2
    // decimals.
    double b = std::floor(std::pow(10.0, places) * (x - a) + 0.5);
    if (b == 0) {
        return 0;
    }
    int decimals = places;
    // A fraction that rounds up to a whole, such as 0.9996 with three places, gives 1000 and ends
    // at 0 decimals.
    while (decimals > 0 && std::fmod(b, 10.0) == 0) {
        b /= 10;
        --decimals;
    }
    return decimals;
}

tAngleChoice ChooseAngleFormat(int format, double radians)
{
    tAngleChoice choice{0, format};
    const double degrees = radians * 57.29577951308232;
    const double minutes = degrees * 60;
    // Seconds are the largest of the three counts, so when they are finite, the minutes and
    // degrees are too.
    if (!std::isfinite(minutes * 60)) {
        return choice;
    }
    switch (format) {
    case 0:
        choice.decimals = CountDecimalPlaces(minutes * 60, 3);
        if (choice.decimals == 0) {
            // Whole seconds after rounding: whole minutes and degrees are
            // told from the rounded count, not from the value's last bits.
            const double seconds = std::round(minutes * 60);
            if (std::fmod(seconds, 60.0) == 0) {
                // 12 degrees are 43200 seconds, a multiple of 3600, and take format 2; 12.5
                // degrees are 45000, a multiple of 60 only, and take format 1.
                choice.format = std::fmod(seconds, 3600.0) == 0 ? 2 : 1;
            }
        }
        break;
    case 1:
        choice.decimals = CountDecimalPlaces(minutes, 5);
        if (choice.decimals == 0 && std::fmod(std::round(minutes), 60.0) == 0) {
            choice.format = 2;
        }
        break;
    case 2:
        choice.decimals = CountDecimalPlaces(degrees, 7);
        break;
    default:
        break;
    }
    return choice;
}

double GetPositionHeight(const CtPositionConverter& position, int gridFlag, int altitudeReference)
{
    if (altitudeReference == 0) {
        return position.GetPosition().GetHeight();
    }
    const CtPosition::Form form =
        gridFlag != 0 ? CtPosition::Form::LatLongHeight : CtPosition::Form::SystemLatLongHeight;
    double a = kUnset;
    double b = kUnset;
    double c = kUnset;
    // Only the height is wanted from the converted position; the other two numbers are dropped.
    if (!position.Get(form, a, b, c)) {
        return kUnset;
    }
    return c;
}

bool IsJapaneseLocale(const QLocale& locale)
{
    return locale.language() == QLocale::Japanese;
}

QString GetFolderOfPath(const QString& path)
{
    // The answer depends on the disk: an existing folder is its own answer, less the slashes at
    // its end, and for other paths the folder part is taken. A lone "/" is kept.
    if (!CtPath::FolderExists(path)) {
        return CtPath::GetFolder(path);
    }
    QString folder = path;
    while (folder.size() > 1 && folder.endsWith(u'/')) {
        folder.chop(1);
    }
    return folder;
}

void tNumberedText::SetText(const QString& text)
{
    const qsizetype point = text.indexOf(u'.');
    // One to three digits before the first point make a number: "12.Start" splits into "12." and
    // "Start", while "1234.Start" and ".Start" stay whole.
    bool numbered = point >= 1 && point <= 3;
    for (qsizetype i = 0; numbered && i < point; ++i) {
        numbered = text.at(i) >= u'0' && text.at(i) <= u'9';
    }
    m_prefix = numbered ? text.left(point + 1) : QString();
    m_text = numbered ? text.mid(point + 1) : text;
    m_text.remove(u'\n');
}

void tNumberedText::SetKeepNumber(const QString& text)
{
    // Saved first because SetText overwrites the prefix, even with an empty one.
    const QString oldPrefix = m_prefix;
    SetText(text);
    if (m_prefix.isEmpty()) {
        m_prefix = oldPrefix;
    }
}

tStringVectorValue::tStringVectorValue(std::vector<QString> texts)
    : m_texts(std::move(texts))
{
    Normalise();
}

void tStringVectorValue::Append(const QString& text)
{
    // The new text goes to the front, so when the list is full, Normalise cuts off the oldest one.
    m_texts.insert(m_texts.begin(), text);
    Normalise();
}

void tStringVectorValue::Normalise()
{
    std::vector<QString> kept;
    for (const QString& text : m_texts) {
        const QString trimmed = text.trimmed();
        // Only neighbours are compared: adding "B" to B, A changes nothing, but adding "A" gives
        // A, B, A.
        if (trimmed.isEmpty() || (!kept.empty() && kept.back() == trimmed)) {
            continue;
        }
        kept.push_back(trimmed);
        if (static_cast<int>(kept.size()) == kMaxCount) {
            break;
        }
    }
    m_texts = std::move(kept);
}
