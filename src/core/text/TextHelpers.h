#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

class CtDistanceField;
class CtPositionConverter;

/// A text cut into tokens at any of a set of separator characters; a run of
/// separators counts as one, so no token is empty.
class tTokenList
{
public:
    tTokenList() = default;
    tTokenList(const QString& text, const QString& separators);

    [[nodiscard]] const QStringList& GetTokens() const { return m_tokens; }
    [[nodiscard]] QStringList& GetTokens() { return m_tokens; }
    [[nodiscard]] const QString& GetSeparators() const { return m_separators; }
    /// The tokens joined by the first separator character (none without one).
    [[nodiscard]] QString GetText() const;

private:
    QStringList m_tokens;
    QString m_separators;
};

/// Brings every number of a list to a coarser form, for lists of values the
/// user picks from. The text is split at the separator characters; each token
/// is read as a length in metres (a plain number) or with a unit's text, and
/// written by a copy of the prototype field:
/// - without the step flag, with `decimals` decimals and then rounded on its
///   digits to `significant` significant digits: the digit at that count
///   becomes 0, carrying one to the left when it was above 5 ('5' stays),
///   and every later digit becomes 0 (1263 and 3 digits: 1300; 1253: 1250;
///   9963: 10000);
/// - with the step flag, as the nearest step of 1, 2 or 5 times a power of
///   ten of the value in the field's unit (scaled by 1.6 for statute and
///   nautical miles, by 0.5 for inches), trailing zeros dropped: 23 is 20,
///   74 is 50, 76 is 100, 0.42 is 0.5. Zero, negative and unset values are
///   written as they are.
/// A token that does not read stays as typed.
[[nodiscard]] tTokenList FormatSignificant(const QString& text,
                                           const QString& separators,
                                           const CtDistanceField& prototype,
                                           int decimals,
                                           int significant,
                                           bool stepFlag);

/// The number of decimals, at most `places` (0 to 15), that x needs after
/// rounding to `places` decimals: 2.50 with 3 places needs 1. 0 for a value
/// that is not finite or too large to have a fraction.
[[nodiscard]] int CountDecimalPlaces(double x, int places);

/// The coarsest angle form that writes an angle exactly, and its decimals.
struct tAngleChoice
{
    int decimals = 0;
    int format = 0;
};
/// From format 0 (degrees, minutes, seconds) whole degrees go to format 2 and
/// whole minutes to format 1, with 0 decimals; from format 1 whole degrees go
/// to format 2; otherwise the format stays, with the decimals of its last part
/// (at most 3 for seconds, 5 for minutes, 7 for degrees). An angle that is
/// not finite, or another format, gives 0 decimals and the format as given.
[[nodiscard]] tAngleChoice ChooseAngleFormat(int format, double radians);

/// The height of a position to show: with altitude reference 0 its
/// ellipsoidal height; otherwise the height of its latitude-longitude triple
/// on WGS 84 when the grid flag is set, else of the triple on the system's
/// datum (unset when that form is not available).
[[nodiscard]] double GetPositionHeight(const CtPositionConverter& position,
                                       int gridFlag,
                                       int altitudeReference);

/// Whether the locale's language is Japanese.
[[nodiscard]] bool IsJapaneseLocale(const QLocale& locale = QLocale::system());

/// The folder a path names: an existing folder itself, without trailing
/// slashes ("/" stays); otherwise the folder part of the path.
[[nodiscard]] QString GetFolderOfPath(const QString& path);

/// A text that may start with a number of one to three digits and a point
/// ("12.Fence post"): the number with its point is kept apart as the prefix.
class tNumberedText
{
public:
    tNumberedText() = default;
    explicit tNumberedText(const QString& text) { SetText(text); }

    /// Splits off the prefix; line feeds are removed from the text part.
    void SetText(const QString& text);
    /// As SetText, but the old prefix stays when the new text has none.
    void SetKeepNumber(const QString& text);
    [[nodiscard]] const QString& GetText() const { return m_text; }
    [[nodiscard]] const QString& GetPrefix() const { return m_prefix; }
    [[nodiscard]] QString GetFullText() const { return m_prefix + m_text; }

private:
    QString m_prefix;
    QString m_text;
};

/// A list of recent texts, newest first: blanks at both ends removed, no
/// empty texts, no text twice in a row, at most 12.
class tStringVectorValue
{
public:
    static constexpr int kMaxCount = 12;

    tStringVectorValue() = default;
    explicit tStringVectorValue(std::vector<QString> texts);

    /// Puts the text first.
    void Append(const QString& text);
    [[nodiscard]] std::vector<QString> GetStrings() const { return m_texts; }

private:
    void Normalise();

    std::vector<QString> m_texts;
};
