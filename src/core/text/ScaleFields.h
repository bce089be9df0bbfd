#pragma once

#include "core/text/ScaleField.h"

/// The scale written with both numbers normalised: 0 makes the paper number
/// 1, 1 the ground number, 2 the smaller of the two (the paper number on a
/// tie); any other normalisation, or a value with a zero number, stays.
[[nodiscard]] tScaleValue Normalise(const tScaleValue& value, int normalisation);

/// Blanks removed at both ends of the text; when the separator occurs, the
/// part before its first occurrence is answered and the part after it stays
/// in the text, both without blanks at their ends; otherwise the answer is
/// empty and the whole text stays.
[[nodiscard]] QString SplitAtSeparator(QString& text, const QString& separator);

/// A scale as a ratio of two numbers, "1:25000". Reading a single number
/// takes it as the ground number of 1; the unset text reads as 1:1.
class tRatioScaleField : public tScaleField
{
public:
    tRatioScaleField();

    [[nodiscard]] QString GetText() const override { return FormatValue(GetValue()); }
    [[nodiscard]] QString FormatValue(const tScaleValue& value) const override;

protected:
    [[nodiscard]] bool SetTrimmedText(const QString& trimmed) override;
    void SetUnsetTextValue() override { SetValue(tScaleValue()); }
};

/// A scale as a length of paper in inches against a length of ground in
/// feet, "1 in : 100 ft"; the value holds both lengths in metres. A plain
/// number reads as inches before the separator and feet after it; a single
/// length is the ground of one inch; the unset text reads as 1:1.
class tInchFeetScaleField : public tScaleField
{
public:
    tInchFeetScaleField();

    [[nodiscard]] QString GetText() const override { return FormatValue(GetValue()); }
    [[nodiscard]] QString FormatValue(const tScaleValue& value) const override;

protected:
    [[nodiscard]] bool SetTrimmedText(const QString& trimmed) override;
    void SetUnsetTextValue() override { SetValue(tScaleValue()); }
};
