#pragma once

#include "comui/fields/ValueField.h"
#include "core/values/ScaleValue.h"

/// The base of the two scale fields (ratio, kind 1; paper to ground, kind 2):
/// a value field over a scale value with the decimals and the normalisation
/// it is written with. The concrete fields come with the display formats.
class tScaleField : public CtValueField
{
public:
    [[nodiscard]] int GetKind() const { return m_kind; }
    [[nodiscard]] const tScaleValue& GetValue() const { return m_value; }
    void SetValue(const tScaleValue& value) { m_value = value; }
    [[nodiscard]] int GetDecimals() const { return m_decimals; }
    void SetDecimals(int decimals) { m_decimals = decimals; }
    [[nodiscard]] int GetNormalisation() const { return m_normalisation; }
    void SetNormalisation(int normalisation) { m_normalisation = normalisation; }

    [[nodiscard]] bool IsUnset() const override { return m_value.IsUnset(); }
    void Clear() override { m_value = tScaleValue(kUnset, kUnset); }

    /// The text of a value in the field's form.
    [[nodiscard]] virtual QString FormatValue(const tScaleValue& value) const = 0;

    /// A list of the field's own; the first entry of its kind-11 list is the
    /// separator of the two numbers.
    void SetSymbolList(int kind, const QString& list) override;
    /// The separator: the first entry of the field's own kind-11 list, else ":".
    [[nodiscard]] QString GetSeparator() const;

protected:
    explicit tScaleField(int kind, int normalisation = 0)
        : m_kind(kind)
        , m_normalisation(normalisation)
    {}

private:
    int m_kind;
    tScaleValue m_value;
    int m_decimals = 0;
    int m_normalisation;
    QString m_separator = QStringLiteral(":");
};

/// Chooses and stores the decimals a scale is written with from its
/// magnitude: for the paper-to-ground field (kind 2) feet of ground per inch
/// of paper, for the others ground / paper (paper 0: no decimals); unset
/// gives 0, below 1 gives 4, below 10 gives 2, below 100 gives 1, else 0.
int ComputeScaleClass(tScaleField& field);
