#pragma once

#include "comui/fields/ValueField.h"

#include <cstdint>
#include <optional>

/// A value field of a 32-bit integer, written in decimal ("-5"). Parsing
/// takes the forms C's "%i" takes: an optional sign, then decimal digits, "0x"
/// and hexadecimal digits, or a leading 0 and octal digits; a number outside
/// the 32-bit range does not parse.
class CtIntegerField : public CtValueField
{
public:
    /// Option 0: decimal digits only ("08" reads as 8, "0x10" does not parse).
    static constexpr int kDecimalOnly = 0;
    /// Option 1: no sign (a negative number does not parse).
    static constexpr int kUnsigned = 1;

    CtIntegerField() = default;
    explicit CtIntegerField(std::int32_t value)
        : m_value(value)
    {}

    [[nodiscard]] QString GetText() const override { return FormatValue(m_value); }
    [[nodiscard]] bool IsUnset() const override { return !m_value.has_value(); }
    void Clear() override { m_value.reset(); }

    /// The value; 0 when unset.
    [[nodiscard]] std::int32_t GetValue() const { return m_value.value_or(0); }
    void SetValue(std::int32_t value) { m_value = value; }

    [[nodiscard]] QString FormatValue(std::optional<std::int32_t> value) const;

    void SetOption(int option, bool on = true);
    [[nodiscard]] bool HasOption(int option) const;

private:
    [[nodiscard]] bool SetTrimmedText(const QString& trimmed) override;
    std::optional<std::int32_t> m_value;
    unsigned m_options = 0;
};
