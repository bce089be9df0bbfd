/*
 * Writes and reads scales in two forms, as a plain ratio and as inches of paper against feet of
 * ground. Writing brings the numbers to the field's normalisation and joins them with the
 * separator; reading splits the text there and parses each side with a field of its own kind. Both
 * directions copy the unset text and the separator setting of the scale field to the helper
 * fields. A failed read leaves the stored value as it was.
 */
#include "core/text/ScaleFields.h"

#include "comui/fields/DistanceField.h"

#include <cmath>

namespace {

constexpr int kInches = 2;
constexpr int kFeet = 1;
constexpr double kMetresPerInch = 0.0254;

/// Reads one side of a scale: an empty text is unset; false when the text
/// does not parse or gives a number that is not finite.
template <class Field>
bool ReadPart(Field& field, const QString& text, double& value)
{
    if (text.isEmpty()) {
        // An empty side is a success here; the callers decide that a missing paper side gets a
        // default and a missing ground side is an error.
        value = kUnset;
        return true;
    }
    if (!field.SetText(text) || !std::isfinite(field.GetValue())) {
        return false;
    }
    value = field.GetValue();
    return true;
}

/// The scale field's unset text and separators for a number or length field
/// that writes or reads one side of a scale.
template <class Field>
void TakeSymbols(Field& field, const CtValueField& scale)
{
    field.SetUnsetText(scale.GetUnsetText());
    field.SetUseUserSeparators(scale.GetUseUserSeparators());
}

}  // namespace

tScaleValue Normalise(const tScaleValue& value, int normalisation)
{
    // No factor can bring a zero number to 1, so such a scale is passed on as it is.
    if (value.GetPaper() == 0.0 || value.GetGround() == 0.0) {
        return value;
    }
    switch (normalisation) {
    case 0:
        return value.ScaledToPaper(1);
    case 1:
        return value.ScaledToGround(1);
    case 2:
        // Signs are ignored in the comparison. 100:2 has the smaller ground number and becomes
        // 50:1, while 2:100 becomes 1:50.
        return std::fabs(value.GetGround()) >= std::fabs(value.GetPaper())
                   ? value.ScaledToPaper(1)
                   : value.ScaledToGround(1);
    default:
        return value;
    }
}

QString SplitAtSeparator(QString& text, const QString& separator)
{
    text = text.trimmed();
    // Only the first occurrence splits: "1:2:3" gives "1" and leaves "2:3". For ":100" the answer
    // is empty just as for "100", so both read as a ground number alone.
    const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
    if (at < 0) {
        return {};
    }
    QString before = text.left(at).trimmed();
    text = text.mid(at + separator.size()).trimmed();
    return before;
}

tRatioScaleField::tRatioScaleField()
    : tScaleField(1, 3)
{}

QString tRatioScaleField::FormatValue(const tScaleValue& value) const
{
    if (value.IsUnset()) {
        return GetUnsetText();
    }
    const tScaleValue n = Normalise(value, GetNormalisation());
    CtNumberField number;
    TakeSymbols(number, *this);
    // The side that was brought to 1 is written without decimals, and the other one takes the
    // field's decimals. In the remaining normalisations both sides take them.
    number.SetDecimals(GetNormalisation() == 0 ? 0 : GetDecimals());
    const QString paper = number.FormatValue(n.GetPaper());
    number.SetDecimals(GetNormalisation() == 1 ? 0 : GetDecimals());
    return paper + GetSeparator() + number.FormatValue(n.GetGround());
}

bool tRatioScaleField::SetTrimmedText(const QString& trimmed)
{
    QString rest = trimmed;
    const QString before = SplitAtSeparator(rest, GetSeparator());
    CtNumberField number;
    TakeSymbols(number, *this);
    double paper = kUnset;
    double ground = kUnset;
    // The ground text is tested for emptiness because ReadPart would accept it as unset. "5:"
    // therefore fails, while "25000" leaves the paper side unset and becomes 1:25000 below.
    if (!ReadPart(number, before, paper) || rest.isEmpty() || !ReadPart(number, rest, ground)) {
        return false;
    }
    if (!IsSet(paper)) {
        paper = 1;
    }
    // 0:0 has no ratio and is refused; a zero on one side only is accepted.
    if (paper == 0.0 && ground == 0.0) {
        return false;
    }
    SetValue(tScaleValue(paper, ground));
    return true;
}

tInchFeetScaleField::tInchFeetScaleField()
    : tScaleField(2, 0)
{}

QString tInchFeetScaleField::FormatValue(const tScaleValue& value) const
{
    if (value.IsUnset()) {
        return GetUnsetText();
    }
    CtDistanceField length;
    TakeSymbols(length, *this);
    (void)length.SetUnits(kInches);
    // The lengths go to inches and feet before they are normalised, since in metres the side
    // brought to 1 would be one metre and not one inch or foot. 0.0254 m against 30.48 m becomes 1
    // and 100.
    const double inches = CtUnits::ToUnit(CtUnits::Family::Length, kInches, value.GetPaper());
    const double feet = CtUnits::ToUnit(CtUnits::Family::Length, kFeet, value.GetGround());
    const tScaleValue n = Normalise(tScaleValue(inches, feet), GetNormalisation());

    length.SetDecimals(GetNormalisation() == 0 ? 0 : GetDecimals());
    length.SetValueInUnits(n.GetPaper());
    // The paper text has to be taken now, because the same field is switched to feet for the
    // ground side.
    const QString paper = length.GetText();
    (void)length.SetUnits(kFeet);
    length.SetDecimals(GetNormalisation() == 1 ? 0 : GetDecimals());
    length.SetValueInUnits(n.GetGround());
    return paper + u' ' + GetSeparator() + u' ' + length.GetText();
}

bool tInchFeetScaleField::SetTrimmedText(const QString& trimmed)
{
    QString rest = trimmed;
    const QString before = SplitAtSeparator(rest, GetSeparator());
    // Each side has its own field, so that a number without a unit is read in inches before the
    // separator and in feet after it.
    CtDistanceField paperField;
    TakeSymbols(paperField, *this);
    (void)paperField.SetUnits(kInches);
    CtDistanceField groundField;
    TakeSymbols(groundField, *this);
    (void)groundField.SetUnits(kFeet);
    double paper = kUnset;
    double ground = kUnset;
    if (!ReadPart(paperField, before, paper) || rest.isEmpty()
        || !ReadPart(groundField, rest, ground)) {
        return false;
    }
    if (!IsSet(paper)) {
        // The value is in metres, so the default of one inch is 0.0254: "100" is stored as 0.0254
        // against 30.48.
        paper = kMetresPerInch;
    }
    if (paper == 0.0 && ground == 0.0) {
        return false;
    }
    SetValue(tScaleValue(paper, ground));
    return true;
}
