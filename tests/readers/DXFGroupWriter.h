/*
 * Builds a DXF stream in memory, one group at a time: the code goes out first, then its value in
 * the layout of the chosen form. The form is fixed at construction, and the calls append to one
 * byte string that Bytes returns. Calls chain because the writing methods return the writer
 * itself. The order of groups and sections is left to the caller, and nothing checks that a
 * section is closed.
 */
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace velmor::test {

/// Writes DXF groups for tests, ASCII with a chosen line end or binary with
/// 8- or 16-bit codes. In binary a value is written as the format stores its
/// code: texts up to a NUL, reals in 8 bytes, integers in 2 or 4, flags in 1.
class DXFGroupWriter
{
public:
    enum class Form
    {
        Ascii,
        Binary8,
        Binary16,
    };

    explicit DXFGroupWriter(Form form = Form::Ascii, std::string lineEnd = "\n")
        : m_form(form)
        , m_lineEnd(std::move(lineEnd))
    {
        if (form != Form::Ascii) {
            // The length is explicit because the 22-byte signature ends in a NUL, which a plain C
            // string assignment would drop.
            m_bytes.assign("AutoCAD Binary DXF\r\n\x1a\0", 22);
        }
    }

    DXFGroupWriter& Text(int code, std::string_view value)
    {
        Code(code);
        if (m_form == Form::Ascii) {
            Line(value);
        } else {
            m_bytes.append(value);
            m_bytes.push_back('\0');
        }
        return *this;
    }

    DXFGroupWriter& Real(int code, double value)
    {
        Code(code);
        if (m_form == Form::Ascii) {
            char text[32];
            // Gives the shortest text that reads back as the same double, whatever the locale: 0.1
            // is written as "0.1".
            const auto end = std::to_chars(text, text + sizeof text, value).ptr;
            Line(std::string_view(text, static_cast<std::size_t>(end - text)));
        } else {
            Append(value);
        }
        return *this;
    }

    DXFGroupWriter& Int(int code, std::int32_t value)
    {
        Code(code);
        if (m_form == Form::Ascii) {
            // In binary the code alone sets the width: 90 takes four bytes, 290 one and 70 two,
            // where a value of 70000 would wrap to 4464.
            Line(std::to_string(value));
        } else if ((code >= 90 && code <= 99) || (code >= 1071 && code <= 1079)) {
            Append(value);
        } else if (code >= 290 && code <= 299) {
            m_bytes.push_back(static_cast<char>(value));
        } else {
            Append(static_cast<std::int16_t>(value));
        }
        return *this;
    }

    /// Writes a group by the type of its code, its value given as text
    /// (ASCII writes the text as it stands).
    DXFGroupWriter& Group(int code, std::string_view value)
    {
        // ASCII skips the number parsing, so "1.50" keeps its zero; in binary, text that is not a
        // number makes stod or stoi throw.
        if (m_form == Form::Ascii || IsText(code)) {
            return Text(code, value);
        }
        if (IsReal(code)) {
            return Real(code, std::stod(std::string(value)));
        }
        return Int(code, std::stoi(std::string(value)));
    }

    /// Bytes as they stand (ASCII: a line with the line end).
    DXFGroupWriter& Raw(std::string_view bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    // Appends the line end in the binary forms too, unlike Raw, which adds nothing.
    DXFGroupWriter& RawLine(std::string_view line)
    {
        Line(line);
        return *this;
    }

    DXFGroupWriter& Begin(std::string_view section) { return Text(0, "SECTION").Text(2, section); }
    DXFGroupWriter& End() { return Text(0, "ENDSEC"); }
    DXFGroupWriter& Eof() { return Text(0, "EOF"); }

    [[nodiscard]] const std::string& Bytes() const { return m_bytes; }
    [[nodiscard]] bool IsBinary() const { return m_form != Form::Ascii; }

    static bool IsText(int code)
    {
        return (code >= 0 && code <= 9) || (code >= 100 && code <= 105)
               || (code >= 300 && code <= 369) || (code >= 390 && code <= 399) || code == 999
               || (code >= 1000 && code <= 1009);
    }
    static bool IsReal(int code)
    {
        return (code >= 10 && code <= 59) || (code >= 110 && code <= 149)
               || (code >= 210 && code <= 239) || (code >= 1010 && code <= 1059);
    }

private:
    void Code(int code)
    {
        switch (m_form) {
        case Form::Ascii:
            Line(std::to_string(code));
            break;
        case Form::Binary8:
            // The byte 0xFF announces a 16-bit code, so 255 itself needs the long form: 254 takes
            // one byte, 255 takes three.
            if (code < 255) {
                m_bytes.push_back(static_cast<char>(code));
            } else {
                m_bytes.push_back(static_cast<char>(0xFF));
                Append(static_cast<std::uint16_t>(code));
            }
            break;
        case Form::Binary16:
            Append(static_cast<std::uint16_t>(code));
            break;
        }
    }
    void Line(std::string_view text)
    {
        m_bytes.append(text);
        m_bytes.append(m_lineEnd);
    }
    // Copies the value in the machine's own byte order. The width is that of T, so the casts at
    // the calls decide how many bytes are written.
    template <typename T>
    void Append(T value)
    {
        char bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof value);
        m_bytes.append(bytes, sizeof value);
    }

    Form m_form;
    std::string m_lineEnd;
    std::string m_bytes;
};

}  // namespace velmor::test
