/*
 * Converts character codes to the bytes of a named encoding, and text in a named encoding to
 * UTF-8, using iconv wherever the simple cases do not apply. ASCII codes and requests for UTF-8
 * return before a converter is touched. Otherwise each function uses its own per-thread
 * tConverter, which stays open while the pair of encoding names is unchanged. Convert must follow
 * a successful Open and leaves its output alone on failure, so a caller can go on to a smaller
 * piece or a substitute.
 */
#include "backgrounds/webmap/xml/XmlTextEncoding.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <type_traits>

namespace xml_text {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// iconv_open's failure value, (iconv_t) -1.
const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);  // NOLINT

bool IsUtf8(std::string_view encoding)
{
    std::string upper(encoding);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper.empty() || upper == "UTF-8" || upper == "UTF8";
}

/// The four bytes of a code point, least significant first.
std::string Utf32(std::uint32_t code)
{
    // U+20AC gives AC 20 00 00, the order that the name "UTF-32LE" passed to Open expects.
    return {static_cast<char>(code & 0xFF), static_cast<char>((code >> 8) & 0xFF),
            static_cast<char>((code >> 16) & 0xFF), static_cast<char>((code >> 24) & 0xFF)};
}

}  // namespace

// The handle is kept as the pointer that iconv_t is.
static_assert(std::is_same_v<iconv_t, void*>);

bool tConverter::Open(std::string_view to, std::string_view from)
{
    // A failed open is remembered too: asking again for the same unknown pair answers false
    // without another iconv_open.
    if (m_opened && to == m_to && from == m_from) {
        return m_handle != kInvalid;
    }
    Close();
    m_to = to;
    m_from = from;
    m_opened = true;
    m_handle = iconv_open(m_to.c_str(), m_from.c_str());
    return m_handle != kInvalid;
}

bool tConverter::Convert(std::string_view in, std::string& out)
{
    // Returns the handle to its initial state, since an earlier call that failed may have left it
    // in the middle of a shift sequence.
    iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
    std::string input(in);
    char* inAt = input.data();
    std::size_t inLeft = input.size();
    char buffer[64];
    std::string converted;
    while (inLeft > 0) {
        char* outAt = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t done = iconv(m_handle, &inAt, &inLeft, &outAt, &outLeft);
        converted.append(buffer, static_cast<std::size_t>(outAt - buffer));
        // iconv also reports failure when the 64-byte buffer is full, but then it has written
        // something and the loop goes on with the rest. A bad byte after good ones ends the loop
        // one round later, when nothing more comes out.
        if (done == static_cast<std::size_t>(-1) && outAt == buffer) {
            return false;  // no progress: the input does not convert
        }
    }
    char* outAt = buffer;
    std::size_t outLeft = sizeof buffer;
    // With no input, iconv writes the bytes that return a stateful encoding to its initial state.
    if (iconv(m_handle, nullptr, nullptr, &outAt, &outLeft) == static_cast<std::size_t>(-1)) {
        return false;
    }
    converted.append(buffer, static_cast<std::size_t>(outAt - buffer));
    // The caller's string is touched only here, after every step that can fail.
    out += converted;
    return true;
}

void tConverter::Close()
{
    if (m_opened && m_handle != kInvalid) {
        iconv_close(m_handle);
    }
    m_opened = false;
    m_handle = kInvalid;
}

void AppendUtf8(std::uint32_t code, std::string& text)
{
    if (code < 0x80) {
        text.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (code >> 6)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
        text.push_back(static_cast<char>(0xE0 | (code >> 12)));
        text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xF0 | (code >> 18)));
        text.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

void AppendCharacter(std::uint32_t code, std::string_view encoding, std::string& text)
{
    if (code < 0x80) {
        text.push_back(static_cast<char>(code));
        return;
    }
    if (IsUtf8(encoding)) {
        AppendUtf8(code, text);
        return;
    }
    thread_local tConverter t_converter;
    // Receives the trial conversion of "A", which must come back as that single byte before the
    // real character is converted.
    std::string ascii;
    // The text holds the document's bytes as they are: an encoding that
    // writes "A" otherwise (UTF-16, EBCDIC) cannot be the text's.
    if (!t_converter.Open(encoding, "UTF-32LE") || !t_converter.Convert(Utf32('A'), ascii)
        || ascii != "A" || !t_converter.Convert(Utf32(code), text)) {
        text.push_back('?');
    }
}

std::string ToUtf8(std::string_view text, std::string_view encoding)
{
    if (IsUtf8(encoding)) {
        return std::string(text);
    }
    // Separate from the converter in AppendCharacter, so alternating between the two functions
    // does not reopen a handle each time.
    thread_local tConverter t_converter;
    const bool known = t_converter.Open("UTF-8", encoding);
    std::string out;
    out.reserve(text.size());
    // If the whole text fails, out is still empty and the piecewise pass below starts from
    // nothing.
    if (known && t_converter.Convert(text, out)) {
        return out;
    }
    std::size_t start = 0;
    while (start < text.size()) {
        // ASCII passes as it is; a run of other bytes goes through the
        // converter, and a byte that does not convert is replaced.
        if (static_cast<unsigned char>(text[start]) < 0x80) {
            out.push_back(text[start]);
            ++start;
            continue;
        }
        std::size_t end = start;
        while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) {
            ++end;
        }
        if (known && t_converter.Convert(text.substr(start, end - start), out)) {
            start = end;
            continue;
        }
        // Only the first byte of a failed run is settled here; the remainder is tried again as a
        // shorter run. If the first of three bytes is bad, it becomes U+FFFD and the other two are
        // then converted together.
        if (!known || !t_converter.Convert(text.substr(start, 1), out)) {
            out += kReplacement;
        }
        ++start;
    }
    return out;
}

}  // namespace xml_text
