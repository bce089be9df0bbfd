#pragma once

#include <string>
#include <string_view>

/// Reads a text field by field the way the C library's scanf reads it,
/// without the locale: blanks are skipped only before a number, a literal
/// character must come next exactly, and text after the last field read is
/// not looked at. Each read answers false and leaves its output unchanged
/// when the field is not there; the reads after a failed one fail too.
class tTemplateScan
{
public:
    explicit tTemplateScan(std::string_view text)
        : m_text(text)
    {}

    /// "%d": blanks, an optional sign, digits; a value beyond int fails.
    bool Int(int& out);
    /// "%lf": blanks, then a decimal number (sign, digits, point, exponent;
    /// also "inf" and "nan", which the caller may refuse).
    bool Double(double& out);
    /// The literal character `c`, with no blank before it.
    bool Literal(char c);
    /// "%N[^c]": one to `maxChars` characters up to `stop`, no blank
    /// skipped.
    bool UpTo(char stop, std::size_t maxChars, std::string& out);

private:
    void SkipBlanks();

    std::string_view m_text;
    std::size_t m_at = 0;
    bool m_failed = false;
};
