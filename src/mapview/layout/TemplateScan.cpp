/*
 * Parses a text from left to right with one position, m_at, and one failure flag. Each read checks
 * the flag, works on a local position and moves m_at past the field only once the field is
 * accepted, so a caller can chain reads and test just the last answer. Nothing clears the flag; a
 * new text needs a new object.
 */
#include "mapview/layout/TemplateScan.h"

#include <charconv>
#include <system_error>

namespace {

// The fixed list gives the same answer in every locale and takes a negative char, which
// std::isspace does not.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

void tTemplateScan::SkipBlanks()
{
    while (m_at < m_text.size() && IsBlank(m_text[m_at])) {
        ++m_at;
    }
}

bool tTemplateScan::Int(int& out)
{
    if (m_failed) {
        return false;
    }
    SkipBlanks();
    std::size_t at = m_at;
    // from_chars takes a minus but no plus.
    if (at < m_text.size() && m_text[at] == '+') {
        ++at;
        // from_chars would accept a minus left after the plus, so "+-5" would read as -5 without
        // this test.
        if (at < m_text.size() && m_text[at] == '-') {
            m_failed = true;
            return false;
        }
    }
    int value = 0;
    const char* first = m_text.data() + at;
    const char* last = m_text.data() + m_text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end == first) {
        m_failed = true;
        return false;
    }
    // For "12,5" this leaves the position on the comma, ready for Literal.
    m_at = static_cast<std::size_t>(end - m_text.data());
    out = value;
    return true;
}

bool tTemplateScan::Double(double& out)
{
    if (m_failed) {
        return false;
    }
    SkipBlanks();
    std::size_t at = m_at;
    if (at < m_text.size() && m_text[at] == '+') {
        ++at;
        if (at >= m_text.size()
            || !(IsDigit(m_text[at]) || m_text[at] == '.' || m_text[at] == 'i' || m_text[at] == 'I'
                 || m_text[at] == 'n' || m_text[at] == 'N')) {
            m_failed = true;
            return false;
        }
    }
    double value = 0.0;
    const char* first = m_text.data() + at;
    const char* last = m_text.data() + m_text.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error != std::errc() || end == first) {
        m_failed = true;
        return false;
    }
    m_at = static_cast<std::size_t>(end - m_text.data());
    out = value;
    return true;
}

bool tTemplateScan::Literal(char c)
{
    if (m_failed || m_at >= m_text.size() || m_text[m_at] != c) {
        m_failed = true;
        return false;
    }
    ++m_at;
    return true;
}

bool tTemplateScan::UpTo(char stop, std::size_t maxChars, std::string& out)
{
    if (m_failed) {
        return false;
    }
    std::size_t end = m_at;
    while (end < m_text.size() && end - m_at < maxChars && m_text[end] != stop) {
        ++end;
    }
    if (end == m_at) {
        m_failed = true;
        return false;
    }
    out.assign(m_text.substr(m_at, end - m_at));
    // The stop character stays unread: with stop ',' and at most 2 characters, "abc," gives "ab"
    // and the next read begins at 'c'.
    m_at = end;
    return true;
}
